//===- core/occlusion/OcclusionSetImpl.h - The core's occlusion sets ------===//
#ifndef VRD_CORE_OCCLUSION_OCCLUSIONSETIMPL_H
#define VRD_CORE_OCCLUSION_OCCLUSIONSETIMPL_H

#include "core/occlusion/InterOccluder.h"
#include "vrd/OcclusionSet.h"

#include <cstddef>
#include <cstdint>

/// The occlusion set the core hands out: one inter-shape occluder holding
/// the registered shape trees, freed with the set.
class OcclusionSetImpl final : public vrd::OcclusionSet {
public:
  OcclusionSetImpl() = default;
  ~OcclusionSetImpl() override;

  /// "<OcclusionSet>", the occluder's entries, "\n</OcclusionSet>". The
  /// status is 0 also when the text was cut to the buffer.
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override;
  /// Removes the trees of \p handles; unknown ones are logged by the
  /// occluder. A null array with a count above 0 answers 40.
  vrd::Status dispose(const uint64_t* handles, size_t count) override;

  InterOccluder& getOccluder() { return mOccluder; }
  const InterOccluder& getOccluder() const { return mOccluder; }

  /// The core's own set behind \p set; null for a null or a foreign set (a
  /// host may derive its own class from vrd::OcclusionSet).
  static OcclusionSetImpl* fromSet(vrd::OcclusionSet* set);
  static const OcclusionSetImpl* fromSet(const vrd::OcclusionSet* set);

private:
  InterOccluder mOccluder;
};

#endif // VRD_CORE_OCCLUSION_OCCLUSIONSETIMPL_H
