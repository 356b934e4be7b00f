//===- core/databackend/TypedTransientCacheEntry.h - Cached content -------===//
//
// The form in which decoded content sits in a cache: the content, shared with
// every result handed out, and the warnings its decode produced, so that a
// later hit reports them again.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DATABACKEND_TYPEDTRANSIENTCACHEENTRY_H
#define VRD_CORE_DATABACKEND_TYPEDTRANSIENTCACHEENTRY_H

#include "core/cache/TransientBlob.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace vrd {

template <typename T> class TypedTransientCacheEntry final : public TransientBlob {
public:
  TypedTransientCacheEntry(std::shared_ptr<T> content, std::wstring warnings)
      : mContent(std::move(content)), mWarnings(std::move(warnings)) {}
  ~TypedTransientCacheEntry() override = default;

  /// How many owners share the content, this entry included; 0 when empty.
  virtual int32_t useCount() const { return static_cast<int32_t>(mContent.use_count()); }

  const std::shared_ptr<T>& getContent() const { return mContent; }
  const std::wstring& getWarnings() const { return mWarnings; }

private:
  std::shared_ptr<T> mContent;
  std::wstring mWarnings;
};

} // namespace vrd

#endif // VRD_CORE_DATABACKEND_TYPEDTRANSIENTCACHEENTRY_H
