//===- tests/util/mesh/MeshRemapperTest.cpp - Tag sets into a new table ---===//
#include "util/mesh/MeshRemapper.h"

#include <gtest/gtest.h>

namespace {

// Test mapVertex: kNoIndex stays, each set of the linked table is added
// once and found again, equal sets already present are reused.
TEST(MeshRemapper, MapVertexAddsEachLinkedSetOnce) {
  util::TagSetTable own, linked;
  const uint32_t shared = own.findOrAdd({{1, 5}});
  linked.findOrAdd({{1, 7}});
  linked.findOrAdd({{1, 5}});
  util::MeshRemapper remapper(own, linked);
  EXPECT_EQ(remapper.mapVertex(util::kNoIndex), util::kNoIndex);
  EXPECT_EQ(remapper.mapVertex(1), shared);
  const uint32_t added = remapper.mapVertex(0);
  EXPECT_EQ(added, 1u);
  EXPECT_EQ(remapper.mapVertex(0), added);
  EXPECT_EQ(remapper.mTable.size(), 2u);
  EXPECT_EQ(remapper.mapVertex(5), util::kNoIndex);
}

// Test that a query drops the matching tags from the copy, sets that become
// equal are one, and the map leads there.
using util::kNoIndex;

const util::Tag kA{0, 1}, kB{0, 2}, kC{0, 3};

TEST(MeshRemapper, AQueryDropsTheMatchingTagsFromTheCopy) {
  util::TagSetTable table;
  table.findOrAdd({kA, kB});
  table.findOrAdd({kA, kC});
  table.findOrAdd({kA});
  table.findOrAdd({kB});
  const util::MeshRemapper remapper(table, util::TagQuery{0, 1}); // matches a
  ASSERT_EQ(remapper.mRemap.size(), 4u);
  EXPECT_EQ(remapper.mTable[remapper.mRemap[0]], (util::TagSet{kB}));
  EXPECT_EQ(remapper.mRemap[0], remapper.mRemap[3]) << "{a, b} and {b} are one set now";
  EXPECT_EQ(remapper.mTable[remapper.mRemap[1]], (util::TagSet{kC}));
  EXPECT_EQ(remapper.mRemap[2], kNoIndex);
  EXPECT_EQ(remapper.mSource, &table);
}

} // namespace
