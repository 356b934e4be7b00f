//===- tests/util/mesh/IndexUnificationTest.cpp - One index per corner ----===//
#include "util/Mesh.h"

#include "support/MeshChecks.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using UV = util::Vector2<double>;

MeshFace face(IndexList vertices, IndexList normals, IndexList uvs) {
  MeshFace record(vertices);
  record.mNormalIndices = normals;
  if (!uvs.empty())
    record.mIndexLayers.setLayer(0, uvs.data(), uint32_t(uvs.size()));
  return record;
}

// A mesh of four vertices, normals and uvs that tells every entry apart.
Mesh fourOfEach(const std::vector<MeshFace>& faces) {
  Mesh mesh("m", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, faces);
  mesh.mVertexNormals = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}};
  mesh.mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return mesh;
}

void expectUnified(const Mesh& mesh, const std::string& corners) {
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
  EXPECT_EQ(vrdtest::renderCorners(mesh), corners);
}

// Test the documented cases of the unification.
TEST(IndexUnification, Cases) {
  {
    // One new vertex per corner, numbered in corner order.
    Mesh mesh = fourOfEach({face({2, 0, 3, 1}, {1, 2, 3, 0}, {3, 2, 1, 0})});
    const std::string corners = vrdtest::renderCorners(mesh);
    mesh.unifyIndices(true, true);
    expectUnified(mesh, corners);
    EXPECT_EQ(mesh.mFaces[0].mVertexIndices, (IndexList{0, 1, 2, 3}));
    EXPECT_EQ(mesh.mFaces[0].mNormalIndices, (IndexList{0, 1, 2, 3}));
    EXPECT_EQ(mesh.mVertexCoords[0], V(1, 0, 1));
    EXPECT_EQ(mesh.mVertexNormals[0], V(0, 0, 1));
    EXPECT_EQ(mesh.mUVSets[0][0], UV(0, 1));
  }
  {
    // Two triangles over a shared edge: 4 vertices, 5 when one shared corner
    // has another uv.
    Mesh same = fourOfEach({face({0, 1, 2}, {0, 1, 2}, {0, 1, 2}), face({0, 2, 3}, {0, 2, 3}, {0, 2, 3})});
    Mesh other = fourOfEach({face({0, 1, 2}, {0, 1, 2}, {0, 1, 2}), face({0, 2, 3}, {0, 2, 3}, {0, 1, 3})});
    same.unifyIndices(true, true);
    other.unifyIndices(true, true);
    EXPECT_EQ(same.mVertexCoords.size(), 4u);
    EXPECT_EQ(other.mVertexCoords.size(), 5u);
    EXPECT_EQ(other.mUVSets[0].size(), 5u);
    EXPECT_EQ(other.mVertexNormals.size(), 5u);
  }
  {
    // A face without normal indices gets vertices whose normals are 0 and
    // keeps no normal indices.
    Mesh mesh = fourOfEach({face({0, 1, 2}, {}, {0, 1, 2}), face({0, 2, 3}, {3, 3, 3}, {})});
    const std::string corners = vrdtest::renderCorners(mesh);
    mesh.unifyIndices(true, true);
    expectUnified(mesh, corners);
    EXPECT_TRUE(mesh.mFaces[0].mNormalIndices.empty());
    EXPECT_EQ(mesh.mVertexNormals[0], V(0, 0, 0));
    EXPECT_EQ(mesh.mUVSets[0][3], UV(0, 0)); // face 1 has no uv layer
    EXPECT_EQ(mesh.mVertexCoords.size(), 6u);
  }
  {
    // Nothing to unify with: only the per-vertex layers go.
    Mesh mesh("m", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {face({2, 1, 0}, {}, {})});
    mesh.mVertexLayers = {IndexList{1, 2, 3}};
    const Mesh before = mesh;
    mesh.unifyIndices(true, false);
    EXPECT_TRUE(mesh.mVertexLayers.empty());
    EXPECT_EQ(mesh.mFaces[0].mVertexIndices, before.mFaces[0].mVertexIndices);
    EXPECT_EQ(mesh.mVertexCoords, before.mVertexCoords);
    mesh.mVertexLayers = {IndexList{1, 2, 3}};
    mesh.unifyIndicesAllSets();
    EXPECT_TRUE(mesh.mVertexLayers.empty());
    EXPECT_EQ(mesh.mVertexCoords, before.mVertexCoords);
  }
  {
    // Normal indices are read per corner even when flagged per edge.
    Mesh mesh = fourOfEach({face({0, 1, 2}, {0, 0, 1}, {})});
    mesh.mFaces[0].mNormalsPerEdge = 1;
    mesh.unifyIndices(true, false);
    EXPECT_EQ(mesh.mFaces[0].mNormalIndices, (IndexList{0, 1, 2}));
    EXPECT_EQ(mesh.mVertexNormals, (std::vector<V>{{0, 1, 0}, {0, 1, 0}, {0, 0, 1}}));
  }
  {
    // Lines and points are renumbered after the faces.
    Mesh mesh = fourOfEach({face({3, 2, 1}, {}, {})});
    mesh.mLines = {MeshFace(0, 3, V(0, 1, 0))};
    mesh.mPoints = {MeshFace(2, V(0, 1, 0))};
    mesh.mUVSets[0].clear();
    mesh.unifyIndices(true, false);
    EXPECT_EQ(mesh.mLines[0].mVertexIndices, (IndexList{3, 0}));
    EXPECT_EQ(mesh.mPoints[0].mVertexIndices, (IndexList{1}));
    EXPECT_EQ(mesh.mVertexCoords.size(), 4u);
  }
}

// Test that unifying all sets of a mesh with only uv set 0 is unifyIndices
// with normals and set 0.
TEST(IndexUnification, AllSetsWithSetZeroOnly) {
  Mesh a = fourOfEach({face({0, 1, 2}, {0, 1, 2}, {0, 1, 2}), face({0, 2, 3}, {1, 2, 3}, {0, 3, 3})});
  Mesh b = a;
  a.unifyIndicesAllSets();
  b.unifyIndices(true, true);
  EXPECT_EQ(vrdtest::renderCorners(a), vrdtest::renderCorners(b));
  EXPECT_EQ(a.mVertexCoords, b.mVertexCoords);
  EXPECT_EQ(a.mFaces[1].mVertexIndices, b.mFaces[1].mVertexIndices);
}

// A random mesh: faces, lines and points, optional normals, a random subset
// of the ten uv sets, records with and without normal indices and layers.
Mesh randomMesh(std::mt19937& rng) {
  auto pick = [&rng](uint32_t n) { return uint32_t(rng() % n); };
  const uint32_t vertexCount = 3 + pick(12);
  std::vector<V> coords;
  for (uint32_t i = 0; i < vertexCount; ++i)
    coords.emplace_back(pick(5), pick(5), pick(5));
  Mesh mesh("random", coords, std::vector<MeshFace>());
  const uint32_t normalCount = pick(2) == 0 ? 0 : 1 + pick(5);
  for (uint32_t i = 0; i < normalCount; ++i)
    mesh.mVertexNormals.emplace_back(pick(3), 1, pick(3));
  const uint32_t uvMask = pick(3) == 0 ? pick(2) : pick(1024);
  for (uint32_t k = 0; k < 10; ++k)
    if ((uvMask >> k) & 1)
      for (uint32_t i = 0, n = 1 + pick(4); i < n; ++i)
        mesh.mUVSets[k].emplace_back(k, pick(4));
  auto record = [&](uint32_t corners) {
    MeshFace r;
    for (uint32_t c = 0; c < corners; ++c)
      r.mVertexIndices.push_back(pick(vertexCount));
    if (normalCount > 0 && pick(4) != 0)
      for (uint32_t c = 0; c < corners; ++c)
        r.mNormalIndices.push_back(pick(normalCount));
    for (uint32_t k = 0; k < 10; ++k)
      if (((uvMask >> k) & 1) && pick(3) != 0) {
        r.mIndexLayers.addLayer(k, corners);
        for (uint32_t c = 0; c < corners; ++c)
          r.mIndexLayers.at(k, c) = pick(uint32_t(mesh.mUVSets[k].size()));
      }
    return r;
  };
  for (uint32_t f = 0, n = pick(6); f < n; ++f)
    mesh.mFaces.push_back(record(3 + pick(3)));
  for (uint32_t l = 0, n = pick(3); l < n; ++l)
    mesh.mLines.push_back(record(2));
  for (uint32_t p = 0, n = pick(3); p < n; ++p)
    mesh.mPoints.push_back(record(1));
  if (pick(3) == 0)
    mesh.mVertexLayers = {IndexList(vertexCount, 7)};
  return mesh;
}

// The raw corner tuples of a mesh for the oracle:
//   mesh <mode> <normal count> <size of uv set 0> ... <size of uv set 9>
//   c <vertex> <normal or -1> <uv of set 0 or -1> ... <uv of set 9 or -1>
//   end
std::string cornerText(const Mesh& mesh, const std::string& mode) {
  std::string out = "mesh " + mode + ' ' + std::to_string(mesh.mVertexNormals.size());
  for (const auto& set : mesh.mUVSets)
    out += ' ' + std::to_string(set.size());
  out += '\n';
  auto index = [](bool present, uint32_t value) { return present ? std::to_string(value) : std::string("-1"); };
  for (const std::vector<MeshFace>* list : {&mesh.mFaces, &mesh.mLines, &mesh.mPoints})
    for (const MeshFace& r : *list)
      for (uint32_t c = 0; c < r.getCornerCount(); ++c) {
        out += "c " + std::to_string(r.mVertexIndices[c]) + ' ' +
               index(!r.mNormalIndices.empty(), r.mNormalIndices.empty() ? 0 : r.mNormalIndices[c]);
        for (uint32_t k = 0; k < 10; ++k)
          out += ' ' + index(r.mIndexLayers.hasLayer(k), r.mIndexLayers.hasLayer(k) ? r.mIndexLayers.at(k, c) : 0);
        out += '\n';
      }
  return out + "end\n";
}

// Test both forms on random meshes against a Python model: the new vertex
// count is the number of distinct corner tuples, vertices are numbered in
// order of first appearance over faces, lines, then points, and what the
// corners show is unchanged.
TEST(IndexUnification, RandomMeshesAgainstOracle) {
  VRD_REQUIRE_PYTHON();
  const char* script = R"PY(
import sys
def streams(mode, normals, sizes):
    use_n = normals > 0 and mode in ('all', 'n', 'nu')
    sets = [k for k in range(10) if sizes[k] > 0]
    if mode == 'all':
        if not use_n and not sets:
            return None
        if not sets or sets[-1] < 1:
            sets = [0] if sizes[0] > 0 else []
        return use_n, sets
    use_u = mode in ('u', 'nu') and sizes[0] > 0
    if not use_n and not use_u:
        return None
    return use_n, [0] if use_u else []
lines = sys.stdin.read().split('\n')
i = 0
while i < len(lines):
    head = lines[i].split()
    i += 1
    if not head:
        continue
    mode, normals, sizes = head[1], int(head[2]), [int(x) for x in head[3:13]]
    corners = []
    while lines[i] != 'end':
        corners.append([int(x) for x in lines[i].split()[1:]])
        i += 1
    i += 1
    chosen = streams(mode, normals, sizes)
    if chosen is None:
        print('same')
        continue
    use_n, sets = chosen
    numbers = {}
    out = []
    for c in corners:
        key = (c[0],) + ((c[1],) if use_n else ()) + tuple(c[2 + k] for k in sets)
        out.append(numbers.setdefault(key, len(numbers)))
    print(' '.join(str(x) for x in [len(numbers)] + out))
)PY";
  std::mt19937 rng(11);
  const char* modes[] = {"all", "nu", "n", "u"};
  std::vector<Mesh> meshes;
  std::vector<std::string> meshModes;
  std::string input;
  for (int trial = 0; trial < 400; ++trial) {
    meshes.push_back(randomMesh(rng));
    meshModes.push_back(modes[trial % 4]);
    input += cornerText(meshes.back(), meshModes.back());
  }
  std::istringstream expected(vrdtest::runPython(script, input));
  for (size_t m = 0; m < meshes.size(); ++m) {
    SCOPED_TRACE("mesh " + std::to_string(m) + " mode " + meshModes[m]);
    Mesh mesh = meshes[m];
    ASSERT_TRUE(vrdtest::checkMeshInvariants(mesh));
    const std::string corners = vrdtest::renderCorners(mesh);
    const std::string& mode = meshModes[m];
    if (mode == "all")
      mesh.unifyIndicesAllSets();
    else
      mesh.unifyIndices(mode != "u", mode != "n");
    std::string line;
    std::getline(expected, line);
    EXPECT_TRUE(mesh.mVertexLayers.empty());
    EXPECT_EQ(vrdtest::renderCorners(mesh), corners);
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
    if (line == "same") {
      EXPECT_EQ(mesh.mVertexCoords, meshes[m].mVertexCoords);
      continue;
    }
    std::string got = std::to_string(mesh.mVertexCoords.size());
    for (const std::vector<MeshFace>* list : {&mesh.mFaces, &mesh.mLines, &mesh.mPoints})
      for (const MeshFace& r : *list)
        for (uint32_t v : r.mVertexIndices)
          got += ' ' + std::to_string(v);
    EXPECT_EQ(got, line);
  }
}

} // namespace
