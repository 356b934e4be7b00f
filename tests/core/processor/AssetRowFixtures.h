//===- tests/core/processor/AssetRowFixtures.h - Rows over served assets --===//
//
// A derivation context whose resolve map points at URIs of the fake stream
// adaptor, over a started runtime and a host cache of its own.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_PROCESSOR_ASSETROWFIXTURES_H
#define VRD_TESTS_CORE_PROCESSOR_ASSETROWFIXTURES_H

#include "RowFixtures.h"

#include "core/databackend/BackendFakes.h"
#include "core/resolvemap/ResolveMapFixtures.h"

#include "vrd/CacheObject.h"

#include <memory>
#include <string>

namespace vrdproc {

/// The runtime with the fakes, started once for the executable.
inline void startFakeRuntime() {
  static vrdtest::RunningRuntime running;
}

class AssetRowWorld {
public:
  explicit AssetRowWorld(const vrdtest::Entries& entries) {
    startFakeRuntime();
    mMap = vrdtest::makeMap(entries);
    mCache.reset(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
    mContext = makeContext();
    mContext->mResolveMap = mMap.get();
    mContext->mCache = mCache.get();
  }

private:
  // Cached content refers to the cache and the map: the context goes first.
  vrdtest::ObjectPtr<const vrdx::ResolveMapImpl> mMap;
  vrdtest::ObjectPtr<vrd::CacheObject> mCache;

public:
  std::shared_ptr<DerivationContext> mContext;
};

inline void pushText(RowRun& run, const std::wstring& text) {
  run.stack().pushObject(StackObject(std::make_shared<std::wstring>(text)));
}

} // namespace vrdproc

#endif // VRD_TESTS_CORE_PROCESSOR_ASSETROWFIXTURES_H
