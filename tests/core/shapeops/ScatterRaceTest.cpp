//===- tests/core/shapeops/ScatterRaceTest.cpp - scatter on many workers ---===//
//
// The Nested rule of tests/data/srb/Scatter.java: 100 volume points, each
// scattering 5 gaussian points in its own scope on whichever worker derives
// it. One worker and eight give the same tree, shape for shape.
//
//===----------------------------------------------------------------------===//
#include "ScatterTrees.h"

#include "support/FunctionEncoder.h"

#include "vrd/AttributeMapBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace scatterrace {

using scattertrees::Seen;

std::vector<Seen> generateWith(vrdtest::FunctionEncoderRun& run, int32_t workers) {
  vrdtest::FunctionEncoderRun::Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setInt(L"numberWorkerThreads", workers);
  vrdtest::FunctionEncoderRun::Owned<const vrd::AttributeMap> options(builder->createAttributeMap());
  std::vector<Seen> tree;
  EXPECT_EQ(run.generate(
                L"Default$Nested",
                [&](vrdx::GenerateContext& context, size_t index) { tree = scattertrees::walk(context, index); },
                options.get()),
            vrd::STATUS_OK);
  return tree;
}

// Test that one worker and eight workers, twice, derive identical trees.
TEST(ScatterRace, WorkerCountDoesNotChangeThePoints) {
  vrdtest::FunctionEncoderRun run(L"com.ostrell.vrd.test.ScatterRaceEncoder", "Scatter");
  ASSERT_TRUE(run.started());
  const std::vector<Seen> one = generateWith(run, 1);
  ASSERT_GT(one.size(), 600u); // the root, 100 inner shapes, 500 points and their leaves
  for (int round = 0; round < 2; ++round) {
    const std::vector<Seen> eight = generateWith(run, 8);
    ASSERT_EQ(eight.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) {
      EXPECT_EQ(eight[i].id, one[i].id) << i;
      EXPECT_EQ(eight[i].parent, one[i].parent) << i;
      EXPECT_EQ(eight[i].seed, one[i].seed) << i;
      EXPECT_EQ(eight[i].position, one[i].position) << i;
      EXPECT_EQ(eight[i].rotation, one[i].rotation) << i;
    }
  }
}

} // namespace scatterrace
