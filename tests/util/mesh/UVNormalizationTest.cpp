//===- tests/util/mesh/UVNormalizationTest.cpp - uv sets to the unit square ===//
#include "util/Mesh.h"

#include "support/MeshChecks.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using UV = util::Vector2<double>;
using V = util::Vector3<double>;

// Faces over 8 vertices whose corners name the given uv entries of set 0
// (empty list: no layer).
Mesh withUVs(const std::vector<UV>& uvs, const std::vector<IndexList>& faceUVs) {
  Mesh mesh("uv", std::vector<V>(8), std::vector<MeshFace>());
  mesh.mUVSets[0] = uvs;
  for (const IndexList& corners : faceUVs) {
    MeshFace face(IndexList{0, 1, 2});
    face.mVertexIndices.resize(std::max<size_t>(corners.size(), 3));
    if (!corners.empty())
      face.mIndexLayers.setLayer(0, corners.data(), static_cast<uint32_t>(corners.size()));
    mesh.mFaces.push_back(face);
  }
  return mesh;
}

std::vector<UV> cornerUVs(const Mesh& mesh, uint32_t f) {
  std::vector<UV> out;
  const MeshFace& face = mesh.mFaces[f];
  for (uint32_t c = 0; face.mIndexLayers.hasLayer(0) && c < face.mIndexLayers.mCount; ++c)
    out.push_back(mesh.mUVSets[0][face.mIndexLayers.at(0, c)]);
  return out;
}

// Test the collective form: the two scalings, the one-axis types, the
// degenerate ranges with and without a warnings string, and other types.
TEST(UVNormalization, Collective) {
  const std::vector<UV> three{{2, 1}, {4, 1}, {3, 5}};
  struct Row {
    int32_t type;
    std::vector<UV> expected;
  } rows[] = {
      {0, {{0, 0}, {1, 0}, {0.5, 1}}},
      {1, {{0, 0}, {0.5, 0}, {0.25, 1}}},
      {2, {{0, 1}, {1, 1}, {0.5, 5}}},
      {3, {{2, 0}, {4, 0}, {3, 1}}},
  };
  for (const Row& row : rows) {
    Mesh mesh = withUVs(three, {{0, 1, 2}});
    std::wstring warnings;
    EXPECT_TRUE(mesh.normalizeUVs(0, row.type, true, &warnings)) << row.type;
    EXPECT_EQ(mesh.mUVSets[0], row.expected) << row.type;
    EXPECT_TRUE(warnings.empty());
  }
  struct Failing {
    std::vector<UV> uvs;
    int32_t type;
    const wchar_t* message;
  } failing[] = {
      {{{3, 1}, {3, 2}, {3, 7}}, 2, L"Cannot normalize UVs, delta u is too small: 0.000000"},
      {{{3, 1}, {3, 1}, {3, 1}}, 0, L"Cannot normalize UVs, delta u is too small: 0.000000"},
      {{{1, 4}, {2, 4}, {7, 4}}, 1, L"Cannot normalize UVs, delta v is too small: 0.000000"},
      {{{1, 4}, {2, 4}, {7, 4}}, 3, L"Cannot normalize UVs, delta v is too small: 0.000000"},
      {{{1, 4}, {2, 5}, {7, 6}}, 7, L""},
  };
  for (const Failing& row : failing) {
    Mesh mesh = withUVs(row.uvs, {{0, 1, 2}});
    std::wstring warnings = L"before.";
    EXPECT_FALSE(mesh.normalizeUVs(0, row.type, true, &warnings)) << row.type;
    EXPECT_EQ(warnings, std::wstring(L"before.") + row.message) << row.type;
    EXPECT_EQ(mesh.mUVSets[0], row.uvs) << row.type;
  }
  { // no warnings string: false, the unused entry already dropped
    Mesh mesh = withUVs({{3, 1}, {9, 9}, {3, 2}, {3, 7}}, {{0, 2, 3}});
    EXPECT_FALSE(mesh.normalizeUVs(0, 0, true, nullptr));
    EXPECT_EQ(mesh.mUVSets[0], (std::vector<UV>{{3, 1}, {3, 2}, {3, 7}}));
  }
  { // empty set
    Mesh mesh = withUVs({}, {{}});
    EXPECT_TRUE(mesh.normalizeUVs(0, 0, true, nullptr));
    EXPECT_TRUE(mesh.mUVSets[0].empty());
  }
}

// Test that the message's number is written the same under a grouping
// global locale and under German.
TEST(UVNormalization, MessageNumberIgnoresTheLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  for (const std::locale& locale : {vrdtest::makeGroupingLocale(), *german}) {
    vrdtest::ScopedGlobalLocale scoped(locale);
    Mesh mesh = withUVs({{1e-27, 1}, {0, 2}}, {{0, 1, 0}});
    std::wstring warnings;
    EXPECT_FALSE(mesh.normalizeUVs(0, 2, true, &warnings));
    EXPECT_EQ(warnings, L"Cannot normalize UVs, delta u is too small: 0.000000");
  }
}

// Test the per-face form: shared entries split, holes follow their outer
// face with its box, degenerate faces keep their coordinates, other types
// change nothing, no faces empty the set.
TEST(UVNormalization, PerFace) {
  { // two faces sharing the entries of an edge
    Mesh mesh = withUVs({{0, 0}, {2, 0}, {2, 2}, {4, 2}}, {{0, 1, 2}, {1, 3, 2}});
    EXPECT_TRUE(mesh.normalizeUVs(0, 0, false, nullptr));
    EXPECT_EQ(mesh.mUVSets[0].size(), 6u);
    EXPECT_EQ(cornerUVs(mesh, 0), (std::vector<UV>{{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_EQ(cornerUVs(mesh, 1), (std::vector<UV>{{0, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(mesh.mFaces[1].mIndexLayers.at(0, 0), 3u);
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
  }
  { // a face with a hole listed before it: the hole's entries follow the
    // face's, scaled by the box of both
    Mesh mesh = withUVs({{1, 1}, {2, 1}, {2, 2}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 1, 2}, {3, 4, 5, 6}});
    mesh.mHoles = {1, 0, kNoIndex};
    EXPECT_TRUE(mesh.normalizeUVs(0, 1, false, nullptr));
    EXPECT_EQ(mesh.mFaces[1].mIndexLayers.at(0, 0), 0u);
    EXPECT_EQ(mesh.mFaces[0].mIndexLayers.at(0, 0), 4u);
    EXPECT_EQ(cornerUVs(mesh, 0), (std::vector<UV>{{0.25, 0.25}, {0.5, 0.25}, {0.5, 0.5}}));
    EXPECT_EQ(cornerUVs(mesh, 1), (std::vector<UV>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  }
  { // coinciding coordinates: copied unchanged; a face without the layer
    // is skipped
    Mesh mesh = withUVs({{5, 6}, {7, 7}}, {{0, 0, 0}, {}});
    EXPECT_TRUE(mesh.normalizeUVs(0, 0, false, nullptr));
    EXPECT_EQ(mesh.mUVSets[0], (std::vector<UV>{{5, 6}, {5, 6}, {5, 6}}));
    EXPECT_FALSE(mesh.mFaces[1].mIndexLayers.hasLayer(0));
  }
  { // type 7: nothing changes
    Mesh mesh = withUVs({{0, 0}, {2, 0}, {2, 2}}, {{0, 1, 2}, {2, 1, 0}});
    const Mesh before = mesh;
    EXPECT_FALSE(mesh.normalizeUVs(0, 7, false, nullptr));
    EXPECT_EQ(mesh.mUVSets[0], before.mUVSets[0]);
    EXPECT_EQ(mesh.mFaces[1].mIndexLayers.mValues, before.mFaces[1].mIndexLayers.mValues);
  }
  { // no faces
    Mesh mesh("none", {V()}, std::vector<MeshFace>());
    mesh.mUVSets[0] = {{1, 2}};
    EXPECT_TRUE(mesh.normalizeUVs(0, 0, false, nullptr));
    EXPECT_TRUE(mesh.mUVSets[0].empty());
  }
}

} // namespace
