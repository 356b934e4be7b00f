//===- core/massing/SetbackParams.h - Distances of one setback call -------===//
#ifndef VRD_CORE_MASSING_SETBACKPARAMS_H
#define VRD_CORE_MASSING_SETBACKPARAMS_H

#include <vector>

namespace massing {

/// What a setback-style operation asks of the kernel; built on the stack by
/// the operation and read by SetbackFace::computeDistances.
struct SetbackParams {
  /// The target remainder area of setbackToArea; 0 otherwise.
  double mArea = 0.0;
  bool mIsArea = false;
  /// The distance of an edge without an entry in mDistances.
  double mDefaultDistance = 0.0;
  /// Per global edge index; may be shorter than the edge count or empty.
  std::vector<double> mDistances;
  /// Per global edge index the upper limits of setbackToArea; may be empty.
  std::vector<double> mMaxDistances;
};

} // namespace massing

#endif // VRD_CORE_MASSING_SETBACKPARAMS_H
