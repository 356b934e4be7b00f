//===- core/encodeprep/Instance.h - One shape added to the preparator ---===//
#ifndef VRD_CORE_ENCODEPREP_INSTANCE_H
#define VRD_CORE_ENCODEPREP_INSTANCE_H

#include "core/encodeprep/MeshMaterials.h"
#include "core/encodeprep/Prototype.h"
#include "core/uri/InternedString.h"

#include "util/Matrix.h"
#include "util/Vector.h"

#include <cstdint>
#include <memory>

namespace vrdx {

class Reports;

/// One added shape: its prototype, where it goes and the combined material
/// of each of the prototype's meshes. The preparator holds what the pointers
/// name at least as long as the instance: the prototype of a cached geometry
/// for its life, every other prototype, the material list, the names and
/// the reports until the next fetch or clear.
class Instance final {
public:
  /// Leaves the fields at their initial values only: the add that makes an
  /// instance writes it whole, and a defaulted constructor would have it
  /// zeroed first in the preparator's blocks.
  Instance() {}
  /// Releases nothing: dropping a batch of instances then reads none of them
  /// again.
  virtual ~Instance() = default;

  Prototype* mPrototype = nullptr;
  /// Never null once added; held by the preparator for the batch, so adding
  /// and dropping a shape touches no count of the intern table.
  const InternedWString* mInitialShapeName = nullptr;
  const InternedWString* mShapeName = nullptr;
  int32_t mInitialShapeIndex = 0;
  int32_t mShapeId = 0;
  /// Added after the transformation.
  util::Vector3<double> mPosition{0.0, 0.0, 0.0};
  util::Matrix<double> mTransformation;
  /// One per mesh of the prototype, in mesh order; never null once added.
  MeshMaterials* mMaterials = nullptr;
  /// Never null once added; points to a null pointer for a shape added
  /// without reports.
  const std::shared_ptr<Reports>* mReports = nullptr;
};

} // namespace vrdx

#endif // VRD_CORE_ENCODEPREP_INSTANCE_H
