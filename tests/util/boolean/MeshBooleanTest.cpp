//===- tests/util/boolean/MeshBooleanTest.cpp - The boolean engine --------===//
#include "util/boolean/MeshBoolean.h"

#include "BooleanChecks.h"
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "util/Mesh.h"
#include "util/boolean/BooleanTolerances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace {

using util::Mesh;
using util::MeshBoolean;
using util::Vector3;
using vrdtest::boxMesh;

Mesh reversed(Mesh mesh) {
  for (util::MeshFace& face : mesh.mFaces)
    face.reverse();
  mesh.invalidateCaches();
  return mesh;
}

// Test that the thresholds written out equal the values they stand for.
TEST(MeshBoolean, TolerancesAreTheirFormulas) {
  EXPECT_EQ(util::kBooleanCoplanarCosine, std::cos(0.01));
  EXPECT_EQ(util::kBooleanInsideWinding, 3.9 * M_PI);
  EXPECT_EQ(util::kBooleanOutsideWinding, 0.1 * M_PI);
  EXPECT_EQ(util::kBooleanZeroAngleHeight, 0.0008 * std::sqrt(0.5));
}

// Test that an operand without faces makes compute fail and leaves the
// engine empty.
TEST(MeshBoolean, OperandWithoutFacesFails) {
  const Mesh box = boxMesh({0, 0, 0}, {1, 1, 1});
  const Mesh empty("empty");
  MeshBoolean engine(box, empty);
  EXPECT_FALSE(engine.compute(false));
  EXPECT_EQ(engine.boolMesh(0), nullptr);
  EXPECT_EQ(engine.createResult(0, nullptr), nullptr);
}

// Which operand each block of six faces of a disjoint result is: P, Q or q
// (Q reversed).
std::string blocks(const Mesh& result) {
  std::string out;
  for (size_t f = 0; f + 6 <= result.mFaces.size(); f += 6) {
    const Vector3<double>& p = result.mVertexCoords[result.mFaces[f].mVertexIndices[0]];
    if (p.x < 1.5)
      out += 'P';
    else
      out += result.mFaces[f].mNormal.z < 0 ? 'Q' : 'q';
  }
  return out;
}

// Test every row of the disjoint table, with Q a solid and Q inside out:
// nothing is intersected (no working copy), the operands are appended.
TEST(MeshBoolean, DisjointOperandsFollowTheTable) {
  const Mesh p = boxMesh({0, 0, 0}, {1, 1, 1});
  const Mesh q = boxMesh({2, 0, 0}, {3, 1, 1});
  const Mesh inverted = reversed(q);
  // Per code pair (0/1, 2/3, ...): with Q solid, with Q inside out (then Q
  // is "q" in the blocks, its faces pointing the other way).
  const std::vector<std::pair<std::string, std::string>> expected{{"PQ", "q"},  {"", "P"},    {"P", ""},  {"", "P"},
                                                                  {"P", ""},    {"", ""},     {"", ""},   {"P", "P"},
                                                                  {"PQ", "Pq"}, {"PQ", "Pq"}, {"PQ", "q"}};
  for (int inside = 0; inside < 2; ++inside) {
    const Mesh& other = inside ? inverted : q;
    MeshBoolean engine(p, other);
    ASSERT_TRUE(engine.compute(false));
    EXPECT_TRUE(engine.disjoint());
    EXPECT_EQ(engine.boolMesh(0), nullptr);
    for (uint32_t n = 0; n < 22; n += 2) {
      const auto result = engine.createResult(n, nullptr);
      ASSERT_NE(result, nullptr);
      const std::string want = inside ? expected[n / 2].second : expected[n / 2].first;
      EXPECT_EQ(blocks(*result), want) << "code " << n << (inside ? " with Q inside out" : "");
      EXPECT_EQ(result->mName, "box");
    }
  }
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  const auto lines = engine.createResult(22, nullptr);
  EXPECT_EQ(lines->mName, "IntersectionSegments");
  EXPECT_TRUE(lines->isEmpty());
  EXPECT_TRUE(lines->mMaterial == util::Material(util::Shader::getDefaultShader()));
}

// Test that boxes 0.001 apart overlap once grown: the whole analysis runs
// and finds nothing, and the union keeps both.
TEST(MeshBoolean, BoxesCloserThanTheGrowthAreAnalysed) {
  const Mesh p = boxMesh({0, 0, 0}, {1, 1, 1});
  const Mesh q = boxMesh({1.001, 0, 0}, {2, 1, 1});
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  EXPECT_FALSE(engine.disjoint());
  ASSERT_NE(engine.boolMesh(0), nullptr);
  EXPECT_TRUE(engine.segments().empty());
  EXPECT_NEAR(engine.createResult(0, nullptr)->getVolume(), 1.999, 1e-9);
  EXPECT_TRUE(engine.createResult(2, nullptr)->mFaces.empty());
}

// Test the flat mode: two squares in one plane; the union keeps the overlap
// once, from P, and has the area of the union.
TEST(MeshBoolean, FlatOperandsUniteInTheirPlane) {
  const Mesh p = vrdtest::polygonMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  const Mesh q = vrdtest::polygonMesh({{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {0.5, 1.5, 0}});
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  ASSERT_TRUE(engine.isFlatInput());
  std::set<int32_t> labels0;
  for (const auto& face : engine.boolMesh(0)->mFaces)
    labels0.insert(face.mLabel);
  EXPECT_EQ(labels0, (std::set<int32_t>{2, 4}));
  const auto result = engine.createResult(0, nullptr);
  EXPECT_NEAR(result->getArea(), 1.75, 1e-12);
  EXPECT_NEAR(engine.createResult(2, nullptr)->getArea(), 0.25, 1e-12);
}

// The label areas of one operand of an analysed engine.
std::map<int32_t, double> labelAreas(const MeshBoolean& engine, uint32_t operand) {
  const util::BoolMesh& bm = *engine.boolMesh(operand);
  std::map<int32_t, double> out;
  for (const auto& face : bm.mFaces) {
    // Faces no curve reaches stay polygons (without holes here).
    Vector3<double> sum(0, 0, 0);
    const Vector3<double> a = bm.mVertices[face.mCorners[0]].mPosition;
    for (size_t k = 1; k + 1 < face.mCorners.size(); ++k)
      sum =
          sum + (bm.mVertices[face.mCorners[k]].mPosition - a).cross(bm.mVertices[face.mCorners[k + 1]].mPosition - a);
    out[face.mLabel] += sum.length() / 2 / 1e12;
  }
  return out;
}

// Test the label masks of all 23 codes on a fixture where both operands
// have faces of every label: each result's area is the sum of the areas of
// the labels its mask keeps, operand by operand.
TEST(MeshBoolean, LabelMasksSelectTheirFaces) {
  const Mesh p = boxMesh({0, 0, 0}, {2, 2, 2});
  // A box overlapping P's corner on P's bottom plane (labels 1, 2 and 4)
  // and one touching P's -x side from outside (label 8).
  Mesh q = boxMesh({1, 1, 0}, {3, 3, 1});
  q.append(boxMesh({-1, 0.5, 0.5}, {0, 1.5, 1.5}), true, false);
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  std::array<std::map<int32_t, double>, 2> areas{labelAreas(engine, 0), labelAreas(engine, 1)};
  for (uint32_t op = 0; op < 2; ++op)
    for (int32_t label : {1, 2, 4, 8})
      EXPECT_GT(areas[op][label], 0.0) << "operand " << op << " label " << label;
  for (uint32_t n = 0; n < 22; ++n) {
    double want = 0;
    for (uint32_t op = 0; op < 2; ++op)
      for (int32_t label : {1, 2, 4, 8})
        if (util::kBooleanLabelMask[op][n] & label)
          want += areas[op][label];
    EXPECT_NEAR(engine.createResult(n, nullptr)->getArea(), want, 1e-9) << "code " << n;
  }
  const std::array<uint8_t, 23> row0{6, 2, 5, 1, 10, 1, 5, 0, 10, 0, 4, 0, 8, 0, 15, 0, 15, 3, 15, 2, 2, 15, 0};
  const std::array<uint8_t, 23> row1{2, 6, 1, 5, 1, 10, 0, 5, 0, 10, 0, 4, 0, 8, 0, 15, 3, 15, 2, 15, 15, 2, 0};
  EXPECT_EQ(util::kBooleanLabelMask[0], row0);
  EXPECT_EQ(util::kBooleanLabelMask[1], row1);
}

// Test the union of two cubes overlapping at a corner: one closed mesh of
// 12 faces (three whole sides and three L-shaped sides per cube), each
// curve vertex once, volume 15; and two results of one analysis are
// independent meshes.
TEST(MeshBoolean, UnionOfCornerCubesIsOneClosedPolygonMesh) {
  const Mesh p = boxMesh({0, 0, 0}, {2, 2, 2});
  const Mesh q = boxMesh({1, 1, 1}, {3, 3, 3});
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  auto both = engine.createResult(0, nullptr);
  EXPECT_TRUE(vrdtest::isClosedOriented(*both));
  EXPECT_EQ(both->mFaces.size(), 12u);
  EXPECT_NEAR(both->getVolume(), 15.0, 1e-9);
  std::set<std::array<double, 3>> positions;
  for (const auto& v : both->mVertexCoords)
    EXPECT_TRUE(positions.insert({v.x, v.y, v.z}).second) << v.x << " " << v.y << " " << v.z;
  EXPECT_EQ(both->mVertexCoords.size(), 20u);
  auto common = engine.createResult(2, nullptr);
  EXPECT_NEAR(common->getVolume(), 1.0, 1e-9);
  both->mVertexCoords.clear();
  EXPECT_NEAR(engine.createResult(2, nullptr)->getVolume(), 1.0, 1e-9);
  // Around each of the six segments two faces of each cube, inside and
  // outside the other.
  for (const auto& segment : engine.segments()) {
    MeshBoolean::Fan fan;
    engine.collectFan(segment, fan);
    EXPECT_EQ(fan.size(), 4u);
  }
}

// Test that the difference reverses Q's kept faces and negates their vertex
// normals, and that operand 0 without uvs gets one (0, 0) coordinate where
// operand 1 has uv set 0.
TEST(MeshBoolean, DifferenceReversesQWithItsNormals) {
  Mesh p = boxMesh({0, 0, 0}, {2, 2, 2});
  Mesh q = boxMesh({1, 1, 1}, {3, 3, 3});
  for (auto& face : q.mFaces) {
    face.mNormalIndices.clear();
    for (size_t k = 0; k < face.mVertexIndices.size(); ++k) {
      face.mNormalIndices.push_back(static_cast<uint32_t>(q.mVertexNormals.size()));
      q.mVertexNormals.push_back(face.mNormal);
    }
    util::IndexList uvs;
    for (size_t k = 0; k < face.mVertexIndices.size(); ++k) {
      uvs.push_back(static_cast<uint32_t>(q.mUVSets[0].size()));
      q.mUVSets[0].emplace_back(double(k), 1.0);
    }
    face.mIndexLayers.setLayer(0, uvs.data(), static_cast<uint32_t>(uvs.size()));
  }
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  const auto difference = engine.createResult(4, nullptr);
  EXPECT_TRUE(vrdtest::isClosedOriented(*difference));
  EXPECT_NEAR(difference->getVolume(), 7.0, 1e-9);
  size_t fromQ = 0;
  std::set<uint32_t> zeroUVs;
  for (const auto& face : difference->mFaces) {
    ASSERT_TRUE(face.mIndexLayers.hasLayer(0));
    ASSERT_EQ(face.mNormalIndices.size(), face.getCornerCount());
    const Vector3<double>& n = difference->mVertexNormals[face.mNormalIndices[0]];
    EXPECT_GT(n.dot(face.mNormal), 0.999);
    // Q's kept faces lie inside P at x, y or z = 1, reversed: pointing
    // along +x, +y or +z.
    const int axis = util::dominantAxis(face.mNormal);
    bool onPlane = face.mNormal[axis] > 0;
    for (uint32_t v : face.mVertexIndices)
      onPlane = onPlane && difference->mVertexCoords[v][axis] == 1.0;
    if (onPlane) {
      ++fromQ;
      continue;
    }
    for (uint32_t k = 0; k < face.getCornerCount(); ++k)
      zeroUVs.insert(face.mIndexLayers.at(0, k));
  }
  EXPECT_EQ(fromQ, 3u);
  ASSERT_EQ(zeroUVs.size(), 1u);
  EXPECT_EQ(difference->mUVSets[0][*zeroUVs.begin()], util::Vector2<double>(0, 0));
}

// Test that faces of materials A, B, A give three runs.
TEST(MeshBoolean, MaterialRunsFollowTheFaces) {
  const util::Material A = vrdtest::tintedMaterial(1), B = vrdtest::tintedMaterial(2);
  Mesh p = boxMesh({0, 0, 0}, {2, 2, 2});
  p.setMaterials({A, B, A}, util::IndexList{0, 2, 4});
  const Mesh q = boxMesh({1, 1, 1}, {3, 3, 3});
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  const auto inside = engine.createResult(8, nullptr);
  EXPECT_EQ(inside->mMaterials.size(), 3u);
}

// Test the intersection lines of two crossing boxes: one closed loop named
// "IntersectionSegments", the points on triangulation diagonals joined
// away, each line's normal the normalised sum of its two faces'.
TEST(MeshBoolean, IntersectionLinesFormOneLoop) {
  const Mesh p = boxMesh({0, 0, 0}, {4, 1, 1});
  const Mesh q = boxMesh({1, -1, 0.5}, {2, 2, 2});
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  const auto lines = engine.createResult(22, nullptr);
  EXPECT_EQ(lines->mName, "IntersectionSegments");
  EXPECT_TRUE(lines->mFaces.empty());
  // The loop: a U of length 2 on each of q's x sides (up p's y sides and
  // across its top) joined by q's bottom on p's y sides; every vertex ends
  // two lines.
  std::map<uint32_t, int> ends;
  double length = 0;
  for (const auto& line : lines->mLines) {
    ++ends[line.mVertexIndices[0]];
    ++ends[line.mVertexIndices[1]];
    length += (lines->mVertexCoords[line.mVertexIndices[0]] - lines->mVertexCoords[line.mVertexIndices[1]]).length();
    EXPECT_NEAR(line.mNormal.length(), 1.0, 1e-12);
  }
  for (const auto& [v, count] : ends)
    EXPECT_EQ(count, 2) << "vertex " << v;
  EXPECT_EQ(ends.size(), lines->mVertexCoords.size());
  EXPECT_NEAR(length, 6.0, 1e-9);
  EXPECT_EQ(lines->mVertexCoords.size(), 8u);
  // No vertex left inside a straight run: every one is a corner.
  EXPECT_EQ(lines->mLines.size(), lines->mVertexCoords.size());
}

// Test the winding labels: a cube inside another is inside (1); inside a
// cube turned inside out it is outside, and outside that one inside; in the
// unify every face without a curve is outside.
TEST(MeshBoolean, WindingLabelsRegionsWithoutCurves) {
  const Mesh outer = boxMesh({0, 0, 0}, {4, 4, 4});
  const Mesh inner = boxMesh({1, 1, 1}, {2, 2, 2});
  // Two inverted boxes whose common box holds the far cube, which lies in
  // neither.
  Mesh pair = reversed(outer);
  pair.append(reversed(boxMesh({8, 0, 0}, {9, 4, 4})), true, false);
  const Mesh far = boxMesh({5, 1, 1}, {6, 2, 2});
  struct Row {
    const char* mName;
    const Mesh* mOwn;
    Mesh mOther;
    bool mUnify;
    int32_t mLabel;
  };
  const std::vector<Row> rows{{"inside a solid", &inner, outer, false, 1},
                              {"inside an inverted solid", &inner, reversed(outer), false, 2},
                              {"outside an inverted solid", &far, pair, false, 1},
                              {"unify", &inner, outer, true, 2}};
  for (const Row& row : rows) {
    MeshBoolean engine(*row.mOwn, row.mOther);
    ASSERT_TRUE(engine.compute(row.mUnify)) << row.mName;
    ASSERT_NE(engine.boolMesh(0), nullptr) << row.mName;
    for (const auto& face : engine.boolMesh(0)->mFaces)
      EXPECT_EQ(face.mLabel, row.mLabel) << row.mName;
  }
  double triple = 0;
  EXPECT_EQ(util::solidAngle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, triple), 0.0);
  EXPECT_EQ(triple, 0.0);
  // An octant seen from its corner spans a quarter of a hemisphere.
  EXPECT_NEAR(util::solidAngle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, triple), M_PI / 2, 1e-12);
  EXPECT_GT(triple, 0.0);
}

// Test that the order in which a fan's faces come does not change its
// labels (the sort is not stable, the angles decide).
TEST(MeshBoolean, FanLabelsDoNotDependOnInputOrder) {
  const Mesh p = boxMesh({0, 0, 0}, {2, 2, 2});
  const Mesh q = boxMesh({1, 1, 1}, {3, 3, 3});
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  for (const auto& segment : engine.segments()) {
    MeshBoolean::Fan fan, turned;
    engine.collectFan(segment, fan);
    turned.assign(fan.rbegin(), fan.rend());
    engine.sortFan(segment, fan);
    engine.sortFan(segment, turned);
    ASSERT_TRUE(engine.labelFan(fan));
    ASSERT_TRUE(engine.labelFan(turned));
    std::map<std::pair<int32_t, uint32_t>, uint32_t> a, b;
    for (const auto& e : fan)
      a[{e.mOperand, e.mFace}] = e.mLabel;
    for (const auto& e : turned)
      b[{e.mOperand, e.mFace}] = e.mLabel;
    EXPECT_EQ(a, b);
  }
}

// Test where the points of two cubes meeting at a corner region lie: every
// crossing of an edge through a face, kinds (edge, face) or (face, edge),
// removable exactly when the edge is one the triangulation added, and each
// point ends two segments of the closed curves.
TEST(MeshBoolean, CornerCubesMeetEdgesThroughFaces) {
  const Mesh p = boxMesh({0, 0, 0}, {2, 2, 2});
  const Mesh q = boxMesh({1.1, 1.2, 1.3}, {3.1, 3.2, 3.3});
  MeshBoolean engine(p, q);
  engine.buildBoolMeshes();
  ASSERT_TRUE(engine.findIntersections(false));
  ASSERT_FALSE(engine.points().empty());
  for (const auto& point : engine.points()) {
    const bool edgeOnP = point.mKind[0] == util::kBooleanEdge && point.mKind[1] == util::kBooleanFace;
    const bool edgeOnQ = point.mKind[0] == util::kBooleanFace && point.mKind[1] == util::kBooleanEdge;
    ASSERT_TRUE(edgeOnP || edgeOnQ);
    const uint32_t op = edgeOnP ? 0 : 1;
    EXPECT_EQ(point.mRemovable, !engine.boolMesh(op)->mEdges[point.mElement[op]].mSource);
    EXPECT_EQ(point.mSegments.size(), 2u);
  }
}

// Test the kind of a point where one triangle's edge meets another: an end
// in the plane inside the triangle, an edge through a side, an edge through
// a corner.
TEST(MeshBoolean, EdgeTrianglePointKinds) {
  const Mesh base = vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0, 1, 2}});
  struct Row {
    const char* mName;
    std::vector<Vector3<double>> mTriangle;
    uint32_t mKind0, mKind1;
  };
  const std::vector<Row> rows{
      {"end inside the triangle", {{1, 1, 0}, {3, 1, 2}, {1, 3, 2}}, util::kBooleanFace, util::kBooleanVertex},
      {"through a side", {{2, 0, -1}, {2, 0, 1}, {2, -3, 0}}, util::kBooleanEdge, util::kBooleanEdge},
      {"through a corner", {{0, 0, -1}, {0, 0, 1}, {0, -3, 0}}, util::kBooleanVertex, util::kBooleanEdge}};
  for (const Row& row : rows) {
    const Mesh other = vrdtest::meshOf(row.mTriangle, {{0, 1, 2}});
    MeshBoolean engine(base, other);
    engine.buildBoolMeshes();
    ASSERT_TRUE(engine.findIntersections(false));
    ASSERT_EQ(engine.points().size(), 1u) << row.mName;
    EXPECT_EQ(engine.points()[0].mKind[0], row.mKind0) << row.mName;
    EXPECT_EQ(engine.points()[0].mKind[1], row.mKind1) << row.mName;
    EXPECT_TRUE(engine.segments().empty()) << row.mName;
  }
}

// Test that coplanar squares overlapping by half clip only source edges: no
// point away from the two sides that bound the overlap (a diagonal of
// either square's triangulation would give one).
TEST(MeshBoolean, CoplanarOverlapClipsSourceEdgesOnly) {
  const Mesh p = vrdtest::polygonMesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  const Mesh q = vrdtest::polygonMesh({{1, 0, 0}, {3, 0, 0}, {3, 2, 0}, {1, 2, 0}});
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  ASSERT_FALSE(engine.segments().empty());
  for (const auto& point : engine.points())
    EXPECT_TRUE(point.mPosition.x == 1e6 || point.mPosition.x == 2e6) << point.mPosition.x;
}

// Test the tags: a coplanar face takes its partner's tag set, curve edges
// take the given edge tag.
TEST(MeshBoolean, TagsReachTheResult) {
  Mesh p = boxMesh({0, 0, 0}, {1, 1, 1});
  Mesh q = boxMesh({0.5, 0.5, 0}, {1.5, 1.5, 1});
  const util::Tag tagP{1, 10}, tagQ{1, 20}, curve{0, 99};
  p.mFaces[1].mTagSet = p.mTagSets.findOrAdd({tagP});
  q.mTagSets.findOrAdd({{1, 30}});
  q.mFaces[1].mTagSet = q.mTagSets.findOrAdd({tagQ});
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  const auto result = engine.createResult(0, &curve);
  bool merged = false, curveTagged = false;
  for (const auto& face : result->mFaces) {
    if (face.mTagSet != util::kNoIndex) {
      const util::TagSet& set = result->mTagSets[face.mTagSet];
      merged = merged || set == util::TagSet{tagP, tagQ};
    }
    if (face.hasIndexLayer10())
      for (uint32_t k = 0; k < face.getCornerCount(); ++k) {
        const uint32_t value = face.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, k);
        if (value != util::kNoIndex) {
          EXPECT_EQ(result->mTagSets[value], util::TagSet{curve});
          curveTagged = true;
        }
      }
  }
  EXPECT_TRUE(merged);
  EXPECT_TRUE(curveTagged);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(*result));
}

constexpr const char* kShapelyAreas = R"(
import sys
from shapely.geometry import Polygon
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    a = Polygon(list(zip(v[0:8:2], v[1:8:2])))
    b = Polygon(list(zip(v[8:16:2], v[9:16:2])))
    print(repr(a.union(b).area), repr(a.intersection(b).area), repr(a.difference(b).area))
)";

// Test the flat mode on random quadrilaterals in one plane (corners on a
// grid of 1/8): union, intersection and difference areas equal shapely's.
TEST(MeshBoolean, FlatOperandsAgreeWithShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 rng(20261228);
  std::uniform_int_distribution<int> coordinate(0, 24);
  std::vector<std::pair<Mesh, Mesh>> pairs;
  std::string input;
  while (pairs.size() < 60) {
    std::array<std::vector<Vector3<double>>, 2> quads;
    bool convex = true;
    for (auto& quad : quads) {
      // A convex quadrilateral: corners around a centre at four angles.
      const double cx = coordinate(rng) / 8.0, cy = coordinate(rng) / 8.0;
      for (int k = 0; k < 4; ++k) {
        const double angle = (k + (coordinate(rng) % 5) / 10.0) * M_PI / 2;
        const double r = 0.5 + (coordinate(rng) % 8) / 8.0;
        quad.emplace_back(std::round((cx + r * std::cos(angle)) * 8) / 8,
                          std::round((cy + r * std::sin(angle)) * 8) / 8, 0.0);
      }
      for (int k = 0; k < 4; ++k) {
        const Vector3<double> e = quad[(k + 1) % 4] - quad[k], f = quad[(k + 2) % 4] - quad[(k + 1) % 4];
        convex = convex && e.x * f.y - e.y * f.x > 0;
      }
    }
    if (!convex)
      continue;
    for (const auto& quad : quads)
      for (const auto& p : quad)
        input += std::to_string(p.x) + " " + std::to_string(p.y) + " ";
    input += "\n";
    pairs.emplace_back(vrdtest::polygonMesh(quads[0]), vrdtest::polygonMesh(quads[1]));
  }
  std::istringstream answers(vrdtest::runPython(kShapelyAreas, input));
  for (size_t i = 0; i < pairs.size(); ++i) {
    double areas[3];
    answers >> areas[0] >> areas[1] >> areas[2];
    MeshBoolean engine(pairs[i].first, pairs[i].second);
    ASSERT_TRUE(engine.compute(false)) << "pair " << i;
    if (engine.disjoint()) {
      EXPECT_NEAR(areas[1], 0.0, 1e-12) << "pair " << i;
      continue;
    }
    const uint32_t codes[3] = {0, 2, 4};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(engine.createResult(codes[k], nullptr)->getArea(), areas[k], 1e-9)
          << "pair " << i << " code " << codes[k];
  }
}

// Test, as found by the comparison with shapely: the removable vertices must
// follow the vertex renumbering of the face merge. Here a removable point on
// P's edge came before a source vertex of Q in the numbering, and the stale
// bit took that corner (0.75, 2.125) out of the intersection.
TEST(MeshBoolean, RemovableVerticesFollowTheMerge) {
  const Mesh p = vrdtest::polygonMesh({{1.75, 1.875, 0}, {0.625, 2.625, 0}, {-0.375, 1.625, 0}, {0.75, 1, 0}});
  const Mesh q = vrdtest::polygonMesh({{2.25, 2.875, 0}, {1.5, 3.125, 0}, {0.75, 2.125, 0}, {1.875, 1.375, 0}});
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  const auto common = engine.createResult(2, nullptr);
  // shapely: Polygon(p).intersection(Polygon(q)).area
  EXPECT_NEAR(common->getArea(), 0.3169575825825825, 1e-9);
  ASSERT_EQ(common->mFaces.size(), 1u);
  EXPECT_EQ(common->mFaces[0].getCornerCount(), 4u);
}

// Test that a curve point that is a source vertex of Q but a new vertex of P
// takes Q's vertex: a tetrahedron standing with its last vertex on the top
// of a box; the result numbers P's vertices first, so Q's apex comes after
// Q's other three.
TEST(MeshBoolean, SourceVertexOfQWinsOverANewOneOfP) {
  const Mesh p = boxMesh({0, 0, 0}, {2, 2, 2});
  const Mesh q = vrdtest::meshOf({{0.5, 0.5, 3}, {1.5, 0.5, 3}, {1, 1.5, 3}, {1, 1, 2}},
                                 {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}});
  MeshBoolean engine(p, q);
  ASSERT_TRUE(engine.compute(false));
  ASSERT_EQ(engine.points().size(), 1u);
  EXPECT_EQ(engine.points()[0].mKind[1], util::kBooleanVertex);
  const auto both = engine.createResult(0, nullptr);
  uint32_t apex = util::kNoIndex;
  for (uint32_t v = 0; v < both->mVertexCoords.size(); ++v)
    if (both->mVertexCoords[v] == Vector3<double>(1, 1, 2))
      apex = v;
  EXPECT_EQ(apex, 11u);
  EXPECT_EQ(both->mVertexCoords.size(), 12u);
}

// Test the sweep against the plain loop over every later entry: the same
// pairs in the same order (the order decides point and segment numbers), on
// random boxes of two operands with many ties on the sort axis.
TEST(MeshBoolean, SweepVisitsThePlainPairsInOrder) {
  std::mt19937 rng(20261228);
  std::uniform_int_distribution<int> coordinate(0, 20), operand(0, 1);
  for (int round = 0; round < 20; ++round) {
    std::vector<MeshBoolean::SweepEntry> entries(200);
    for (uint32_t k = 0; k < entries.size(); ++k) {
      entries[k].mFace = k;
      entries[k].mOperand = static_cast<uint32_t>(operand(rng));
      for (int axis = 0; axis < 3; ++axis) {
        const int a = coordinate(rng), b = coordinate(rng);
        entries[k].mMin[axis] = std::min(a, b);
        entries[k].mMax[axis] = std::max(a, b);
      }
    }
    const int h = round % 3, g = (h + 1) % 3, f = (h + 2) % 3;
    const bool testF = round % 2 == 0;
    std::sort(entries.begin(), entries.end(), [&](const auto& x, const auto& y) { return x.mMin[h] < y.mMin[h]; });
    std::vector<std::pair<uint32_t, uint32_t>> plain, swept;
    for (uint32_t i = 0; i < entries.size(); ++i)
      for (uint32_t j = i + 1; j < entries.size() && entries[j].mMin[h] <= entries[i].mMax[h]; ++j) {
        const auto& a = entries[i];
        const auto& b = entries[j];
        if (a.mOperand == b.mOperand || b.mMax[g] < a.mMin[g] || a.mMax[g] < b.mMin[g])
          continue;
        if (testF && (b.mMax[f] < a.mMin[f] || a.mMax[f] < b.mMin[f]))
          continue;
        plain.emplace_back(i, j);
      }
    MeshBoolean::collectOverlappingPairs(entries, h, g, f, testF, swept);
    EXPECT_EQ(swept, plain) << "round " << round;
    EXPECT_FALSE(plain.empty());
  }
}

} // namespace
