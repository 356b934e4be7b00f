//===- tests/util/mesh/CornerAngleTableConcurrencyTest.cpp ----------------===//
//
// The reduction's corner-angle table is built once per process: sixteen
// threads ask for it first, together.
//
//===----------------------------------------------------------------------===//
#include "util/mesh/VertexCollapseReducer.h"

#include "support/RunTogether.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CornerAngleTableConcurrency, BuiltOnceForSixteenFirstCallers) {
  constexpr size_t kThreads = 16;
  std::vector<const std::vector<double>*> seen(kThreads, nullptr);
  std::vector<double> read(kThreads, -1.0);
  vrdtest::runTogether(kThreads, [&](size_t i) {
    seen[i] = &util::getCornerAngleTable();
    read[i] = util::tabledAcosDegrees(0.0);
  });
  for (size_t i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[0], seen[i]);
    EXPECT_EQ(90.0, read[i]);
  }
  EXPECT_EQ(6566u, seen[0]->size());
}

} // namespace
