//===- util/mesh/MeshTolerances.h - Fixed limits of the mesh kernel -------===//
//
// Every limit the kernel applies itself, with its strictness. Tolerances that
// callers pass are not defaults here: the kernel has none.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_MESHTOLERANCES_H
#define UTIL_MESH_MESHTOLERANCES_H

#include "util/math/MathTolerances.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace util {

/// A trim plane whose edge rises less than this (|d.y| <, strictly) is
/// horizontal; one whose horizontal extent is at most this is vertical.
constexpr double kTrimPlaneFlat = 1e-8;

/// Trim planes steeper than this many degrees from the vertical (strictly
/// below) are vertical; the rest horizontal.
constexpr double kTrimPlaneVerticalDegrees = 50.0;

/// Corners turning by less than this many degrees are not tested for
/// planarity (nearly straight corners have no reliable turning axis).
constexpr double kPlanarTestMinTurnDegrees = 2.0;

/// A right angle in radians, the rectangularity test's target.
constexpr double kHalfPi = 1.5707963267948966;

/// The chord form of the corner angle gives an exact right angle 1 ulp
/// above pi/2; two ulps of slack keep a tolerance of 0 meaningful.
constexpr double kRightAngleRounding = 4.440892098500626e-16;

/// The start value of uv ranges: the largest single-precision value.
constexpr double kLargestFloat = static_cast<double>(std::numeric_limits<float>::max());

// Geometry asset proxy.
/// An axis of the proxy's box thinner than this (strictly, and not
/// inverted) is made exactly flat.
constexpr double kProxyFlatExtent = 4e-4;
/// Scope sizes and frame scales closer to 0 than this (strictly) are
/// replaced by it with their sign (0 counts as positive).
constexpr double kScopeScaleMin = 1e-5;
/// \p v, or kScopeScaleMin with its sign when it is closer to 0 (0 and -0.0
/// give +kScopeScaleMin; NaN stays).
constexpr double clampScopeScale(double v) {
  if (v >= 0.0 && v < kScopeScaleMin)
    return kScopeScaleMin;
  if (v < 0.0 && v > -kScopeScaleMin)
    return -kScopeScaleMin;
  return v;
}

// Measures and selectors; y is the vertical axis.
/// Two corners of one face lie above each other when both horizontal
/// distances are below this (strictly).
constexpr double kAboveEachOtherDistance = 0.5;
/// The bottom tolerance of a level y0 is max(kBottomToleranceMin,
/// |y0 · kBottomToleranceRelative|) (inclusive).
constexpr double kBottomToleranceMin = 1e-8;
constexpr double kBottomToleranceRelative = 0.001;
/// Faces whose |normal.y| is within this (strictly) of the largest count as
/// equally horizontal.
constexpr double kHorizontalNormalSlack = 0.01;
/// Edges shorter than this (strictly) are skipped by the edge selectors,
/// and so are edges whose horizontal part is shorter.
constexpr double kSelectorEdgeMinLength = 0.0008;
/// An edge frame's x axis below this length (strictly) is (1, 0, 0).
constexpr double kEdgeFrameMinLength = 1e-8;
/// Corners within this absolute height (strictly) of the lowest vertex touch
/// the ground level of the mesh-wide lowest edge.
constexpr double kLowestLevelHeight = 1e-5;
/// Edge slopes within this many radians (strictly) of the least are equal.
constexpr double kEdgeSlopeSlack = 1.7453292519943296e-05;
/// A later edge wins a length or height comparison only beyond this factor.
constexpr double kSelectorMargin = 1.001;
/// Edges within this fraction of the longest (inclusive) are equally long.
constexpr double kSelectorLengthSlack = 0.001;
/// A normal whose horizontal part is shorter than this (strictly) has the
/// direction (0, 0, 1).
constexpr double kHorizontalDirectionMin = 8e-4;
/// A line whose direction has |n·d| below this (strictly) is parallel to the
/// plane.
constexpr double kLinePlaneParallel = 1e-8;

/// Two points closer than 8e-4 coincide: squared distances strictly below.
/// Re-derived normals count as changed above it (strictly).
constexpr double kCoincidentSquared = 6.4e-7;

/// The same coincidence as a distance, for the point clustering, which
/// compares inclusively.
constexpr double kCoincidentDistance = 8e-4;

/// Split vertices of one edge family are clustered through the point octree
/// from this many on, pairwise below.
constexpr size_t kSplitClusteringOctreeMin = 1000;

/// A re-derived uv replaces the corner's when it is off by this squared
/// distance or more.
constexpr double kUVReinterpolationSquared = 1e-6;

/// Two corners' uvs match when closer than this (strictly).
constexpr double kUVMatchDistance = 0.001;

/// Zero-angle removal never takes a tolerance above this many degrees: wider
/// corners are real features, not spikes.
constexpr double kZeroAngleMaxDegrees = 59.0;
/// The sliver pass removes corners up to this angle (degrees) whose shorter
/// side ends within the length tolerance times kSliverHeightFactor of the
/// longer side's line.
constexpr double kSliverAngleDegrees = 45.0;
constexpr double kSliverHeightFactor = 0.7071067811865476;
// Point clustering and merging search pairwise below kPairwiseAlways
// points (candidates), or below kPairwiseLimit when fewer than
// kPairwiseFewNew points are new; otherwise through a point octree.
constexpr uint64_t kPairwiseAlways = 1000;
constexpr uint64_t kPairwiseLimit = 100000;
constexpr uint64_t kPairwiseFewNew = 120;

/// Welds at this distance or below (inclusive) cannot move a corner far
/// enough to turn a face over, so the flip veto runs only above it.
constexpr double kWeldFlipCheckDistance = 0.15;

/// Merge candidates whose angles (radians) lie strictly below a batch's
/// first plus this are joined in edge order.
constexpr double kMergeBatchRadians = 0.0017453292519943296;
/// A corner at a touch point sharper than this many degrees (strictly) is a
/// needle.
constexpr double kNeedleCornerDegrees = 0.5;

/// The distance within which duplicate points of a bare point array merge
/// (inclusive).
constexpr double kDuplicatePointDistance = 8e-4;

/// How far a hole corner that touches another loop moves into its hole.
constexpr double kHoleCornerNudge = 0.0016;

} // namespace util

#endif // UTIL_MESH_MESHTOLERANCES_H
