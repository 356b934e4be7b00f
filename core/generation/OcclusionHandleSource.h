//===- core/generation/OcclusionHandleSource.h - Occluder handles ---------===//
#ifndef VRD_CORE_GENERATION_OCCLUSIONHANDLESOURCE_H
#define VRD_CORE_GENERATION_OCCLUSIONHANDLESOURCE_H

#include <cstdint>
#include <vector>

namespace vrdx {

/// What vrd::generateOccluders reads from the occlusion encoder after the
/// generate driver ran it: one handle per initial shape of the call, 0 where
/// no occluder was made.
class OcclusionHandleSource {
public:
  virtual ~OcclusionHandleSource() = default;
  /// Valid while the encoder lives.
  virtual const std::vector<uint64_t>& getOcclusionHandles() const = 0;
};

} // namespace vrdx

#endif // VRD_CORE_GENERATION_OCCLUSIONHANDLESOURCE_H
