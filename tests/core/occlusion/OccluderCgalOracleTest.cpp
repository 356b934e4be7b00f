//===- tests/core/occlusion/OccluderCgalOracleTest.cpp - Box occluders ----===//
// Box occluders against CGAL: containment and shared volume by
// Side_of_triangle_mesh and do_intersect on the box grown or shrunk by the
// tolerance, distances by the exact polytope distance. Cases whose answer
// changes within 1e-6 of the tolerance are left out.
#include "core/occlusion/InterOccluder.h"
#include "core/occlusion/IntraOccluder.h"
#include "core/occlusion/OccluderQueries.h"

#include "CgalMeshOracle.h"
#include "OccluderScenes.h"
#include "util/math/CgalPolytopeDistanceOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace occluder_scenes;
namespace oq = occluder_queries;
using occluder_meshes::kTolerance;

constexpr int kScenes = 20;
constexpr int kBoxes = 10;
constexpr int kQueries = 150;
constexpr double kBand = 1e-6;

const std::vector<std::array<int, 3>> kBoxTriangles{{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                                    {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

// The unit cube under \p box, each corner moved by \p d along its rotated
// diagonal: every face moves outwards by d.
vrdtest::OracleMesh boxMesh(const M& box, double d) {
  const M rotation = M::normalizedRotation(box);
  vrdtest::OracleMesh out;
  for (int k = 0; k < 8; ++k) {
    const V p(k & 1, (k >> 1) & 1, (k >> 2) & 1);
    V q, dir;
    box.transformPoint(q, p);
    rotation.transformDirection(dir, V(2 * p.x - 1, 2 * p.y - 1, 2 * p.z - 1));
    out.mPoints.push_back({q.x + d * dir.x, q.y + d * dir.y, q.z + d * dir.z});
  }
  out.mTriangles = kBoxTriangles;
  return out;
}

std::unique_ptr<util::TriangleMesh> queryOf(const vrdtest::OracleMesh& mesh) {
  auto positions = std::make_unique<util::TriangleMesh::Points>();
  for (const auto& p : mesh.mPoints)
    positions->emplace_back(p[0], p[1], p[2]);
  auto indices = std::make_unique<util::IndexList>();
  for (const auto& t : mesh.mTriangles)
    for (int i : t)
      indices->push_back(uint32_t(i));
  return std::make_unique<util::TriangleMesh>(std::move(positions), nullptr, nullptr, std::move(indices), nullptr);
}

// The oracle's answer over all boxes, or -1 when it changes within the band.
template <typename Test> int oracleAnswer(const std::vector<M>& boxes, double d, Test test) {
  bool low = false, high = false;
  for (const M& box : boxes) {
    low = low || test(boxMesh(box, d - kBand));
    high = high || test(boxMesh(box, d + kBand));
  }
  return low == high ? int(low) : -1;
}

// Test inside, overlaps and minimumDistance of both occluders over random
// box scenes against CGAL.
TEST(OccluderCgalOracle, BoxOccludersAgreeWithCgal) {
  int compared = 0, insideTrue = 0, overlapsTrue = 0;
  for (int scene = 0; scene < kScenes; ++scene) {
    SceneMaker maker(136000 + uint64_t(scene));
    std::vector<M> boxes;
    IntraOccluder intra({0, 0, 0, 4, 4, 4});
    InterOccluder inter;
    for (int k = 0; k < kBoxes; ++k) {
      boxes.push_back(maker.randomTransform(4.0));
      intra.addShape(k, {&maker.mCube}, boxes.back(), boxes.back(), 0.0, nullptr);
      inter.addShapeTree({{&maker.mCube}}, {boxes.back()}, {boxes.back()}, {0.0}, {nullptr}, V(), "box");
    }
    const std::vector<const Occluder*> occluders{&intra, &inter};
    const auto any = Occluder::emptyLabel();
    for (int k = 0; k < kQueries; ++k) {
      M queryBox = maker.randomTransform(4.0);
      const int kind = maker.pick(3);
      if (kind != 0) {
        // Within or around an occluder box.
        const double f = kind == 1 ? maker.uniform(0.5, 0.99) : maker.uniform(1.01, 1.5);
        M inner;
        inner[0] = inner[5] = inner[10] = f;
        inner[12] = inner[13] = inner[14] = (1.0 - f) / 2.0;
        util::multiplyMatrix4(queryBox, boxes[size_t(maker.pick(kBoxes))], inner);
      }
      const vrdtest::OracleMesh queryMesh = boxMesh(queryBox, 0.0);
      const auto query = queryOf(queryMesh);
      const int inside = oracleAnswer(
          boxes, kTolerance, [&](const vrdtest::OracleMesh& b) { return vrdtest::cgalLiesWithin(queryMesh, b); });
      const int overlaps = oracleAnswer(
          boxes, -kTolerance, [&](const vrdtest::OracleMesh& b) { return vrdtest::cgalSharesVolume(queryMesh, b); });
      double distance = oq::kNoDistance;
      for (const M& box : boxes)
        distance = std::min(distance, vrdtest::cgalPolytopeDistance(queryMesh.mPoints, boxMesh(box, 0.0).mPoints));
      for (const Occluder* occluder : occluders) {
        const std::string where = "scene " + std::to_string(scene) + " query " + std::to_string(k);
        if (inside >= 0) {
          EXPECT_EQ(occluder->inside(*query, V(), kTolerance, 0, any), inside == 1) << where;
        }
        if (overlaps >= 0) {
          EXPECT_EQ(occluder->overlaps(*query, true, V(), kTolerance, 0, any), overlaps == 1) << where;
        }
        EXPECT_NEAR(occluder->minimumDistance(queryBox, V(), 0, any), distance, 1e-4) << where;
      }
      compared += inside >= 0 && overlaps >= 0;
      insideTrue += inside == 1;
      overlapsTrue += overlaps == 1;
      if (HasFailure())
        return;
    }
  }
  EXPECT_GT(compared, kScenes * kQueries * 9 / 10);
  EXPECT_GT(insideTrue, kScenes * kQueries / 10);
  EXPECT_GT(overlapsTrue, kScenes * kQueries / 4);
}

} // namespace
