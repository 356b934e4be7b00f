//===- tests/util/meshrepair/CoplanarMergeTest.cpp - Joining faces --------===//
#include "util/meshrepair/CoplanarMerge.h"
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/meshrepair/FaceProjection.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>

#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vrdtest::cornersOf;
using vrdtest::meshOf;

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using vrdtest::checkMeshInvariants;
using V = util::Vector3<double>;
using EdgeKeys = std::unordered_set<uint64_t>;

uint64_t merge(Mesh& mesh, double angle, bool keepEmpty = false, const EdgeKeys* keys = nullptr,
               bool checkAttributes = false) {
  return mesh.mergeCoplanarFaces(angle, checkAttributes, keepEmpty, nullptr, false, false, keys);
}

// Two unit squares side by side: face 0 = [0, 1, 2, 3], face 1 shares the
// edge 1-2 (the first face's second edge).
Mesh twoQuads() {
  return meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}, {{0, 1, 2, 3}, {1, 4, 5, 2}});
}

// A square [0, 1, 4, 2, 3] with a vertex 4 in its right side and a second
// square sharing the chain 1-4-2.
Mesh chainPair() {
  return meshOf({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 1, 0}, {4, 0, 0}, {4, 2, 0}},
                {{0, 1, 4, 2, 3}, {1, 5, 6, 2, 4}});
}

// Test the joins of two faces: the hexagon keeps the first face's first edge
// at its start, a chain of two edges loses its middle vertex, one loop in
// both orientations vanishes.
TEST(CoplanarMerge, JoinsTable) {
  struct Case {
    const char* name;
    Mesh mesh;
    bool keepEmpty;
    double angle;
    uint64_t count;
    std::vector<IndexList> corners;
    size_t vertices;
  };
  std::vector<Case> cases;
  cases.push_back({"hexagon", twoQuads(), false, 1, 1, {{0, 1, 4, 5, 2, 3}}, 6});
  cases.push_back(
      {"hexagon on the first edge",
       meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, -1, 0}, {1, -1, 0}}, {{0, 1, 2, 3}, {1, 0, 4, 5}}),
       false,
       1,
       1,
       {{1, 2, 3, 0, 4, 5}},
       6});
  cases.push_back({"two-edge chain", chainPair(), false, 1, 2, {{0, 1, 4, 5, 2, 3}}, 6});
  cases.push_back({"two-edge chain kept", chainPair(), true, 1, 2, {{0, 1, 5, 6, 2, 3}, {}}, 7});
  cases.push_back(
      {"one loop both ways", meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}), false, 180, 3, {}, 0});
  cases.push_back({"one face", meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), false, 1, 0, {{0, 1, 2}}, 3});
  for (Case& c : cases) {
    EXPECT_EQ(merge(c.mesh, c.angle, c.keepEmpty), c.count) << c.name;
    EXPECT_EQ(cornersOf(c.mesh), c.corners) << c.name;
    EXPECT_EQ(c.mesh.mVertexCoords.size(), c.vertices) << c.name;
    EXPECT_TRUE(checkMeshInvariants(c.mesh)) << c.name;
  }
}

// Four quads around a square opening: stage 1 joins what does not make a
// face touch itself, stage 2 makes the last join and splits the opening off
// as a hole of the joined face.
TEST(CoplanarMerge, FrameBecomesFaceWithHole) {
  Mesh mesh = meshOf({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                     {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
  EXPECT_EQ(merge(mesh, 0.1), 4u);
  ASSERT_EQ(mesh.mFaces.size(), 2u);
  EXPECT_EQ(std::set<uint32_t>(mesh.mFaces[0].mVertexIndices.begin(), mesh.mFaces[0].mVertexIndices.end()),
            (std::set<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(std::set<uint32_t>(mesh.mFaces[1].mVertexIndices.begin(), mesh.mFaces[1].mVertexIndices.end()),
            (std::set<uint32_t>{4, 5, 6, 7}));
  EXPECT_EQ(mesh.mHoles, (IndexList{0, 1, kNoIndex}));
  EXPECT_GT(mesh.mFaces[0].mNormal.z, 0.99);
  EXPECT_LT(mesh.mFaces[1].mNormal.z, -0.99);
  EXPECT_DOUBLE_EQ(mesh.getArea(), 8.0);
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

// Test what keeps faces apart: a fold steeper than the tolerance, different
// materials, uvs 0.001 apart at a shared vertex; 180 degrees joins them all.
TEST(CoplanarMerge, ComparisonsKeepFacesApart) {
  Mesh fold = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}}, {{0, 1, 2, 3}, {1, 4, 5, 2}});
  EXPECT_EQ(merge(fold, 10), 0u);
  EXPECT_EQ(merge(fold, 180), 1u);

  Mesh materials = twoQuads();
  materials.setMaterials({vrdtest::tintedMaterial(1), vrdtest::tintedMaterial(2)}, {0, 1});
  EXPECT_EQ(merge(materials, 1, false, nullptr, true), 0u);
  EXPECT_EQ(merge(materials, 180, false, nullptr, true), 1u);

  for (const double du : {0.0015, 0.0005}) {
    Mesh uvs = twoQuads();
    uvs.mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1 + du, 0}, {2, 0}, {2, 1}, {1, 1}};
    const uint32_t first[] = {0, 1, 2, 3}, second[] = {4, 5, 6, 7};
    uvs.mFaces[0].mIndexLayers.setLayer(0, first, 4);
    uvs.mFaces[1].mIndexLayers.setLayer(0, second, 4);
    EXPECT_EQ(merge(uvs, 1, false, nullptr, true), du < 0.001 ? 1u : 0u) << du;
    EXPECT_TRUE(checkMeshInvariants(uvs));
  }
}

// Test the tag comparison: different face tag sets, or an edge tag set on
// the shared edge, keep faces apart.
TEST(CoplanarMerge, TagsKeepFacesApart) {
  for (int variant = 0; variant < 3; ++variant) {
    Mesh mesh = twoQuads();
    const uint32_t set = mesh.mTagSets.findOrAdd({util::Tag{0, 7}});
    if (variant == 1)
      mesh.mFaces[1].mTagSet = set;
    if (variant == 2) {
      mesh.mFaces[0].mIndexLayers.fillLayer(util::FaceIndexLayers::kEdgeTagLayer, 4, kNoIndex);
      mesh.mFaces[0].mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, 1) = set;
    }
    EXPECT_EQ(mesh.mergeCoplanarFaces(1, false, false, nullptr, false, true, nullptr), variant == 0 ? 1u : 0u)
        << variant;
  }
}

// Test the edge-key set: only its edges are candidates, and a run is joined
// only when every edge of it is listed.
TEST(CoplanarMerge, EdgeKeySet) {
  const uint64_t k14 = (uint64_t(4) << 32) | 1, k24 = (uint64_t(4) << 32) | 2;
  Mesh partial = chainPair();
  const EdgeKeys one{k14};
  EXPECT_EQ(merge(partial, 0, false, &one), 0u);
  EXPECT_EQ(partial.mFaces.size(), 2u);
  Mesh whole = chainPair();
  const EdgeKeys both{k14, k24};
  EXPECT_EQ(merge(whole, 0, false, &both), 2u);
  EXPECT_EQ(whole.mFaces.size(), 1u);
}

// An outer square 0-3 and a square hole 4-7 at (1, 1)-(2, 2).
const std::vector<V> kSquareAndHole{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                                    {1, 1, 0}, {1, 2, 0},  {2, 2, 0},   {2, 1, 0}};

std::vector<V> withPoints(std::vector<V> coords, const std::vector<V>& more) {
  coords.insert(coords.end(), more.begin(), more.end());
  return coords;
}

// Two square holes of one outer face sharing an edge, and a third hole
// touching the second at a corner.
Mesh touchingHoles() {
  return meshOf(withPoints(kSquareAndHole, {{3, 2, 0}, {3, 1, 0}, {4, 3, 0}, {3, 3, 0}}),
                {{0, 1, 2, 3}, {4, 5, 6, 7}, {7, 6, 8, 9}, {8, 11, 10}}, {0, 1, 2, 3, kNoIndex});
}

// Test a negative tolerance: nothing without holes; with holes only touching
// holes join, and holes touching at a corner are not separated afterwards.
TEST(CoplanarMerge, NegativeToleranceJoinsHolesOnly) {
  Mesh plain = twoQuads();
  EXPECT_EQ(merge(plain, -1), 0u);
  EXPECT_EQ(plain.mFaces.size(), 2u);

  Mesh mesh = touchingHoles();
  EXPECT_EQ(merge(mesh, -1), 1u);
  ASSERT_EQ(mesh.mFaces.size(), 3u);
  EXPECT_EQ(mesh.mFaces[1].getCornerCount(), 6u);
  EXPECT_EQ(mesh.mHoles, (IndexList{0, 1, 2, kNoIndex}));
  EXPECT_EQ(mesh.mVertexCoords.size(), 12u);
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

// Test the separation of touching holes at the end of a merge with a
// tolerance of 0 or more, and on its own: a hole meeting its outer face, two
// holes meeting at a corner.
TEST(CoplanarMerge, SeparateTouchingHoles) {
  // A triangular hole whose corner is the outer face's vertex 1.
  Mesh own = meshOf({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {4, 3, 0}, {6, 3, 0}},
                    {{0, 1, 2, 3, 4}, {1, 5, 6}}, {0, 1, kNoIndex});
  boost::dynamic_bitset<uint32_t> selection(7);
  selection.set(1);
  own.separateTouchingHoles(&selection);
  ASSERT_EQ(own.mVertexCoords.size(), 8u);
  EXPECT_EQ(own.mFaces[0].mVertexIndices, (IndexList{0, 1, 2, 3, 4}));
  EXPECT_EQ(own.mFaces[1].mVertexIndices, (IndexList{7, 5, 6}));
  EXPECT_NEAR(own.mVertexCoords[7].x, 5, 1e-12);
  EXPECT_NEAR(own.mVertexCoords[7].y, 0.0016, 1e-12);
  EXPECT_EQ(selection.size(), 8u);
  EXPECT_TRUE(selection.test(7));

  // Two square holes meeting at their corner 6 = (2, 2); the later one moves.
  Mesh corner = meshOf(withPoints(kSquareAndHole, {{2, 3, 0}, {3, 3, 0}, {3, 2, 0}}),
                       {{0, 1, 2, 3}, {4, 5, 6, 7}, {6, 8, 9, 10}}, {0, 1, 2, kNoIndex});
  corner.separateTouchingHoles(nullptr);
  EXPECT_EQ(corner.mVertexCoords.size(), 12u);
  EXPECT_EQ(corner.mFaces[1].mVertexIndices, (IndexList{4, 5, 6, 7}));
  EXPECT_EQ(corner.mFaces[2].mVertexIndices, (IndexList{11, 8, 9, 10}));
  const V moved = corner.mVertexCoords[11];
  EXPECT_NEAR((moved - V(2, 2, 0)).length(), 0.0016, 1e-12);
  EXPECT_GT(moved.x, 2);
  EXPECT_GT(moved.y, 2);

  // A mesh without holes is not touched, its cached data stays.
  Mesh none = twoQuads();
  const util::BoundingBox* box = none.getBoundingBox();
  none.separateTouchingHoles(nullptr);
  EXPECT_EQ(none.getBoundingBox(), box);
}

// Test coplanar merging against shapely: jittered, tilted quad grids, some
// with square openings, end as one face per region whose area, perimeter and
// hole count equal those of the union of the quads.
TEST(CoplanarMerge, QuadGridsOracle) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> jitter(-0.25, 0.25), angle(-180, 180);
  std::string input;
  struct Result {
    size_t outerFaces;
    size_t holes;
  };
  std::vector<Result> results;
  for (const int n : {1, 2, 5, 12, 30}) {
    for (const bool openings : {false, true}) {
      if (openings && n < 5)
        continue;
      util::Matrix<double> rotation;
      util::rotationMatrixXYZ(rotation, angle(random), angle(random), angle(random));
      util::Matrix<double> inverse;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          inverse[c * 4 + r] = rotation[r * 4 + c];
      std::vector<V> plane, coords;
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
          const bool border = i == 0 || j == 0 || i == n || j == n;
          plane.emplace_back(i + (border ? 0 : jitter(random)), j + (border ? 0 : jitter(random)), 0);
          V q;
          coords.push_back(rotation.transformPoint(q, plane.back()));
        }
      auto open = [&](int i, int j) {
        return openings && (i % 4 == 1 || i % 4 == 2) && (j % 4 == 1 || j % 4 == 2) && i < n - 1 && j < n - 1;
      };
      std::vector<IndexList> faces;
      std::string quads;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          if (open(i, j))
            continue;
          const uint32_t a = uint32_t(j * (n + 1) + i);
          faces.push_back({a, a + 1, a + uint32_t(n) + 2, a + uint32_t(n) + 1});
          vrdtest::Ring ring;
          for (uint32_t v : faces.back())
            ring.push_back(plane[v]);
          quads += vrdtest::polygonsToText({{ring}});
        }
      Mesh mesh = meshOf(coords, faces);
      mesh.mergeCoplanarFaces(0.1, true, false, nullptr, false, true, nullptr);
      ASSERT_TRUE(checkMeshInvariants(mesh)) << n;
      // Our result back in the plane: every face that is no hole with its
      // holes as one polygon.
      const std::set<uint32_t> holes = vrdtest::listedHoleFaces(mesh);
      const util::FaceHoleMap map(mesh.mHoles);
      std::vector<vrdtest::Polygon> ours;
      for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
        if (holes.count(f))
          continue;
        vrdtest::Polygon polygon;
        auto ring = [&](uint32_t face) {
          vrdtest::Ring r;
          for (uint32_t v : mesh.mFaces[face].mVertexIndices) {
            V q;
            r.push_back(inverse.transformPoint(q, mesh.mVertexCoords[v]));
          }
          return r;
        };
        polygon.push_back(ring(f));
        if (const IndexList* list = map.getHoles(f))
          for (uint32_t h : *list)
            polygon.push_back(ring(h));
        ours.push_back(polygon);
      }
      results.push_back({ours.size(), mesh.mFaces.size() - ours.size()});
      input += "case\n" + vrdtest::polygonsToText(ours) + "quads\n" + quads;
    }
  }
  const char* const oracle = R"PY(
from shapely.geometry import Polygon
from shapely.ops import unary_union
text = sys.stdin.read().split('case\n')[1:]
import io
for block in text:
    ours_text, quads_text = block.split('quads\n')
    ours = read_polygons(io.StringIO(ours_text))
    quads = read_polygons(io.StringIO(quads_text))
    union = unary_union([Polygon([p[:2] for p in q[0]]) for q in quads])
    ours_area = sum(Polygon([p[:2] for p in q[0]], [[p[:2] for p in h] for h in q[1:]]).area for q in ours)
    ours_length = sum(Polygon([p[:2] for p in q[0]], [[p[:2] for p in h] for h in q[1:]]).length for q in ours)
    print(repr(abs(ours_area - union.area)), repr(abs(ours_length - union.length)), len(union.interiors), union.geom_type)
)PY";
  std::istringstream out(vrdtest::runPython(std::string(vrdtest::kMeshTextPython) + oracle, input));
  size_t holes = 0;
  for (const Result& r : results)
    holes += r.holes;
  EXPECT_GT(holes, 10u);
  for (const Result& r : results) {
    double area = 1, length = 1;
    size_t interiors = 0;
    std::string type;
    ASSERT_TRUE(out >> area >> length >> interiors >> type);
    EXPECT_EQ(type, "Polygon");
    EXPECT_EQ(r.outerFaces, 1u);
    EXPECT_LT(area, 1e-9);
    EXPECT_LT(length, 1e-9);
    EXPECT_EQ(r.holes, interiors);
  }
}

// Test the split of a face passing a vertex twice: the loop facing like the
// face stays, the other is split off; a face folding back all the way round
// cannot be split.
TEST(CoplanarMerge, ExtractAndRemoveHoles) {
  // Outer square 0-3 and inner square 4-7 joined through the bridge 0-4.
  const std::vector<V> coords{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}};
  MeshFace face(IndexList{0, 1, 2, 3, 0, 4, 5, 6, 7, 4});
  util::computeFaceNormal(coords, &face, face.mNormal);
  std::vector<MeshFace> out;
  ASSERT_TRUE(util::extractAndRemoveHoles(coords, face, out, false));
  EXPECT_EQ(face.mVertexIndices, (IndexList{0, 1, 2, 3}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].mVertexIndices, (IndexList{4, 5, 6, 7}));
  EXPECT_LT(out[0].mNormal.z, 0);

  MeshFace fold(IndexList{0, 1, 2, 1});
  fold.mNormal = V(0, 0, 1);
  out.clear();
  EXPECT_FALSE(util::extractAndRemoveHoles(coords, fold, out, false));

  MeshFace unique(IndexList{0, 1, 2});
  EXPECT_TRUE(util::extractAndRemoveHoles(coords, unique, out, false));
  EXPECT_EQ(unique.mVertexIndices, (IndexList{0, 1, 2}));
  EXPECT_DOUBLE_EQ(util::cornerAngle(V(1, 0, 0), V(0, 0, 0), V(0, 1, 0)), 90.0);
}

} // namespace
