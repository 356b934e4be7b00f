//===- tests/core/derivation/ShapeTreeExportMemoryTest.cpp - Scratch memory of an export ===//
//
// Replaces the global operator new to count what the export allocates for
// itself, so it has its own executable.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/ShapeTreeExportSupport.h"
#include "core/derivation/ShapeTreeExporter.h"
#include "core/derivation/ShapeTreeFixtures.h"

#include "support/CountingOperatorNew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

namespace {

std::atomic<uint64_t> countedBytes{0};

void countBytes(std::size_t size) {
  countedBytes.fetch_add(size, std::memory_order_relaxed);
}

// Test that a tall tree with one wide level needs scratch memory for its
// shapes, not for levels times the widest level: 1,000 levels and one level
// of 100,000 shapes stay below 8 MB besides the host's own vectors.
TEST(ShapeTreeExportMemory, TallTreeWithOneWideLevel) {
  auto context = vrdtest::makeDerivationContext();
  ShapeTree tree(context);
  Shape* parent = tree.getRoot();
  for (int level = 1; level < 1000; ++level)
    parent = vrdtest::addChild(tree, parent);
  for (int i = 0; i < 100000; ++i)
    vrdtest::addChild(tree, parent)->mRandom.mSeed = 7;

  const double reference[3] = {0, 0, 0};
  vrdx::ShapeTreeBlindData data;
  data.referencePoint = reference;
  // The host's vectors get their room first: only the export's own
  // allocations are counted.
  const size_t shapes = 1000 + 100000;
  data.recordOffsets.reserve(shapes);
  data.records.reserve(10 * shapes);
  data.values.reserve(2 * (25 * shapes + 8 + 84 + 7 + 1));
  data.floats.reserve(7 * shapes);
  data.chars.reserve(1 << 16);
  data.attributeTable.reserve(1024);

  countedBytes = 0;
  {
    const vrdtest::ScopedAllocationObserver observer(countBytes);
    ShapeTreeExporter exporter(data);
    exporter.exportToBlindData(tree);
    exporter.exportShapeRecords(tree);
  }
  EXPECT_LT(countedBytes.load(), 8u << 20);
  EXPECT_EQ(data.recordOffsets.size(), shapes);
  EXPECT_EQ(vrdtest::decodeWithOracle(data), "ok 101000\n");
}

} // namespace
