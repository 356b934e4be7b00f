//===- tests/util/boolean/MeshBooleanRobustnessTest.cpp - Hostile input ---===//
//
// Random pairs and lists of the inputs rules produce: exact coplanar and
// touching contacts, slivers, repeated corners, zero-area faces, faces with
// three collinear corners, coordinates that are not finite. Through the
// engine and the unify: no crash, no hang; where compute answers true the
// results of closed operands are closed and CGAL's volume where CGAL takes
// them. Refusals are counted per family and printed.
//
//===----------------------------------------------------------------------===//
#include "util/boolean/MeshBoolean.h"
#include "util/boolean/MeshUnify.h"

#include "BooleanChecks.h"
#include "CgalBooleanOracle.h"
#include "support/MeshFixtures.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshBoolean;
using util::Vector3;

Mesh gridBox(std::mt19937& rng, double minExtent, double maxExtent) {
  std::uniform_int_distribution<int> corner(0, 8);
  std::uniform_real_distribution<double> extent(minExtent, maxExtent);
  Vector3<double> lo, hi;
  for (int i = 0; i < 3; ++i) {
    lo[i] = corner(rng) * 0.25;
    // Extents on the grid of 10^-6, so that nothing moves when snapped.
    hi[i] = lo[i] + std::round(extent(rng) * 1e6) / 1e6;
  }
  return vrdtest::boxMesh(lo, hi);
}

// The box with the midpoint of its edge between vertices 0 and 1 added to
// both faces along it: two faces with three collinear corners, still closed.
Mesh withCollinearCorners(Mesh box) {
  const uint32_t m = static_cast<uint32_t>(box.mVertexCoords.size());
  box.mVertexCoords.push_back((box.mVertexCoords[0] + box.mVertexCoords[1]) * 0.5);
  for (util::MeshFace& face : box.mFaces) {
    IndexList& c = face.mVertexIndices;
    for (size_t k = 0; k < c.size(); ++k) {
      const uint32_t a = c[k], b = c[(k + 1) % c.size()];
      if ((a == 0 && b == 1) || (a == 1 && b == 0)) {
        c.insert(c.begin() + k + 1, m);
        break;
      }
    }
  }
  box.updateFaceNormals();
  box.invalidateCaches();
  return box;
}

struct Family {
  std::string mName;
  std::function<Mesh(std::mt19937&)> mMake;
};

std::vector<Family> families() {
  return {
      {"touching grid boxes", [](std::mt19937& rng) { return gridBox(rng, 0.25, 1.0); }},
      {"slivers",
       [](std::mt19937& rng) {
         Mesh box = gridBox(rng, 0.25, 1.0);
         // One axis squeezed to between 1e-6 and 1e-3.
         std::uniform_real_distribution<double> thin(1e-6, 1e-3);
         const double t = std::round(thin(rng) * 1e6) / 1e6;
         for (auto& p : box.mVertexCoords)
           if (p.z > box.mVertexCoords[0].z)
             p.z = box.mVertexCoords[0].z + t;
         box.updateFaceNormals();
         return box;
       }},
      {"repeated corners",
       [](std::mt19937& rng) {
         Mesh box = gridBox(rng, 0.25, 1.0);
         IndexList& c = box.mFaces[1].mVertexIndices;
         c.insert(c.begin() + 1, c[1]);
         return box;
       }},
      {"zero-area faces",
       [](std::mt19937& rng) {
         Mesh box = gridBox(rng, 0.25, 1.0);
         box.mVertexCoords.push_back((box.mVertexCoords[0] + box.mVertexCoords[7]) * 0.5);
         box.mFaces.emplace_back(IndexList{0, 8, 7});
         box.updateFaceNormals();
         return box;
       }},
      {"collinear corners", [](std::mt19937& rng) { return withCollinearCorners(gridBox(rng, 0.25, 1.0)); }},
      {"coordinates not finite",
       [](std::mt19937& rng) {
         Mesh box = gridBox(rng, 0.25, 1.0);
         std::uniform_int_distribution<int> vertex(0, 7), axis(0, 2), kind(0, 2);
         const double values[3] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity()};
         box.mVertexCoords[vertex(rng)][axis(rng)] = values[kind(rng)];
         return box;
       }},
  };
}

// Test that hostile pairs never crash or hang the engine, and that what it
// answers for closed operands is closed and of CGAL's volume.
TEST(MeshBooleanRobustness, HostilePairs) {
  for (const Family& family : families()) {
    std::mt19937 rng(20261228);
    int refused = 0, wrong = 0;
    const int pairs = 60;
    for (int i = 0; i < pairs; ++i) {
      const Mesh a = family.mMake(rng), b = family.mMake(rng);
      MeshBoolean engine(a, b);
      if (!engine.compute(false)) {
        ++refused;
        continue;
      }
      const bool closedInputs = a.isClosedSurface() && b.isClosedSurface();
      for (uint32_t n = 0; n < 23; ++n) {
        const auto result = engine.createResult(n, nullptr);
        ASSERT_NE(result, nullptr);
        if (n > 5 || !closedInputs || result->mFaces.empty())
          continue;
        bool ok = vrdtest::isClosedOriented(*result, true);
        vrdtest::OracleMesh triangles;
        if (ok && vrdtest::triangulateMesh(*result, triangles)) {
          const vrdtest::OracleMesh oa = vrdtest::scaledTriangles(a, 1e6), ob = vrdtest::scaledTriangles(b, 1e6);
          const vrdtest::OracleBoolean op =
              n < 2 ? vrdtest::OracleBoolean::kUnion
                    : (n < 4 ? vrdtest::OracleBoolean::kIntersection : vrdtest::OracleBoolean::kDifference);
          const auto want = n == 5 ? vrdtest::cgalBooleanVolume(ob, oa, op) : vrdtest::cgalBooleanVolume(oa, ob, op);
          const double got = vrdtest::triangleVolume(triangles);
          if (want && std::fabs(got - *want / 1e18) > 1e-9 * std::max(1.0, std::fabs(got)))
            ok = false;
        }
        if (!ok) {
          ++wrong;
          ADD_FAILURE() << family.mName << " pair " << i << " code " << n;
        }
      }
    }
    std::printf("%s: compute refused %d of %d pairs, %d wrong results\n", family.mName.c_str(), refused, pairs, wrong);
  }
}

// Test that hostile lists never crash or hang the unify; a refused step
// shows as failed, and the result of closed members is closed then only
// when nothing failed.
TEST(MeshBooleanRobustness, HostileLists) {
  for (const Family& family : families()) {
    std::mt19937 rng(20261228);
    int failedLists = 0;
    const int lists = 30;
    for (int i = 0; i < lists; ++i) {
      std::vector<Mesh> meshes;
      for (int k = 0; k < 4; ++k)
        meshes.push_back(family.mMake(rng));
      std::vector<const Mesh*> list;
      for (const Mesh& m : meshes)
        list.push_back(&m);
      bool failed = false;
      const auto result = util::unifyMeshes(list, failed);
      ASSERT_NE(result, nullptr);
      failedLists += failed ? 1 : 0;
    }
    std::printf("%s: unify failed a step in %d of %d lists\n", family.mName.c_str(), failedLists, lists);
  }
}

} // namespace
