//===- support/UnusedExtensionManager.h - A manager that refuses every use ===//
#ifndef VRD_TESTS_SUPPORT_UNUSEDEXTENSIONMANAGER_H
#define VRD_TESTS_SUPPORT_UNUSEDEXTENSIONMANAGER_H

#include "vrdx/ExtensionManager.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrdtest {

/// An extension manager whose every operation throws std::logic_error
/// "unused"; tests override the operations they expect to be called (a
/// plug-in's registration calls addFactory only).
class UnusedExtensionManager : public vrdx::ExtensionManager {
public:
  // The factory pointer is neither stored nor deleted before the throw, so an override that
  // collects factories must settle who frees them.
  void addFactory(vrdx::ExtensionFactory*) override { throw std::logic_error("unused"); }
  // Throws before touching the vector, which keeps what it held; an empty list could pass for a
  // real answer.
  void listEncoderIds(std::vector<std::wstring>&) override { throw std::logic_error("unused"); }
  void listDecoderIds(std::vector<std::wstring>&) override { throw std::logic_error("unused"); }
  vrd::EncoderInfo* createEncoderInfo(const std::wstring&) override { throw std::logic_error("unused"); }
  vrd::DecoderInfo* createDecoderInfo(const std::wstring&) override { throw std::logic_error("unused"); }
  // An empty pointer could likewise be taken for a result, while the throw stops the caller at the
  // unexpected call.
  std::shared_ptr<vrdx::Encoder> createEncoder(const std::wstring&, const vrd::AttributeMap*,
                                               vrd::Callbacks*) override {
    throw std::logic_error("unused");
  }
  std::shared_ptr<vrdx::Decoder> createDecoder(const std::wstring&) override { throw std::logic_error("unused"); }
  // A subclass that overrides just one createDecoder hides the other overload for calls made
  // through the subclass type; calls through the base interface still reach both.
  std::shared_ptr<vrdx::Decoder> createDecoder(vrd::ContentType, const std::shared_ptr<vrdx::URI>&) override {
    throw std::logic_error("unused");
  }
  std::shared_ptr<vrdx::StreamAdaptor> createStreamAdaptor(const std::shared_ptr<vrdx::URI>&) override {
    throw std::logic_error("unused");
  }
  std::shared_ptr<vrdx::ResolveMapProvider> createResolveMapProvider(const std::shared_ptr<vrdx::URI>&) override {
    throw std::logic_error("unused");
  }
  // Tests use the object straight after construction: calling init throws too unless a subclass
  // overrides it.
  void init(const wchar_t* const*, size_t) override { throw std::logic_error("unused"); }
};

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_UNUSEDEXTENSIONMANAGER_H
