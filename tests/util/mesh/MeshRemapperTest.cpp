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

} // namespace
