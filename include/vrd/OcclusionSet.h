//===- vrd/OcclusionSet.h - Occluders across generate calls ---------------===//
#ifndef VRD_OCCLUSIONSET_H
#define VRD_OCCLUSIONSET_H

#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>

namespace vrd {

/// Holds the occluders of initial shapes across generate calls: filled by
/// vrd::generateOccluders (one handle per initial shape), read by any number
/// of vrd::generate calls, emptied by handle with dispose. Released with
/// destroy(), which frees every registered tree; a set must not be destroyed
/// while a generate call uses it. Writing its XML while
/// vrd::generateOccluders fills it is safe.
class VRD_API OcclusionSet : public Object {
public:
  /// A new, empty set owned by the caller; \p stat (when given) receives 0,
  /// or the failure's status with a null answer (2 "Out of memory.").
  static OcclusionSet* create(Status* stat = nullptr);
  /// Releases the registered trees of the \p count handles at \p handles;
  /// an unknown handle is logged and skipped, 0 is skipped. Answers 0, or 40
  /// for a null array with a count above 0.
  virtual Status dispose(const uint64_t* handles, size_t count) = 0;

protected:
  OcclusionSet() = default;
  OcclusionSet(const OcclusionSet&) : Object() {}
  OcclusionSet& operator=(const OcclusionSet&) { return *this; }
  ~OcclusionSet() override;
};

} // namespace vrd

#endif // VRD_OCCLUSIONSET_H
