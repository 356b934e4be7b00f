//===- support/RecordingAnnotator.h - The order of annotation calls -------===//
//
// Stands in for vrdx::EncodeOptionsAnnotator in encoders whose annotation
// code is a template over the annotator, so that tests see the order of the
// keys and of the calls on each option chain.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_RECORDINGANNOTATOR_H
#define VRD_TESTS_SUPPORT_RECORDINGANNOTATOR_H

#include "util/StringConversion.h"

#include <string>
#include <vector>

namespace vrdx {
class StringEnum;
}

namespace vrdtest {

/// Records "key:" per option() chain followed by " label", " description",
/// " order", " group", " range", " enumerants", " point3D", " hidden" per
/// call, in order.
class RecordingAnnotator {
public:
  class Chain {
  public:
    explicit Chain(std::vector<std::string>& calls) : mCalls(calls) {}
    Chain& setLabel(const std::wstring&) { return add("label"); }
    Chain& setDescription(const std::wstring&) { return add("description"); }
    Chain& setOrder(double) { return add("order"); }
    Chain& setGroup(const std::wstring&, double) { return add("group"); }
    Chain& setRange(double, double) { return add("range"); }
    Chain& setEnumerants(const vrdx::StringEnum&) { return add("enumerants"); }
    Chain& flagAsPoint3D() { return add("point3D"); }
    Chain& flagAsHidden() { return add("hidden"); }

  private:
    Chain& add(const char* call) {
      mCalls.back() += std::string(" ") + call;
      return *this;
    }
    std::vector<std::string>& mCalls;
  };

  Chain option(const std::wstring& key) {
    calls.push_back(util::toUTF8FromUTF16(key) + ":");
    return Chain(calls);
  }

  std::vector<std::string> calls;
};

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_RECORDINGANNOTATOR_H
