//===- util/skeleton/SkeletonRoof.h - Hip and gable roofs over a face -----===//
#ifndef UTIL_SKELETON_SKELETONROOF_H
#define UTIL_SKELETON_SKELETONROOF_H

#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/skeleton/SimpleRing.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace cgal {

/// The roof shapes; gables for 2 and 3, levelled ridges for 1 and 3.
enum class RoofType : int32_t { Hip = 0, HipLevelled = 1, Gable = 2, GableLevelled = 3 };

/// The roof over face \p faceIndex of \p source (lying flat in its frame,
/// with the holes \p holes lists for it), in the same frame: every skeleton
/// vertex of the footprint lifted by its distance from the contour times
/// tan(angle), above its base height (each footprint corner its own z, every
/// inner vertex the highest corner's). \p value is the slope in degrees, or
/// the roof's height above the base when \p valueIsHeight. \p eaveOverhang
/// extends the roof planes beyond the eaves along the slope; \p gableOverhang
/// (gable types only) lets the roof reach beyond each gable wall.
/// \p gableWallIndices receives the mesh faces that are gable walls,
/// ascending. Null when a ring is not simple (cgal::isSimpleRing), when an
/// input number is not finite, or when both attempts (the second without
/// corners turning by less than 2 degrees) fail.
/// \throws cgal::SkeletonFailedRT "skeleton computation failed!" when the
/// second attempt's skeleton has a vertex at unbounded time. The roof
/// operation catches it and keeps the shape's geometry as for null.
std::unique_ptr<util::Mesh> createSkeletonRoof(const util::Mesh& source, const util::FaceHoleMap& holes,
                                               uint32_t faceIndex, RoofType type, double value, bool valueIsHeight,
                                               double eaveOverhang, double gableOverhang,
                                               std::vector<uint64_t>& gableWallIndices);

/// A set of ids joined by levelling.
using IdGroups = std::vector<std::set<int>>;
/// Joins \p a and \p b: into the first group holding either (and then folds
/// the next group holding either into it), or as a new group.
void mergeIntoGroups(int a, int b, IdGroups& groups);

/// A gable footprint that is a square (4 sides within 1e-8 of each other,
/// every corner within 1e-8 of a right angle in its unit sides' dot product)
/// would have an apex and no ridge; this lengthens it by 1e-8 along p1 -> p2
/// (p2 and p3 move). Answers whether it changed the ring.
bool breakSquareSymmetry(Ring& ring);

} // namespace cgal

#endif // UTIL_SKELETON_SKELETONROOF_H
