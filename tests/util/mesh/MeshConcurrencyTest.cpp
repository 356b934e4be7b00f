//===- tests/util/mesh/MeshConcurrencyTest.cpp - Shared lazy queries ------===//
#include "util/Mesh.h"

#include "support/RunTogether.h"

#include <gtest/gtest.h>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;

// A closed grid-sided box: large enough that the items take a while to build.
Mesh closedTube(uint32_t segments) {
  std::vector<V> coords;
  std::vector<MeshFace> faces;
  for (uint32_t i = 0; i < segments; ++i) {
    const double a = 6.283185307179586 * i / segments;
    coords.emplace_back(std::cos(a), 0, std::sin(a));
    coords.emplace_back(std::cos(a), 1, std::sin(a));
  }
  IndexList bottom, top;
  for (uint32_t i = 0; i < segments; ++i) {
    const uint32_t j = (i + 1) % segments;
    faces.emplace_back(IndexList{2 * i, 2 * j, 2 * j + 1, 2 * i + 1});
    bottom.push_back(2 * (segments - 1 - i));
    top.push_back(2 * i + 1);
  }
  faces.emplace_back(bottom);
  faces.emplace_back(top);
  return Mesh("tube", coords, faces);
}

// Test that 16 threads querying one shared mesh see each lazy item built
// once: the same pointers everywhere, and the right answers.
TEST(MeshConcurrency, LazyItemsAreBuiltOnce) {
  for (int round = 0; round < 20; ++round) {
    const Mesh mesh = closedTube(2000);
    constexpr size_t kThreads = 16;
    std::vector<const util::BoundingBox*> boxes(kThreads);
    std::vector<const util::EdgeUseMap*> maps(kThreads);
    std::vector<int> closed(kThreads);
    vrdtest::runTogether(kThreads, [&](size_t t) {
      // Different orders, so each item is first asked for by some thread
      // while others ask for another.
      if (t % 2 == 0) {
        closed[t] = mesh.isClosedSurface();
        maps[t] = mesh.getEdgeMap();
        boxes[t] = mesh.getBoundingBox();
      } else {
        boxes[t] = mesh.getBoundingBox();
        maps[t] = mesh.getEdgeMap();
        closed[t] = mesh.isClosedSurface();
      }
    });
    for (size_t t = 0; t < kThreads; ++t) {
      EXPECT_EQ(boxes[t], boxes[0]);
      EXPECT_EQ(maps[t], maps[0]);
      EXPECT_EQ(closed[t], 1);
    }
    EXPECT_EQ(maps[0]->size(), 3u * 2000u);
    EXPECT_EQ((*boxes[0])[4], 1.0);
  }
}

} // namespace
