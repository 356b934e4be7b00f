//===- tests/util/boolean/BooleanRecordFixtures.h - Points and segments ---===//
#ifndef VRD_TESTS_UTIL_BOOLEAN_BOOLEANRECORDFIXTURES_H
#define VRD_TESTS_UTIL_BOOLEAN_BOOLEANRECORDFIXTURES_H

#include "util/boolean/BooleanRecords.h"

namespace vrdtest {

/// An intersection point at a scaled position, nowhere yet.
inline util::BooleanIntersectionPoint pointAt(const util::Vector3<double>& position) {
  util::BooleanIntersectionPoint p;
  p.mPosition = position;
  return p;
}

/// A segment from point a to point b, found on face 0 of both operands.
inline util::BooleanIntersectionSegment segment(uint32_t a, uint32_t b) {
  util::BooleanIntersectionSegment s;
  s.mPointA = a;
  s.mPointB = b;
  return s;
}

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_BOOLEAN_BOOLEANRECORDFIXTURES_H
