//===- util/skeleton/RoofSkeleton.h - Roofs read off a skeleton -----------===//
//
// Internal to this folder (CGAL types): the roof kernel's steps that work
// on a built skeleton, and the CGAL oracle libraries of the tests.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_SKELETON_ROOFSKELETON_H
#define UTIL_SKELETON_ROOFSKELETON_H

#include "util/Mesh.h"
#include "util/skeleton/CgalSkeleton.h"
#include "util/skeleton/SkeletonRoof.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cgal {

using RoofHalfedge = Skeleton::Halfedge_const_handle;
/// Skeleton vertex id -> its 3D roof position, ascending ids.
using PositionMap = std::map<int, util::Vector3<double>>;
/// Skeleton face ids of the faces that become gable walls.
using GableFaceList = std::vector<int32_t>;

/// slideAlongLine of the positions of \p x's source and target.
bool shiftAlongEdge(RoofHalfedge x, const util::Vector3<double>& direction, double distance, PositionMap& positions);

/// One polygon per skeleton face, coplanar neighbours (by the skeleton's own
/// times) merged, an empty face per gable face (its index appended to
/// \p gableWallIndices); one coordinate per skeleton vertex. False when a
/// face walk does not close (a broken half-edge structure).
bool buildRoofFaces(const Skeleton& skeleton, const PositionMap& positions, const GableFaceList& gableFaces,
                    std::vector<util::Vector3<double>>& coords, std::vector<util::MeshFace>& faces,
                    std::vector<uint64_t>& gableWallIndices);

/// Appends a vertical triangle per gable face, standing on its contour edge
/// at the corners' base heights with its apex at the wall, and makes the
/// face at each gable wall index that triangle.
void buildGableWalls(const Skeleton& skeleton, PositionMap& positions, const GableFaceList& gableFaces,
                     const std::vector<double>& cornerHeights, double angleDegrees, double gableOverhang,
                     std::vector<util::Vector3<double>>& coords, std::vector<util::MeshFace>& faces,
                     const std::vector<uint64_t>& gableWallIndices);

/// What the assembly needs besides the skeleton and the positions.
struct RoofAssembly {
  const std::vector<double>* mCornerHeights = nullptr;
  const GableFaceList* mGableFaces = nullptr;
  double mAngleDegrees = 0.0;
  double mGableOverhang = 0.0;
  double mEaveOverhang = 0.0;
  int mAttempt = 1;
  std::string mName;
};

/// The roof mesh from final positions: faces, notch cuts (with an
/// overhang), the 8e-4 merge, gable walls, normals and clean-up. Null when
/// buildRoofFaces fails.
std::unique_ptr<util::Mesh> assembleRoofMesh(const Skeleton& skeleton, PositionMap& positions,
                                             const RoofAssembly& assembly, std::vector<uint64_t>& gableWallIndices);

/// The roof's settings as the caller gave them.
struct RoofSettings {
  RoofType mType = RoofType::Hip;
  double mValue = 45.0;
  bool mValueIsHeight = false;
  double mEaveOverhang = 0.0;
  double mGableOverhang = 0.0;
};

/// One attempt's roof from an accepted skeleton whose contour vertices are
/// the footprint corners with \p cornerHeights (outer ring, then the holes).
/// Null sends the kernel to its next attempt.
/// \throws SkeletonFailedRT for a vertex at unbounded time on attempt 2.
std::unique_ptr<util::Mesh> roofFromSkeleton(const Skeleton& skeleton, const std::vector<double>& cornerHeights,
                                             const RoofSettings& settings, int attempt, const std::string& name,
                                             std::vector<uint64_t>& gableWallIndices);

} // namespace cgal

#endif // UTIL_SKELETON_ROOFSKELETON_H
