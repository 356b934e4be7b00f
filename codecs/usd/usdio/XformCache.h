//===- codecs/usd/usdio/XformCache.h - Transforms of prims at one time ----===//
//
// The local transform of an xformable prim is its xformOpOrder applied with
// row vectors: the first op is the outermost, so a point goes through the
// last op first (p × M_last × … × M_first). Ops: translate, scale, rotateX,
// rotateY, rotateZ, the six rotateXYZ orders (rotateXYZ turns about x
// first), orient, transform, each optionally "!invert!"; a leading
// "!resetXformStack!" drops the parents' transforms. The world transform is
// local × the parent's world; each prim is composed once per cache.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_XFORMCACHE_H
#define VRD_CODECS_USD_USDIO_XFORMCACHE_H

#include "codecs/usd/usdio/Matrix4d.h"
#include "codecs/usd/usdio/StagePrim.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace usdio {

class XformCache {
public:
  explicit XformCache(TimeCode time = TimeCode::Default()) : mTime(time) {}

  Matrix4d getLocalToWorldTransform(const StagePrim& prim);
  /// The prim's own transform; \p resetsXformStack tells whether it drops
  /// its parents'. Identity for prims that are not xformable.
  Matrix4d getLocalTransformation(const StagePrim& prim, bool* resetsXformStack) const;
  /// Ops that could not be applied (missing, of the wrong type), one line
  /// each; the op is left out.
  const std::vector<std::string>& getWarnings() const { return mWarnings; }

private:
  TimeCode mTime;
  std::unordered_map<const ComposedPrimData*, Matrix4d> mWorld;
  mutable std::vector<std::string> mWarnings;
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_XFORMCACHE_H
