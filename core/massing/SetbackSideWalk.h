//===- core/massing/SetbackSideWalk.h - One side of a setback strip -------===//
//
// A strip along edge b of an outline is closed by two sides: one walked
// forward from corner b+1, one backward from corner b. Each side follows
// the outline until it reaches the edge's offset line, or shoots across
// (along the bisector of a near-straight corner, past a reflex corner)
// and stops where the shot meets the offset line or continues on the
// outline edge it hits first.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_MASSING_SETBACKSIDEWALK_H
#define VRD_CORE_MASSING_SETBACKSIDEWALK_H

#include "util/Vector.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace massing {

class SetbackSideWalk {
public:
  /// The distance of a set-back edge, negative for an edge not set back.
  using StripDistance = std::function<double(uint32_t edge)>;

  /// The side of edge \p base of \p outline (counter-clockwise, kept by
  /// reference) at \p distance, walked forward or backward.
  SetbackSideWalk(const std::vector<util::Vector2<double>>& outline, uint32_t base, double distance, bool forward);

  /// Gives every step its angle and class; \p groupOf (may be null) maps
  /// the outline's edges to groups (-1: none) for the mitre between edges
  /// of one group.
  void classify(const std::vector<int64_t>* groupOf);
  /// Walks from the side's first corner; classify first.
  void walk(const StripDistance& distanceOf);
  /// A shot from \p q along the unit \p d towards the offset line, testing
  /// steps \p first on. Appends where it stops; true with \p hitStep when an
  /// outline edge comes first. Throws std::runtime_error "Setback failed,
  /// parallel lines!" when \p d runs parallel to the offset line.
  bool shoot(const util::Vector2<double>& q, const util::Vector2<double>& d, size_t first, size_t& hitStep);

  /// The side's points: its first corner, then what the walk appended.
  std::vector<util::Vector2<double>> mPoints;
  /// Raised when the backward side leaves a straight corner between two
  /// edges of equal distance: its inner end must survive clean-up.
  bool mStraightCorner = false;

private:
  const util::Vector2<double>& stepStart(size_t g) const;
  const util::Vector2<double>& stepEnd(size_t g) const;

  const std::vector<util::Vector2<double>>& mOutline;
  size_t mN;
  uint32_t mBase;
  double mX;
  bool mForward;
  util::Vector2<double> mU;
  util::Vector2<double> mNormal;
  double mF = 0.0;
  size_t mH = 0;
  size_t mStart = 0;
  std::vector<double> mAngle;
  std::vector<int> mClass;
};

} // namespace massing

#endif // VRD_CORE_MASSING_SETBACKSIDEWALK_H
