//===- tests/util/mesh/HoleListNormalizationTest.cpp - Cleaning hole lists ===//
#include "util/HoleListNormalization.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using util::IndexList;
// Closes a group in the lists below: the first entry is the outer face and the rest are its holes,
// so {0, 1, 2, E} gives face 0 the holes 1 and 2.
constexpr uint32_t E = util::kNoIndex;

// Test the cleaning rules on a mesh of 5 faces, one case per row.
TEST(HoleListNormalization, Table) {
  struct Row {
    const char* what;
    std::vector<uint32_t> in;
    IndexList out;
  };
  // An unterminated last group empties the whole result, not just its tail. In the merge row, the
  // second group of 3 adds hole 2, drops the repeated 4 and stays ahead of 0.
  const Row rows[] = {
      {"empty", {}, {}},
      {"one entry", {E}, {}},
      {"no end mark", {0, 1}, {}},
      {"no end mark at the end", {0, 1, E, 2, 3}, {}},
      {"kept as is", {0, 1, 2, E, 3, 4, E}, {0, 1, 2, E, 3, 4, E}},
      {"hole out of range", {0, 1, 9, E}, {0, 1, E}},
      {"outer out of range skips the group", {7, 1, 2, E, 3, 4, E}, {3, 4, E}},
      {"hole equal to the outer", {2, 2, 1, E}, {2, 1, E}},
      {"repeated hole", {2, 1, 1, 3, 1, E}, {2, 1, 3, E}},
      {"empty group skipped", {0, 1, E, E, 2, 3, E}, {0, 1, E, 2, 3, E}},
      {"leading empty group", {E, 0, 1, E}, {0, 1, E}},
      {"trailing empty group", {0, 1, E, E}, {0, 1, E}},
      {"groups of one outer merge", {3, 4, E, 0, 1, E, 3, 2, 4, E}, {3, 4, 2, E, 0, 1, E}},
      {"first appearance decides the order", {0, E, 3, 4, E, 0, 1, E}, {0, 1, E, 3, 4, E}},
      {"outer without holes dropped", {0, E, 1, 1, E, 2, 3, E}, {2, 3, E}},
      {"the terminator is never an outer face", {E, E}, {}},
  };
  for (const Row& row : rows) {
    // Starts with a stale entry, so rows expecting an empty list fail if the call leaves old
    // contents behind.
    IndexList out{42};
    // With 5 faces the valid indices are 0 to 4, which puts the 9 and 7 above out of range.
    normalizeHolesArray(row.in.data(), row.in.size(), 5, out);
    EXPECT_EQ(out, row.out) << row.what;
  }
}

} // namespace
