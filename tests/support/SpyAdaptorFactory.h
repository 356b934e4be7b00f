//===- support/SpyAdaptorFactory.h - A stream adaptor that only listens ---===//
//
// Hostile-input tests register it to see which URIs the data backend asks
// the stream adaptors about while a decoder resolves references: none may
// lie outside the package.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_SPYADAPTORFACTORY_H
#define VRD_TESTS_SUPPORT_SPYADAPTORFACTORY_H

#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/URI.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vrdtest {

/// The URIs a spy was asked about, shared by the spy and its test.
struct AskedURIs {
  std::mutex mutex;
  std::vector<std::wstring> uris;
};

/// Handles no URI; records each it is asked about in \p asked.
class SpyAdaptorFactory : public vrdx::StreamAdaptorFactory {
public:
  SpyAdaptorFactory(std::wstring id, AskedURIs& asked) : mId(std::move(id)), mAsked(asked) {}
  vrdx::Extension* create() const override { return nullptr; }
  const std::wstring& getID() const override { return mId; }
  const std::wstring& getName() const override { return mId; }
  const std::wstring& getDescription() const override { return mId; }
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override {
    std::lock_guard<std::mutex> lock(mAsked.mutex);
    mAsked.uris.push_back(uri ? uri->wstring() : L"(null)");
    return false;
  }

private:
  std::wstring mId;
  AskedURIs& mAsked;
};

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_SPYADAPTORFACTORY_H
