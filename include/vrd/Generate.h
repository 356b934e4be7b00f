//===- vrd/Generate.h - Running encoders over initial shapes --------------===//
#ifndef VRD_GENERATE_H
#define VRD_GENERATE_H

#include "vrd/Export.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>

namespace vrd {

class AttributeMap;
class Cache;
class Callbacks;
class InitialShape;
class OcclusionSet;

/// Runs the \p encoderCount encoders named by \p encoderIds (each made with
/// the options map of the same index of \p encoderOptions) over the
/// \p initialShapeCount shapes of \p initialShapes; everything they produce
/// goes to \p callbacks, which also receives one generateError per failed
/// shape and the progress in percent.
///
/// \p occlusionHandles (may be null) holds one handle per shape. When
/// \p occlusionSets is not null, shape j is generated against the next
/// \p occlusionSetCounts[j] sets of it; \p occlusionSetCounts must then hold
/// one count per shape. \p generateOptions (may be null) may hold the int
/// "numberWorkerThreads" (0 to 1024, default 0) and the bools
/// "cacheShapeTree", "trackAttributeAccessLocations" and
/// "trackReadAttributes" (default false). \p cache may be null.
///
/// Answers 0; 34 before init; 27 for null callbacks; 40 for sets without
/// counts; 30 for a worker count out of range; 37 when progress cancelled
/// the call; 4 when some shapes failed (null shapes, shapes an encoder
/// refused or failed on); else the status of the failure that ended the
/// call (20 for an unknown encoder id). Nothing is owned.
[[nodiscard]] VRD_API Status generate(const InitialShape* const* initialShapes, size_t initialShapeCount,
                                      const uint64_t* occlusionHandles, const wchar_t* const* encoderIds,
                                      size_t encoderCount, const AttributeMap* const* encoderOptions,
                                      Callbacks* callbacks, Cache* cache, const OcclusionSet* const* occlusionSets,
                                      const size_t* occlusionSetCounts, const AttributeMap* generateOptions);

/// The same with one occlusion set for every shape, or none when
/// \p occlusionSet is null.
[[nodiscard]] VRD_API Status generate(const InitialShape* const* initialShapes, size_t initialShapeCount,
                                      const uint64_t* occlusionHandles, const wchar_t* const* encoderIds,
                                      size_t encoderCount, const AttributeMap* const* encoderOptions,
                                      Callbacks* callbacks, Cache* cache, const OcclusionSet* occlusionSet,
                                      const AttributeMap* generateOptions = nullptr);

/// Builds the occluders of the shapes into \p occlusionSet with the
/// built-in occlusion encoder, followed by the given encoders as in
/// generate(), and stores one handle per shape into \p occlusionHandles (0
/// where no occluder was made), also when shapes failed or the call was
/// cancelled. \p occlusionHandles and \p occlusionSet are both given or both
/// null; otherwise answers 40 and does nothing. Answers as generate().
[[nodiscard]] VRD_API Status generateOccluders(const InitialShape* const* initialShapes, size_t initialShapeCount,
                                               uint64_t* occlusionHandles, const wchar_t* const* encoderIds,
                                               size_t encoderCount, const AttributeMap* const* encoderOptions,
                                               Callbacks* callbacks, Cache* cache, OcclusionSet* occlusionSet,
                                               const AttributeMap* generateOptions = nullptr);

} // namespace vrd

#endif // VRD_GENERATE_H
