//===- core/cache/TransientBlob.h - Base of cached transient blobs --------===//
#ifndef VRD_CORE_CACHE_TRANSIENTBLOB_H
#define VRD_CORE_CACHE_TRANSIENTBLOB_H

namespace vrd {

/// Base of every object the core files in a cache as a transient blob
/// (decoded content wrapped with its warnings). A cache holds blobs as
/// untyped pointers to this base and deletes them through
/// Cache::deleteTransientBlob, so deletion always runs the concrete destructor.
class TransientBlob {
public:
  virtual ~TransientBlob();

protected:
  TransientBlob() = default;
  TransientBlob(const TransientBlob&) = default;
  TransientBlob& operator=(const TransientBlob&) = default;
};

} // namespace vrd

#endif // VRD_CORE_CACHE_TRANSIENTBLOB_H
