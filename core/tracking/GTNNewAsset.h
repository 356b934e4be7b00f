//===- core/tracking/GTNNewAsset.h - Geometry replaced --------------------===//
//
// The node of a shape whose geometry was replaced by geometry that does not
// derive from the tracked one: it keeps the tracker that was current before,
// and tracking starts afresh below it, on exactly one child without a
// tracker.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_TRACKING_GTNNEWASSET_H
#define VRD_CORE_TRACKING_GTNNEWASSET_H

#include "core/tracking/GTNode.h"

class GTNNewAsset : public GTNode {
public:
  /// Holds \p tracker (one more count), no children.
  explicit GTNNewAsset(MeshTrackerPtr tracker) : GTNode(std::move(tracker)) {}
  ~GTNNewAsset() override;

  bool restore(int strategy, const std::vector<Result>& childResults, Result& out, std::wstring& warning) override;
  /// Exactly one child, without a tracker.
  bool check(std::ostream& out) const override;
};

#endif // VRD_CORE_TRACKING_GTNNEWASSET_H
