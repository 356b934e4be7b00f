//===- util/polygon/ConvexDecomposition.h - Convex regions from holes -----===//
//
// Splits a region with holes into convex regions without holes by cutting
// at reflex corners along edge extensions: each pass gives every region one
// cut from an outer corner to the outer ring, or one bridge that joins a
// hole to the outer ring. Regions without a usable cut are final, with
// whatever holes and reflex corners they keep.
//
// With a tracking store every ring carries a source face whose corner k
// belongs to point k, and every new ring gets such a face: cut points
// inside a mesh edge become vertices with interpolated normals and uvs,
// registered on the store's edge split tracker so that later cuts at the
// same place reuse them.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_CONVEXDECOMPOSITION_H
#define UTIL_POLYGON_CONVEXDECOMPOSITION_H

#include "util/polygon/Polygon2d.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace util {

namespace Polygon2DUtils {

/// Mesh lists the cuts extend (TrackingStore.h).
struct TrackingStore;

using RegionList = std::vector<std::shared_ptr<Polygon2dWithHoles>>;

/// A candidate cut from a corner to the point where an extension of one of
/// its edges first meets a ring. Ring -1 is the outer ring, 0, 1, ... the
/// holes in the region's order.
struct ConvexCut {
  int vertexRing = -1;
  /// The first corner of the extended edge: the previous corner for the
  /// incoming edge, the corner itself for the outgoing edge.
  size_t edgeStart = 0;
  size_t vertex = 0;
  int hitRing = -1;
  /// Edge k of the hit ring runs from its corner k to corner k + 1.
  int hitEdge = -1;
  Vector2<double> hitPoint;
};

/// Candidates by length, ascending; equal lengths keep insertion order.
using ConvexCutCandidates = std::multimap<double, ConvexCut>;

/// Clears \p out and fills it with the convex regions of \p region, cutting
/// only along candidates at most \p maxCutLength long. A region that needs
/// no cut is output as the same object. Answers whether a region was
/// output; false with an empty \p out when the region or a ring is null,
/// when \p store is given and a ring's source face is missing, has another
/// corner count than the ring or names data the store lacks, and when the
/// cuts do not come to an end within 500 + 4 × (points of all rings) passes.
bool decomposeConvex(const std::shared_ptr<Polygon2dWithHoles>& region, double maxCutLength, RegionList& out,
                     TrackingStore* store = nullptr);

/// Clears \p candidates and fills it with the shortest hit of every usable
/// edge extension at the reflex corners of \p region's rings.
void collectConvexCuts(const Polygon2dWithHoles& region, ConvexCutCandidates& candidates);

/// Clears \p chosen and leaves it empty (no usable cut), with one cut
/// within the outer ring, or with a bridge pair between the outer ring and
/// a hole of which only the first is applied.
void chooseConvexCuts(const ConvexCutCandidates& candidates, double maxCutLength, std::vector<ConvexCut>& chosen);

/// Applies \p chosen (non-empty) to \p region and appends the resulting
/// regions to \p next. Holes are shared, never copied.
void applyConvexCut(const Polygon2dWithHoles& region, const std::vector<ConvexCut>& chosen, RegionList& next,
                    TrackingStore* store);

/// Removes the corners of \p points that lie within 8e-4 of their successor
/// (of a run of near-equal corners the last stays), and the same corners of
/// \p face when \p store is given.
void removeNearDuplicates(std::vector<Vector2<double>>& points, MeshFace& face, TrackingStore* store);

namespace detail {

/// How the driver finds the candidates of a region without holes: casting
/// every extension against every edge in every pass (Plain), or keeping
/// each cast's best hits from the region the cut came from and casting
/// only against the edges the cut made (Cached). Both give the same
/// regions, bit for bit.
enum class CutSearch { Plain, Cached };

/// The pass limit of decomposeConvex: 500 + 4 × (points of all rings).
size_t passLimitOf(const Polygon2dWithHoles& region);

/// decomposeConvex with the pass limit and the search given.
bool decomposeConvex(const std::shared_ptr<Polygon2dWithHoles>& region, double maxCutLength, RegionList& out,
                     TrackingStore* store, size_t passLimit, CutSearch search = CutSearch::Cached);

/// The origin of a point that a cut made.
constexpr size_t kCutPointOrigin = static_cast<size_t>(-1);

/// applyConvexCut that, with \p origins given, appends for every region it
/// appends to \p next the outer corner each of its points was copied from
/// (kCutPointOrigin for cut points; an empty list after a bridge).
void applyConvexCut(const Polygon2dWithHoles& region, const std::vector<ConvexCut>& chosen, RegionList& next,
                    TrackingStore* store, std::vector<std::vector<size_t>>* origins);

/// removeNearDuplicates that removes the same entries from \p origins.
void removeNearDuplicates(std::vector<Vector2<double>>& points, MeshFace& face, TrackingStore* store,
                          std::vector<size_t>* origins);

} // namespace detail

} // namespace Polygon2DUtils

} // namespace util

#endif // UTIL_POLYGON_CONVEXDECOMPOSITION_H
