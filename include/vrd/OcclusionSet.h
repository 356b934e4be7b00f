//===- vrd/OcclusionSet.h - Occluders across generate calls ---------------===//
#ifndef VRD_OCCLUSIONSET_H
#define VRD_OCCLUSIONSET_H

#include "vrd/Export.h"
#include "vrd/Object.h"

namespace vrd {

/// Holds the occluders of initial shapes across generate calls. Released with destroy().
class VRD_API OcclusionSet : public Object {
protected:
  OcclusionSet() = default;
  OcclusionSet(const OcclusionSet&) : Object() {}
  OcclusionSet& operator=(const OcclusionSet&) { return *this; }
  ~OcclusionSet() override;
};

} // namespace vrd

#endif // VRD_OCCLUSIONSET_H
