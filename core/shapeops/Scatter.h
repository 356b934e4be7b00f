//===- core/shapeops/Scatter.h - Points in, on or inside the current shape ===//
//
// scatter places points in the scope box, on the surface or inside the
// closed volume of the current shape, uniformly or by a truncated normal
// distribution, and derives one point-shaped child per point. Every draw
// comes from the shape's own generator, so the same shape scatters the same
// points on any thread.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPEOPS_SCATTER_H
#define VRD_CORE_SHAPEOPS_SCATTER_H

#include "util/GeometryUtils.h"
#include "util/Vector.h"

#include <cstdint>
#include <functional>
#include <vector>

class Processor;
class Shape;
namespace util {
class Mesh;
}

namespace ShapeOps {

/// Values of the rule language's Domain, DistributionType and ScatterMean.
enum ScatterDomain : int32_t { DOMAIN_SCOPE = 0, DOMAIN_SURFACE = 1, DOMAIN_VOLUME = 2 };
enum DistributionType : int32_t { DISTRIBUTION_GAUSSIAN = 0, DISTRIBUTION_UNIFORM = 1 };
enum ScatterMean : int32_t {
  MEAN_BACK = 0,
  MEAN_BOTTOM = 1,
  MEAN_CENTER = 2,
  MEAN_FRONT = 3,
  MEAN_LEFT = 4,
  MEAN_RIGHT = 5,
  MEAN_TOP = 6
};

/// The deviation of the plain form, relative to the scope size.
constexpr double kScatterDefaultDeviation = 0.16;
/// Tries per point of the uniform volume distribution before it gives up
/// (the redraw bound of the normal draw).
constexpr int32_t kScatterVolumeTries = 10000;
/// Scope points tried per point of the normal volume distribution.
constexpr int32_t kScatterNormalVolumeTries = 25;

/// The points of one scatter and, from the surface distributions, the
/// normal of the triangle each lies on (empty otherwise).
struct ScatterPoints {
  std::vector<util::Vector3<double>> mPoints;
  std::vector<util::Vector3<double>> mNormals;
};

/// What became of a scatter's count and distribution.
enum class ScatterOutcome {
  kNoCount, ///< the count was refused with a warning
  kFailed,  ///< the distribution failed ("scatter failed" is reported)
  kPoints   ///< \p points holds the distribution's points
};

/// The count checks and the distribution of scatter on the current shape,
/// without deriving children. Throws the normal draw's MAX_ITER error.
ScatterOutcome distributeScatterPoints(Processor& processor, int32_t domain, double count, bool uniform,
                                       int32_t mean, int32_t scale, double deviation, ScatterPoints& points);

/// scatter: the points of distributeScatterPoints, one child of the current
/// shape per point running operation sequence \p opSeq.
void scatter(Processor& processor, int32_t domain, double count, bool uniform, int32_t mean, int32_t scale,
             double deviation, int32_t opSeq);

/// Runs a child's successor: Processor::deriveChildShape, or what a
/// benchmark puts in its place.
using ScatterChildDeriver = std::function<void(Shape& child, int32_t opSeq)>;

/// One child per point: a point geometry with a zero-size scope at the
/// point, turned so that its y axis follows the point's normal when there
/// are normals; each runs operation sequence \p opSeq through \p derive
/// (Processor::deriveChildShape when empty).
void deriveScatteredShapes(Processor& processor, const ScatterPoints& points, int32_t opSeq,
                           const ScatterChildDeriver& derive = ScatterChildDeriver());

/// The point of the triangles of \p triangles (faces of three corners with
/// their normals) closest to \p p, and that triangle's normal; the first
/// triangle wins ties. False when there is no triangle.
bool closestPointOnMesh(const util::Mesh& triangles, const util::Vector3<double>& p, util::Vector3<double>& point,
                        util::Vector3<double>& normal);

/// closestPointOnMesh over a bounding-volume tree of the triangles, built
/// once: the same answers (the first triangle of least distance in face
/// order), without visiting every triangle per point. \p triangles must
/// outlive the search and stay unchanged.
class ClosestPointSearch {
public:
  explicit ClosestPointSearch(const util::Mesh& triangles);
  bool find(const util::Vector3<double>& p, util::Vector3<double>& point, util::Vector3<double>& normal) const;

private:
  static constexpr uint32_t kNoChild = 0xFFFFFFFFu;
  static constexpr uint32_t kLeafSize = 4;
  /// Boxes farther than the best distance by more than this share of it
  /// (plus one) are skipped: well above the rounding of a distance.
  static constexpr double kPruneMargin = 1e-9;
  struct Node {
    util::BoundingBox mBox{};
    uint32_t mLeft = kNoChild;
    uint32_t mRight = kNoChild;
    uint32_t mFirst = 0;
    uint32_t mEnd = 0;
  };
  uint32_t build(uint32_t first, uint32_t end);

  const util::Mesh& mTriangles;
  std::vector<util::BoundingBox> mBoxes;
  std::vector<uint32_t> mOrder;
  std::vector<Node> mNodes;
};

} // namespace ShapeOps

#endif // VRD_CORE_SHAPEOPS_SCATTER_H
