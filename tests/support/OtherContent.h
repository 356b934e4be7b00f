//===- support/OtherContent.h - Comparable content of an unrelated kind ---===//
#ifndef VRD_TESTS_SUPPORT_OTHERCONTENT_H
#define VRD_TESTS_SUPPORT_OTHERCONTENT_H

#include "vrdx/ComparableContent.h"

namespace vrdtest {

/// Content that is neither texture nor shader nor anything else of the core:
/// equal to nothing, ordered before nothing.
struct OtherContent final : vrdx::ComparableContent {
  bool operator==(const ComparableContent&) const override { return false; }
  bool equals(const ComparableContent&) const override { return false; }
  bool operator!=(const ComparableContent&) const override { return true; }
  bool operator<(const ComparableContent&) const override { return false; }
};

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_OTHERCONTENT_H
