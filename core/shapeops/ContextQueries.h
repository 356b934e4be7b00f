//===- core/shapeops/ContextQueries.h - Labels and questions about them ---===//
//
// Rules label shapes and ask how the current shape relates to the labelled
// shapes of its own tree (the intra occluder) and of other initial shapes
// (the inter occluders): containment, overlap, contact, distance, count and
// rank. The kernels come in two levels: the one a builtin calls chooses the
// occluders from the target and the derivation's switches; the one below it
// asks a given list, so that tests can put their own occluders in.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPEOPS_CONTEXTQUERIES_H
#define VRD_CORE_SHAPEOPS_CONTEXTQUERIES_H

#include "core/occlusion/Occluder.h"

#include <cstdint>
#include <string>
#include <vector>

class Processor;

namespace ShapeOps {

/// Values of the rule language's TargetSelector.
enum TargetSelector : int32_t { TARGET_SELECTOR_ALL = 0, TARGET_SELECTOR_INTER = 1, TARGET_SELECTOR_INTRA = 2 };
/// Values of the rule language's ComparisonSelector.
enum ComparisonSelector : int32_t {
  WORLD_NORTHERNMOST = 0,
  WORLD_SOUTHERNMOST = 1,
  WORLD_EASTERNMOST = 2,
  WORLD_WESTERNMOST = 3,
  WORLD_HIGHEST = 4,
  WORLD_LOWEST = 5,
  AREA_LARGEST = 6,
  AREA_SMALLEST = 7
};

/// The occluders one query asks, in asking order: the intra occluder (when
/// chosen and made), then a copy of the inter list.
using OccluderList = std::vector<const Occluder*>;

/// The occluders that \p target and the switches occlDisableIntra and
/// occlDisableInter choose. Choosing the intra occluder marks the
/// processor's run as asking about its own tree (mHasIntraOcclusionQuery),
/// also while that occluder is not made yet: the mark is what gets it made.
OccluderList chooseOccluders(Processor& processor, int32_t target);

/// label: an empty label warns and stores nothing; else addLabelledShape.
void label(Processor& processor, const std::wstring& label);

/// The geometry questions over \p occluders; false at once, without taking
/// the current shape, when the list is empty. Each mesh of the current
/// shape is placed in its initial shape's frame and triangulated; touches
/// asks overlaps and then touches of each occluder before the next.
bool insideOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label);
bool overlapsOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label);
bool touchesOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label);
/// The smallest distance of the scope box to a matching shape; DBL_MAX
/// when nothing matches or nothing is asked.
double minimumDistanceOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label);
/// The number of matching shapes.
int64_t contextCountOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label);
/// How many matching shapes are more extreme than the current shape by
/// more than 0.001 in the comparison's sense (0: none is).
int64_t contextCompareOf(Processor& processor, const OccluderList& occluders, const Occluder::Label& label,
                         int32_t comparison);

/// The kernels over the chosen occluders.
bool queryInside(Processor& processor, int32_t target, const Occluder::Label& label);
bool queryOverlaps(Processor& processor, int32_t target, const Occluder::Label& label);
bool queryTouches(Processor& processor, int32_t target, const Occluder::Label& label);
double queryMinimumDistance(Processor& processor, int32_t target, const Occluder::Label& label);
int64_t queryContextCount(Processor& processor, int32_t target, const Occluder::Label& label);
int64_t queryContextCompare(Processor& processor, int32_t target, const Occluder::Label& label, int32_t comparison);

/// The float builtins: an empty label warns and answers +infinity (0 for
/// the counts); nothing found is +infinity without a message, a negative
/// distance an error and +infinity.
double minimumDistance(Processor& processor, int32_t target, const Occluder::Label& label);
/// What minimumDistance answers for the kernel's \p distance.
double minimumDistanceAnswer(Processor& processor, double distance);
double contextCount(Processor& processor, int32_t target, const Occluder::Label& label);
double contextCompare(Processor& processor, int32_t target, const Occluder::Label& label, int32_t comparison);

} // namespace ShapeOps

#endif // VRD_CORE_SHAPEOPS_CONTEXTQUERIES_H
