//===- tests/util/triangulation/TriangulatorTest.cpp - Mesh mode ----------===//
#include "util/Triangulator.h"

#include "RawTessellation.h"
#include "TriangulationFixtures.h"
#include "support/MeshChecks.h"
#include "support/Thrown.h"
#include "util/FaceHoleMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using util::Triangulator;
using util::Vector2;
using util::Vector3;
using vrdtest::Points;

constexpr uint32_t kEdgeTags = util::FaceIndexLayers::kEdgeTagLayer;
constexpr uint32_t kVertexTags = util::FaceIndexLayers::kVertexTagLayer;

/// Gives face 0 of \p mesh a normal, uvs in sets 0 and 3, edge and vertex
/// tags and a face tag, all different per corner, so that every corner's
/// attributes name it.
void decorate(Mesh& mesh) {
  MeshFace& face = mesh.mFaces[0];
  const uint32_t n = face.getCornerCount();
  const uint32_t faceTags = mesh.mTagSets.addTag(kNoIndex, {7});
  face.mTagSet = faceTags;
  face.mIndexLayers.addLayer(0, n);
  face.mIndexLayers.addLayer(3, n);
  face.mIndexLayers.addLayer(kEdgeTags, n);
  face.mIndexLayers.addLayer(kVertexTags, n);
  for (uint32_t c = 0; c < n; ++c) {
    mesh.mVertexNormals.push_back(Vector3<double>(0.1 * c, 0, 1) * (1.0 / std::sqrt(1 + 0.01 * c * c)));
    face.mNormalIndices.push_back(c);
    mesh.mUVSets[0].emplace_back(c, 0.5);
    mesh.mUVSets[3].emplace_back(-1.0 * c, 2.0);
    face.mIndexLayers.at(0, c) = c;
    face.mIndexLayers.at(3, c) = n - 1 - c;
    face.mIndexLayers.at(kEdgeTags, c) = mesh.mTagSets.addTag(kNoIndex, {100 + c});
    face.mIndexLayers.at(kVertexTags, c) = c % 2 == 0 ? mesh.mTagSets.addTag(kNoIndex, {200 + c}) : kNoIndex;
  }
}

Points outline(std::initializer_list<std::pair<double, double>> xy) {
  Points points;
  for (const auto& p : xy)
    points.emplace_back(p.first, p.second, 0.0);
  return points;
}

Points circle(size_t n, double r, double cx = 0, double cy = 0) {
  Points points;
  for (size_t i = 0; i < n; ++i) {
    const double a = 2 * M_PI * double(i) / double(n);
    points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
  }
  return points;
}

// Test that every output corner of simple polygons carries exactly the
// attributes of the input corner it came from, that triangles take the
// record of their third corner, and that nothing is added or dropped.
TEST(Triangulator, CornersKeepTheirAttributes) {
  const std::vector<std::pair<const char*, Points>> cases = {
      {"quad", outline({{0, 0}, {2, 0}, {2, 1}, {0, 1}})},
      {"L", outline({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}})},
      {"comb",
       outline({{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}})},
      {"circle", circle(200, 5.0)},
  };
  Triangulator triangulator;
  for (const auto& [name, points] : cases) {
    SCOPED_TRACE(name);
    Mesh mesh = vrdtest::faceWithHoles(points, {});
    decorate(mesh);
    ASSERT_TRUE(vrdtest::checkMeshInvariants(mesh));
    IndexList origins{99};
    std::unique_ptr<Mesh> result = triangulator.triangulateMesh(mesh, &origins, false);
    ASSERT_TRUE(vrdtest::checkMeshInvariants(*result));
    const size_t n = points.size();
    ASSERT_EQ(result->mFaces.size(), n - 2);
    EXPECT_EQ(origins, IndexList(n - 2, 0));
    EXPECT_EQ(result->mVertexCoords, mesh.mVertexCoords);
    EXPECT_EQ(result->mVertexNormals, mesh.mVertexNormals);
    EXPECT_EQ(result->mUVSets, mesh.mUVSets);
    EXPECT_EQ(result->mTagSets, mesh.mTagSets);
    EXPECT_TRUE(result->mHoles.empty());
    EXPECT_NEAR(vrdtest::summedArea(*result), vrdtest::summedArea(mesh), 1e-9);
    const MeshFace& source = mesh.mFaces[0];
    for (const MeshFace& triangle : result->mFaces) {
      ASSERT_EQ(triangle.getCornerCount(), 3u);
      EXPECT_EQ(triangle.mTagSet, source.mTagSet);
      EXPECT_EQ(triangle.mNormalsPerEdge, 0);
      for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t corner = triangle.mVertexIndices[c]; // vertex i is corner i
        EXPECT_EQ(triangle.mNormalIndices[c], source.mNormalIndices[corner]);
        for (uint32_t k : {0u, 3u, kVertexTags})
          EXPECT_EQ(triangle.mIndexLayers.at(k, c), source.mIndexLayers.at(k, corner)) << "layer " << k;
        EXPECT_EQ(triangle.mIndexLayers.at(kEdgeTags, c), source.mIndexLayers.at(kEdgeTags, corner));
      }
    }
  }
}

// Test that every triangle of a face with a hole is the record that
// appending its three corners one by one builds (the third corner's normal,
// tag set and per-edge flag; per-corner normals only when all three have
// them), whether the corners carry attributes or only their vertex.
TEST(Triangulator, TrianglesEqualTheRecordsTheirCornersBuild) {
  const std::vector<std::pair<const char*, std::function<void(Mesh&)>>> cases = {
      {"bare", [](Mesh&) {}},
      {"face tags differ",
       [](Mesh& mesh) {
         mesh.mFaces[0].mTagSet = mesh.mTagSets.addTag(kNoIndex, {7});
         mesh.mFaces[1].mTagSet = mesh.mTagSets.addTag(kNoIndex, {8});
       }},
      {"hole with vertex normals",
       [](Mesh& mesh) {
         MeshFace& hole = mesh.mFaces[1];
         for (uint32_t c = 0; c < hole.getCornerCount(); ++c) {
           mesh.mVertexNormals.emplace_back(0, 0, -1);
           hole.mNormalIndices.push_back(c);
         }
       }},
      {"outer decorated", [](Mesh& mesh) { decorate(mesh); }},
  };
  Triangulator triangulator;
  for (const auto& [name, decorateMesh] : cases) {
    SCOPED_TRACE(name);
    Mesh mesh = vrdtest::faceWithHoles(vrdtest::square(0, 0, 4, 4), {vrdtest::square(1, 1, 3, 2)});
    decorateMesh(mesh);
    ASSERT_TRUE(vrdtest::checkMeshInvariants(mesh));
    // Every vertex is the corner of exactly one face here.
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> cornerOf;
    for (uint32_t f = 0; f < mesh.mFaces.size(); ++f)
      for (uint32_t c = 0; c < mesh.mFaces[f].getCornerCount(); ++c)
        cornerOf[mesh.mFaces[f].mVertexIndices[c]] = {f, c};
    std::unique_ptr<Mesh> result = triangulator.triangulateMesh(mesh, nullptr, false);
    ASSERT_TRUE(vrdtest::checkMeshInvariants(*result));
    ASSERT_EQ(result->mFaces.size(), 8u);
    ASSERT_EQ(result->mVertexCoords, mesh.mVertexCoords);
    for (const MeshFace& triangle : result->mFaces) {
      MeshFace expected;
      for (uint32_t v : triangle.mVertexIndices) {
        const auto [f, c] = cornerOf.at(v);
        expected.appendCornerFrom(mesh.mFaces[f], c, false);
      }
      if (!expected.mNormalIndices.empty() && expected.mNormalIndices.size() != 3)
        expected.mNormalIndices.clear();
      EXPECT_EQ(triangle.mVertexIndices, expected.mVertexIndices);
      EXPECT_EQ(triangle.mTagSet, expected.mTagSet);
      EXPECT_EQ(triangle.mNormalsPerEdge, expected.mNormalsPerEdge);
      // Unused normals and uvs may be dropped afterwards: compare values.
      ASSERT_EQ(triangle.mNormalIndices.size(), expected.mNormalIndices.size());
      for (size_t c = 0; c < triangle.mNormalIndices.size(); ++c)
        EXPECT_EQ(result->mVertexNormals[triangle.mNormalIndices[c]], mesh.mVertexNormals[expected.mNormalIndices[c]]);
      for (uint32_t k = 0; k < util::FaceIndexLayers::kLayerCount; ++k) {
        ASSERT_EQ(triangle.mIndexLayers.hasLayer(k), expected.mIndexLayers.hasLayer(k)) << "layer " << k;
        if (!triangle.mIndexLayers.hasLayer(k))
          continue;
        for (uint32_t c = 0; c < 3; ++c) {
          if (k < util::FaceIndexLayers::kUVLayerCount)
            EXPECT_EQ(result->mUVSets[k][triangle.mIndexLayers.at(k, c)],
                      mesh.mUVSets[k][expected.mIndexLayers.at(k, c)]);
          else
            EXPECT_EQ(triangle.mIndexLayers.at(k, c), expected.mIndexLayers.at(k, c)) << "layer " << k;
        }
      }
    }
  }
}

// Test the faces that are not tessellated: triangles are copied whole,
// faces of fewer than 3 corners and lines give nothing, and only faces with
// holes are tessellated by triangulateFacesWithHoles.
TEST(Triangulator, FacesThatAreCopiedOrDropped) {
  Triangulator triangulator;
  Mesh triangle = vrdtest::faceWithHoles(outline({{0, 0}, {1, 0}, {0, 1}}), {});
  decorate(triangle);
  IndexList origins;
  std::unique_ptr<Mesh> copied = triangulator.triangulateMesh(triangle, &origins, false);
  ASSERT_EQ(copied->mFaces.size(), 1u);
  EXPECT_EQ(vrdtest::renderCorners(*copied), vrdtest::renderCorners(triangle));
  EXPECT_EQ(origins, IndexList{0});

  Mesh pentagon = vrdtest::faceWithHoles(circle(5, 1.0), {});
  decorate(pentagon);
  std::unique_ptr<Mesh> kept = triangulator.triangulateFacesWithHoles(pentagon, &origins);
  EXPECT_EQ(vrdtest::renderCorners(*kept), vrdtest::renderCorners(pentagon));
  EXPECT_EQ(origins, IndexList{0});

  Mesh twoCorners("two", outline({{0, 0}, {1, 0}}), std::vector<MeshFace>{MeshFace(IndexList{0, 1})});
  EXPECT_TRUE(triangulator.triangulateMesh(twoCorners, &origins, false)->mFaces.empty());
  EXPECT_TRUE(origins.empty());
  Mesh lines("lines", outline({{0, 0}, {1, 0}, {1, 1}}), std::vector<MeshFace>{MeshFace(0, 1, {0, 1, 0})},
             std::vector<MeshFace>{}, util::Material(util::Shader::getDefaultShader()));
  std::unique_ptr<Mesh> fromLines = triangulator.triangulateMesh(lines, nullptr, false);
  EXPECT_TRUE(fromLines->mFaces.empty());
  EXPECT_TRUE(fromLines->mLines.empty());
}

// Test a square with a square hole: 8 triangles covering the ring and not
// the hole, no hole list and no hole face in the result.
TEST(Triangulator, SquareWithSquareHole) {
  Triangulator triangulator;
  const Mesh mesh = vrdtest::faceWithHoles(vrdtest::square(0, 0, 4, 4), {vrdtest::square(1, 1, 3, 3)});
  IndexList origins;
  std::unique_ptr<Mesh> result = triangulator.triangulateMesh(mesh, &origins, false);
  ASSERT_TRUE(vrdtest::checkMeshInvariants(*result));
  EXPECT_EQ(result->mFaces.size(), 8u);
  EXPECT_EQ(origins, IndexList(8, 0));
  EXPECT_TRUE(result->mHoles.empty());
  EXPECT_EQ(result->mVertexCoords.size(), 8u);
  EXPECT_NEAR(vrdtest::summedArea(*result), 12.0, 1e-12);
  for (const MeshFace& face : result->mFaces) {
    Vector3<double> centroid;
    for (uint32_t v : face.mVertexIndices)
      centroid += result->mVertexCoords[v] * (1.0 / 3.0);
    EXPECT_FALSE(centroid.x > 1 && centroid.x < 3 && centroid.y > 1 && centroid.y < 3);
    EXPECT_NEAR(face.mNormal.z, 1.0, 1e-12);
  }
  EXPECT_EQ(mesh.getCornerCountWithHoles(0), 8u);

  // Only the ring is tessellated when only faces with holes are; the
  // pentagon beside it stays whole.
  Mesh both = mesh;
  Mesh pentagon = vrdtest::faceWithHoles(circle(5, 1.0, 10, 0), {});
  both.append(pentagon, false, false);
  std::unique_ptr<Mesh> partly = triangulator.triangulateFacesWithHoles(both, &origins);
  ASSERT_TRUE(vrdtest::checkMeshInvariants(*partly));
  ASSERT_EQ(partly->mFaces.size(), 9u);
  EXPECT_EQ(origins, (IndexList{0, 0, 0, 0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(partly->mFaces[8].getCornerCount(), 5u);
  EXPECT_TRUE(partly->mHoles.empty());
  EXPECT_NEAR(vrdtest::summedArea(*partly), 12.0 + vrdtest::summedArea(pentagon), 1e-12);
}

// Test that the face-origin list drops the entries of the faces the
// clean-up removes: a sliver quad beside a ring gives two triangles below
// 1e-6 that go, and their origin entries with them.
TEST(Triangulator, FaceOriginsFollowTheCleanUp) {
  const Points coords = outline({{0, 0},
                                 {4, 0},
                                 {4, 4},
                                 {0, 4},
                                 {1, 1},
                                 {1, 3},
                                 {3, 3},
                                 {3, 1}, // ring
                                 {10, 0},
                                 {11, 0},
                                 {11, 1e-8},
                                 {10, 1e-8}, // sliver
                                 {20, 0},
                                 {21, 0},
                                 {21, 1},
                                 {20, 1}}); // square
  Mesh mesh("cleaned", coords,
            std::vector<MeshFace>{MeshFace(IndexList{0, 1, 2, 3}), MeshFace(IndexList{4, 5, 6, 7}),
                                  MeshFace(IndexList{8, 9, 10, 11}), MeshFace(IndexList{12, 13, 14, 15})},
            IndexList{0, 1, kNoIndex});
  mesh.updateFaceNormals();
  Triangulator triangulator;
  IndexList origins;
  std::unique_ptr<Mesh> result = triangulator.triangulateMesh(mesh, &origins, false);
  ASSERT_TRUE(vrdtest::checkMeshInvariants(*result));
  ASSERT_EQ(result->mFaces.size(), 10u);
  EXPECT_EQ(origins, (IndexList{0, 0, 0, 0, 0, 0, 0, 0, 3, 3}));
  EXPECT_NEAR(vrdtest::summedArea(*result), 13.0, 1e-12);
}

// Test that only tessellating faces with holes keeps one origin per face
// when its clean-up collapses short edges: a hole corner 6e-4 from the outer
// corner makes triangles that collapse away, and the square after the ring
// still names itself.
TEST(Triangulator, FaceOriginsFollowTheCleanUpOfFacesWithHoles) {
  const Points coords = outline({{0, 0},
                                 {4, 0},
                                 {4, 4},
                                 {0, 4},
                                 {0.0005, 0.0003},
                                 {1, 3},
                                 {3, 3},
                                 {3, 1}, // ring
                                 {10, 0},
                                 {11, 0},
                                 {11, 1},
                                 {10, 1}}); // square
  Mesh mesh("cleaned", coords,
            std::vector<MeshFace>{MeshFace(IndexList{0, 1, 2, 3}), MeshFace(IndexList{4, 5, 6, 7}),
                                  MeshFace(IndexList{8, 9, 10, 11})},
            IndexList{0, 1, kNoIndex});
  mesh.updateFaceNormals();
  Triangulator triangulator;
  IndexList origins;
  std::unique_ptr<Mesh> result = triangulator.triangulateFacesWithHoles(mesh, &origins);
  ASSERT_TRUE(vrdtest::checkMeshInvariants(*result));
  ASSERT_EQ(origins.size(), result->mFaces.size());
  for (size_t f = 0; f + 1 < origins.size(); ++f)
    EXPECT_EQ(origins[f], 0u);
  EXPECT_EQ(origins.back(), 2u);
  EXPECT_EQ(result->mFaces.back().getCornerCount(), 4u);
}

/// Runs the tessellator by hand on face 0 of \p mesh and its holes and
/// compares the triangulator's result with it: new vertices with the
/// weighted normals and uvs, tag set -1 on triangles whose third corner is
/// new, the same covered area.
void expectLikeRawTessellation(const Mesh& mesh) {
  std::vector<Points> contours;
  std::vector<std::pair<uint32_t, uint32_t>> corners; // (face, corner) per raw input id
  std::vector<uint32_t> faces{0};
  const util::FaceHoleMap holeMap(mesh.mHoles);
  if (const util::IndexList* holes = holeMap.getHoles(0))
    faces.insert(faces.end(), holes->begin(), holes->end());
  for (uint32_t f : faces) {
    contours.emplace_back();
    for (uint32_t c = 0; c < mesh.mFaces[f].getCornerCount(); ++c) {
      contours.back().push_back(mesh.mVertexCoords[mesh.mFaces[f].mVertexIndices[c]]);
      corners.emplace_back(f, c);
    }
  }
  const vrdtest::RawTessellation raw = vrdtest::rawTessellate(contours, mesh.mFaces[0].mNormal);
  ASSERT_FALSE(raw.mCombines.empty());

  // Neighbour values by raw id: input corners, then new vertices in order.
  std::vector<Vector3<double>> normals;
  std::vector<Vector2<double>> uvs;
  for (const auto& [f, c] : corners) {
    normals.push_back(mesh.mVertexNormals[mesh.mFaces[f].mNormalIndices[c]]);
    uvs.push_back(mesh.mUVSets[0][mesh.mFaces[f].mIndexLayers.at(0, c)]);
  }
  for (const vrdtest::RawCombine& combine : raw.mCombines) {
    Vector3<double> n;
    Vector2<double> uv;
    for (int k = 0; k < 4; ++k) {
      if (combine.mNeighbours[k] < 0)
        continue;
      n += normals[combine.mNeighbours[k]] * combine.mWeights[k];
      uv = uv + uvs[combine.mNeighbours[k]] * combine.mWeights[k];
    }
    n.normalize();
    normals.push_back(n);
    uvs.push_back(uv);
  }

  Triangulator triangulator;
  IndexList origins;
  std::unique_ptr<Mesh> result = triangulator.triangulateMesh(mesh, &origins, false);
  ASSERT_TRUE(vrdtest::checkMeshInvariants(*result));
  EXPECT_EQ(result->mVertexCoords.size(), mesh.mVertexCoords.size() + raw.mCombines.size());
  EXPECT_EQ(origins.size(), result->mFaces.size());
  std::map<uint32_t, size_t> newVertex; // result vertex -> raw id
  for (size_t i = 0; i < raw.mCombines.size(); ++i)
    for (uint32_t v = static_cast<uint32_t>(mesh.mVertexCoords.size()); v < result->mVertexCoords.size(); ++v)
      if (result->mVertexCoords[v] == raw.mCombines[i].mPosition)
        newVertex[v] = corners.size() + i;
  ASSERT_EQ(newVertex.size(), raw.mCombines.size());

  double tinyArea = 0.0;
  for (const auto& t : raw.mTriangles) {
    const double a = vrdtest::triangleArea(raw.mPositions[t[0]], raw.mPositions[t[1]], raw.mPositions[t[2]]);
    if (a < 1e-6)
      tinyArea += a;
  }
  EXPECT_NEAR(vrdtest::summedArea(*result), raw.area() - tinyArea, 1e-9);
  for (const MeshFace& triangle : result->mFaces) {
    for (uint32_t c = 0; c < 3; ++c) {
      const auto it = newVertex.find(triangle.mVertexIndices[c]);
      if (it == newVertex.end())
        continue;
      const Vector3<double>& n = result->mVertexNormals[triangle.mNormalIndices[c]];
      const Vector2<double>& uv = result->mUVSets[0][triangle.mIndexLayers.at(0, c)];
      EXPECT_NEAR((n - normals[it->second]).length(), 0.0, 1e-12);
      EXPECT_NEAR(uv.x, uvs[it->second].x, 1e-12);
      EXPECT_NEAR(uv.y, uvs[it->second].y, 1e-12);
    }
    const bool thirdIsNew = newVertex.count(triangle.mVertexIndices[2]) != 0;
    EXPECT_EQ(triangle.mTagSet, thirdIsNew ? kNoIndex : mesh.mFaces[0].mTagSet);
  }
}

/// Normals, uv set 0 and a face tag on every face of \p mesh.
void giveEveryFaceAttributes(Mesh& mesh) {
  const uint32_t tag = mesh.mTagSets.addTag(kNoIndex, {5});
  for (MeshFace& face : mesh.mFaces) {
    face.mTagSet = tag;
    face.mIndexLayers.addLayer(0, face.getCornerCount());
    for (uint32_t c = 0; c < face.getCornerCount(); ++c) {
      const uint32_t v = face.mVertexIndices[c];
      mesh.mVertexNormals.push_back(Vector3<double>(0.3 * (v % 3), 0.2 * (v % 2), 1.0) *
                                    (1.0 / std::sqrt(1 + 0.09 * (v % 3) * (v % 3) + 0.04 * (v % 2))));
      face.mNormalIndices.push_back(static_cast<uint32_t>(mesh.mVertexNormals.size() - 1));
      mesh.mUVSets[0].emplace_back(0.25 * v, 1.0 - 0.125 * v);
      face.mIndexLayers.at(0, c) = static_cast<uint32_t>(mesh.mUVSets[0].size() - 1);
    }
  }
}

// Test self-crossing input against the tessellator run by hand: a bow tie,
// and a hole that crosses its outer contour.
TEST(Triangulator, CrossingContoursLikeTheRawTessellator) {
  {
    SCOPED_TRACE("bow tie");
    Mesh mesh = vrdtest::faceWithHoles(outline({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), {});
    mesh.mFaces[0].mNormal = {0, 0, 1}; // the corners' normal sum is zero for a bow tie
    giveEveryFaceAttributes(mesh);
    expectLikeRawTessellation(mesh);
  }
  {
    SCOPED_TRACE("hole crossing the outline");
    Mesh mesh = vrdtest::faceWithHoles(vrdtest::square(0, 0, 4, 4), {vrdtest::square(3, 1, 5, 3)});
    giveEveryFaceAttributes(mesh);
    expectLikeRawTessellation(mesh);
  }
}

/// The {p/q} star polygon: p corners on a circle, each joined to the q-th next.
Mesh starPolygon(uint32_t p, uint32_t q) {
  Points points;
  for (uint32_t i = 0; i < p; ++i) {
    const double a = 2 * M_PI * double((uint64_t(i) * q) % p) / double(p);
    points.emplace_back(std::cos(a), std::sin(a), 0.0);
  }
  Mesh mesh = vrdtest::faceWithHoles(points, {});
  mesh.mFaces[0].mNormal = {0, 0, 1};
  return mesh;
}

// Test that a polygon whose contours cross at more than 512 new vertices
// fails with the triangulator's error in both modes, and that the same
// triangulator then works again.
TEST(Triangulator, TooManyCrossingsFailAndTheTriangulatorRecovers) {
  Triangulator triangulator;
  const Mesh star = starPolygon(101, 50);
  IndexList origins;
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { triangulator.triangulateMesh(star, &origins, true); }),
            "Triangulator: not enough space for combined vertices!");
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>(
                [&] { triangulator.triangulateToTriangleMesh(star, std::make_unique<Points>(star.mVertexCoords), 0); }),
            "Triangulator: not enough space for combined vertices!");

  const Mesh ring = vrdtest::faceWithHoles(vrdtest::square(0, 0, 4, 4), {vrdtest::square(1, 1, 3, 3)});
  std::unique_ptr<Mesh> result = triangulator.triangulateMesh(ring, &origins, false);
  EXPECT_EQ(result->mFaces.size(), 8u);
  EXPECT_EQ(origins.size(), 8u);
  EXPECT_NEAR(vrdtest::summedArea(*result), 12.0, 1e-12);
  // A star with fewer crossings stays within the limit.
  const Mesh small = starPolygon(21, 10); // 21·(21-3)/2·... crossings well below 512
  EXPECT_NO_THROW(triangulator.triangulateMesh(small, nullptr, false));
}

/// Area of a planar outline in the xy plane (shoelace).
double outlineArea(const Points& points) {
  double twice = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Vector3<double>& a = points[i];
    const Vector3<double>& b = points[(i + 1) % points.size()];
    twice += a.x * b.y - a.y * b.x;
  }
  return std::fabs(twice) / 2;
}

// Test that valid faces through 600 repeated positions, far more merges
// than the room for crossing vertices, triangulate in both modes with the
// face's area: a 600-gon with every corner repeated in place, and a strip
// whose outline visits both ends of each of 300 bridges to square holes
// twice (as a convex split's bridges leave it).
TEST(Triangulator, RepeatedPositionsAreNoCrossings) {
  Points doubled;
  for (int i = 0; i < 600; ++i) {
    const double a = 2 * M_PI * i / 600;
    doubled.emplace_back(10 * std::cos(a), 10 * std::sin(a), 0.0);
    doubled.push_back(doubled.back());
  }
  Points bridged = {{0, 0, 0}};
  for (int k = 0; k < 300; ++k) {
    const double x = 2.0 * k + 1;
    bridged.insert(bridged.end(), {{x, 0, 0},
                                   {x, 1, 0},
                                   {x + 0.25, 1, 0},
                                   {x + 0.25, 1.5, 0},
                                   {x - 0.25, 1.5, 0},
                                   {x - 0.25, 1, 0},
                                   {x, 1, 0},
                                   {x, 0, 0}});
  }
  bridged.insert(bridged.end(), {{600, 0, 0}, {600, 3, 0}, {0, 3, 0}});
  const struct {
    const char* name;
    Points outline;
    double area;
  } cases[] = {
      {"600-gon, every corner twice", doubled, outlineArea(doubled)},
      {"strip with 300 bridged holes", bridged, 600 * 3 - 300 * 0.5 * 0.5},
  };
  Triangulator triangulator;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh mesh = vrdtest::faceWithHoles(c.outline, {});
    std::unique_ptr<Mesh> meshMode;
    ASSERT_NO_THROW(meshMode = triangulator.triangulateMesh(mesh, nullptr, false));
    EXPECT_NEAR(vrdtest::summedArea(*meshMode), c.area, 1e-9 * c.area);
    std::unique_ptr<util::TriangleMesh> indexMode;
    ASSERT_NO_THROW(indexMode =
                        triangulator.triangulateToTriangleMesh(mesh, std::make_unique<Points>(mesh.mVertexCoords), 0));
    double area = 0.0;
    const Points& p = *indexMode->mPositions;
    const IndexList& t = *indexMode->mIndices;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      area += vrdtest::triangleArea(p[t[i]], p[t[i + 1]], p[t[i + 2]]);
    EXPECT_NEAR(area, c.area, 1e-9 * c.area);
  }
}

// Test hole lists that break the mesh's invariants: a hole naming no face
// fails with the kernel's error, a last group without terminator still
// counts.
TEST(Triangulator, BrokenHoleLists) {
  Triangulator triangulator;
  Mesh beyond = vrdtest::faceWithHoles(vrdtest::square(0, 0, 4, 4), {vrdtest::square(1, 1, 3, 3)});
  beyond.mHoles = {0, 1, 7, kNoIndex};
  const char* illegal = "illegal hole index.";
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { triangulator.triangulateMesh(beyond, nullptr, false); }),
            illegal);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] {
              triangulator.triangulateToTriangleMesh(beyond, std::make_unique<Points>(beyond.mVertexCoords), 0);
            }),
            illegal);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { beyond.getCornerCountWithHoles(0); }), illegal);

  Mesh open = vrdtest::faceWithHoles(vrdtest::square(0, 0, 4, 4), {vrdtest::square(1, 1, 3, 3)});
  open.mHoles = {0, 1};
  EXPECT_EQ(open.getCornerCountWithHoles(0), 8u);
  std::unique_ptr<Mesh> result = triangulator.triangulateMesh(open, nullptr, false);
  EXPECT_EQ(result->mFaces.size(), 8u);
  EXPECT_NEAR(vrdtest::summedArea(*result), 12.0, 1e-12);
}

// Test that material runs follow the triangles with a face-origin list, and
// that a single remaining run becomes the mesh material.
TEST(Triangulator, MaterialRunsFollowTheFaces) {
  const util::Material a = vrdtest::tintedMaterial(1.0);
  const util::Material b = vrdtest::tintedMaterial(2.0);
  const util::Material alsoA = vrdtest::tintedMaterial(1.0);
  Mesh mesh("quads", outline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}),
            std::vector<MeshFace>{MeshFace(IndexList{0, 1, 5, 4}), MeshFace(IndexList{1, 2, 6, 5}),
                                  MeshFace(IndexList{2, 3, 7, 6})});
  mesh.updateFaceNormals();
  mesh.setMaterials({a, b}, {0, 2});
  Triangulator triangulator;
  IndexList origins;
  std::unique_ptr<Mesh> result = triangulator.triangulateMesh(mesh, &origins, true);
  EXPECT_EQ(origins, (IndexList{0, 0, 1, 1, 2, 2}));
  ASSERT_EQ(result->mMaterials.size(), 2u);
  EXPECT_EQ(result->mMaterialStarts, (IndexList{0, 4}));
  EXPECT_EQ(vrdtest::materialIdentity(result->mMaterials[0]), vrdtest::materialIdentity(a));
  EXPECT_EQ(vrdtest::materialIdentity(result->mMaterials[1]), vrdtest::materialIdentity(b));
  EXPECT_TRUE(vrdtest::checkMeshInvariants(*result));

  EXPECT_TRUE(triangulator.triangulateMesh(mesh, &origins, false)->mMaterials.empty());
  EXPECT_TRUE(triangulator.triangulateMesh(mesh, nullptr, true)->mMaterials.empty());

  mesh.setMaterials({a, alsoA}, {0, 1});
  result = triangulator.triangulateMesh(mesh, &origins, true);
  EXPECT_TRUE(result->mMaterials.empty());
  EXPECT_EQ(vrdtest::materialIdentity(result->mMaterial), vrdtest::materialIdentity(a));
}

// Test coordinates the tessellator cannot use: it reports too large ones and
// goes on; a polygon with NaN is left out; nothing crashes or hangs.
TEST(Triangulator, NonFiniteAndHugeCoordinates) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<const char*, double>> cases = {
      {"inf", inf}, {"-inf", -inf}, {"1e200", 1e200}, {"NaN", nan}};
  Triangulator triangulator;
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    Mesh mesh = vrdtest::faceWithHoles(outline({{0, 0}, {2, 0}, {2, 2}, {1, 3}, {0, 2}}), {});
    mesh.mVertexCoords[3].y = value;
    mesh.mFaces[0].mNormal = {0, 0, 1};
    vrdtest::StandardErrorCapture capture;
    std::unique_ptr<Mesh> result;
    EXPECT_NO_THROW(result = triangulator.triangulateMesh(mesh, nullptr, false));
    EXPECT_NO_THROW(triangulator.triangulateToTriangleMesh(mesh, std::make_unique<Points>(mesh.mVertexCoords), 0));
    ASSERT_FALSE(capture.lines().empty());
    if (std::isnan(value)) {
      // The tessellator would crash on it: the polygon is left out.
      EXPECT_EQ(capture.lines()[0], "Tessellation Error: a coordinate is not a number");
      EXPECT_TRUE(result->mFaces.empty());
    } else {
      EXPECT_EQ(capture.lines()[0], "Tessellation Error: a coordinate is too large");
    }
  }
}

} // namespace
