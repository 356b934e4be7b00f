//===- tests/util/meshrepair/VertexWeldingTest.cpp - Welding vertices -----===//
#include "util/meshrepair/VertexWelding.h"
#include "util/Mesh.h"
#include "util/PointClustering.h"
#include "util/RuntimeErrorST.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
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
using Selection = boost::dynamic_bitset<uint32_t>;

uint64_t weld(Mesh& mesh, double tolerance, size_t firstNew = 0, bool keepEmpty = false, IndexList* removed = nullptr,
              Selection* selection = nullptr) {
  return mesh.mergeVertices(tolerance, firstNew, 0, keepEmpty, removed, false, selection);
}

// Test that the release helpers keep the table in step and empty a cluster of
// two completely.
TEST(VertexWelding, ReleasingMembersKeepsTheTable) {
  util::ClusterTable table(8, -1);
  IndexList three{1, 4, 6}, two{2, 5};
  for (uint32_t v : three)
    table[v] = 0;
  for (uint32_t v : two)
    table[v] = 1;
  util::removeFromCluster(4, three, table);
  EXPECT_EQ(three, (IndexList{1, 6}));
  EXPECT_EQ(table[4], -1);
  EXPECT_EQ(table[1], 0);
  util::removeFromCluster(3, three, table); // not a member: nothing
  EXPECT_EQ(three.size(), 2u);
  util::removeClusterMember(1, two, table);
  EXPECT_TRUE(two.empty());
  EXPECT_EQ(table[2], -1);
  EXPECT_EQ(table[5], -1);
  util::removeFromCluster(6, three, table);
  EXPECT_TRUE(three.empty());
  EXPECT_EQ(table[1], -1);
}

// Test the weld on small meshes: what is welded, what the faces become and
// the count answered.
TEST(VertexWelding, WeldsTable) {
  struct Case {
    const char* name;
    std::vector<V> coords;
    std::vector<IndexList> faces;
    double tolerance;
    uint64_t count;
    std::vector<IndexList> corners;
    size_t vertices;
  };
  const double e = 1e-9;
  const std::vector<Case> cases{
      {"two triangles on a shared edge",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, e, 0}, {1, 1, 0}, {0, 1 + e, 0}},
       {{0, 1, 2}, {3, 4, 5}},
       1e-8,
       2,
       {{0, 1, 2}, {1, 3, 2}},
       4},
      {"diagonal corners of a quad are released",
       {{0, 0, 0}, {1, -1, 0}, {0.05, 0, 0}, {1, 1, 0}},
       {{0, 1, 2, 3}},
       0.1,
       0,
       {{0, 1, 2, 3}},
       4},
      {"neighbour corners of a quad make a triangle",
       {{0, 0, 0}, {1, 0, 0}, {1, 0.05, 0}, {0, 1, 0}},
       {{0, 1, 2, 3}},
       0.1,
       1,
       {{0, 1, 2}},
       3},
      {"a tolerance of 0 joins equal points only",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-15}},
       {{0, 1, 2}, {3, 4, 5}},
       0,
       1,
       {{0, 1, 2}, {1, 3, 4}},
       5},
  };
  for (const Case& c : cases) {
    Mesh mesh = meshOf(c.coords, c.faces);
    EXPECT_EQ(weld(mesh, c.tolerance), c.count) << c.name;
    EXPECT_EQ(cornersOf(mesh), c.corners) << c.name;
    EXPECT_EQ(mesh.mVertexCoords.size(), c.vertices) << c.name;
    EXPECT_TRUE(checkMeshInvariants(mesh)) << c.name;
  }
}

// Test that a mesh without faces is left alone: no clean-up runs either.
TEST(VertexWelding, MeshWithoutFacesIsUnchanged) {
  Mesh mesh("lines");
  mesh.mVertexCoords = {{0, 0, 0}, {0, 0, 0}, {5, 5, 5}};
  mesh.mLines = {MeshFace(0, 1, V(0, 1, 0))};
  const std::string before = vrdtest::renderCorners(mesh);
  EXPECT_EQ(weld(mesh, 1), 0u);
  EXPECT_EQ(mesh.mVertexCoords.size(), 3u);
  EXPECT_EQ(vrdtest::renderCorners(mesh), before);
}

// Test the flip veto: above 0.15 a weld that would turn the triangle over is
// refused; at 0.13 the veto does not run and the triangle turns over.
TEST(VertexWelding, FlipVetoRunsAboveItsThreshold) {
  const std::vector<V> coords{{0.5, -0.02, 0}, {0.5, -2, 0}, {3, -2, 0}, {0, 0, 0}, {1, 0, 0}, {0.5, 0.1, 0}};
  for (const double tolerance : {0.2, 0.13}) {
    Mesh mesh = meshOf(coords, {{0, 1, 2}, {3, 4, 5}});
    ASSERT_GT(mesh.mFaces[1].mNormal.z, 0);
    const uint64_t count = weld(mesh, tolerance);
    if (tolerance > 0.15) {
      EXPECT_EQ(count, 0u);
      EXPECT_EQ(mesh.mVertexCoords.size(), 6u);
      EXPECT_GT(mesh.mFaces[1].mNormal.z, 0);
    } else {
      EXPECT_EQ(count, 1u);
      EXPECT_EQ(cornersOf(mesh)[1], (IndexList{3, 4, 0}));
      EXPECT_LT(mesh.mFaces[1].mNormal.z, 0);
    }
  }
}

// An outer square with a vertex in the middle of its lower edge, and a
// triangular hole whose first corner lies 1e-7 above that vertex.
Mesh squareWithHole() {
  return meshOf({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 1e-7, 0}, {4, 3, 0}, {6, 3, 0}},
                {{0, 1, 2, 3, 4}, {5, 6, 7}}, {0, 1, kNoIndex});
}

// Test both hole rules: a hole corner never welds to its outer face, and two
// holes of one outer face touching at a point keep their own vertices.
TEST(VertexWelding, HoleCornersStayApart) {
  for (const bool cleanupMode : {false, true}) {
    Mesh own = squareWithHole();
    EXPECT_EQ(own.mergeVertices(1e-6, 0, 0, false, nullptr, cleanupMode, nullptr), 0u) << cleanupMode;
    EXPECT_EQ(own.mVertexCoords.size(), 8u) << cleanupMode;
    EXPECT_EQ(own.mHoles, (IndexList{0, 1, kNoIndex})) << cleanupMode;

    // Two triangular holes touching at (5, 5).
    Mesh two = meshOf({{0, 0, 0},
                       {10, 0, 0},
                       {10, 10, 0},
                       {0, 10, 0},
                       {5, 5, 0},
                       {4, 8, 0},
                       {6, 8, 0},
                       {5, 5 + 1e-7, 0},
                       {6, 2, 0},
                       {4, 2, 0}},
                      {{0, 1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2, kNoIndex});
    EXPECT_EQ(two.mergeVertices(1e-6, 0, 0, false, nullptr, cleanupMode, nullptr), 0u) << cleanupMode;
    EXPECT_EQ(two.mVertexCoords.size(), 10u) << cleanupMode;
    EXPECT_EQ(cornersOf(two), (std::vector<IndexList>{{0, 1, 2, 3}, {4, 5, 6}, {7, 8, 9}})) << cleanupMode;
  }
}

// Test the simple rule's exchange: a new survivor welded with one hole corner
// ends where the hole corner was.
TEST(VertexWelding, SimpleHoleRuleMovesTheSurvivor) {
  // A face of its own whose vertex 4 lies 5e-7 from the hole corner 7.
  Mesh moved = meshOf({{0, 0, 0},
                       {10, 0, 0},
                       {10, 10, 0},
                       {0, 10, 0},
                       {3, 3 + 5e-7, 0},
                       {2, -20, 0},
                       {4, -20, 0},
                       {3, 3, 0},
                       {4, 5, 0},
                       {2, 5, 0}},
                      {{0, 1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 2, kNoIndex});
  EXPECT_EQ(weld(moved, 1e-6), 1u);
  EXPECT_EQ(moved.mVertexCoords[4], V(3, 3, 0));
  EXPECT_EQ(cornersOf(moved)[2], (IndexList{4, 7, 8}));
  EXPECT_TRUE(checkMeshInvariants(moved));
}

// Test the weld's final join in cleanupMode: two holes that come to share an
// edge become one hole.
TEST(VertexWelding, CleanupModeJoinsHolesSharingAnEdge) {
  // Square holes [4..7] and [8..11]; 8 and 11 lie on 7 and 6.
  Mesh mesh = meshOf({{0, 0, 0},
                      {10, 0, 0},
                      {10, 10, 0},
                      {0, 10, 0},
                      {1, 1, 0},
                      {1, 2, 0},
                      {2, 2, 0},
                      {2, 1, 0},
                      {2, 1 + 1e-9, 0},
                      {2, 2 - 1e-9, 0},
                      {3, 2, 0},
                      {3, 1, 0}},
                     {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}, {0, 1, 2, kNoIndex});
  EXPECT_EQ(mesh.mergeVertices(1e-8, 0, 0, false, nullptr, true, nullptr), 2u);
  ASSERT_EQ(mesh.mFaces.size(), 2u);
  EXPECT_EQ(mesh.mFaces[1].getCornerCount(), 6u);
  EXPECT_EQ(mesh.mHoles, (IndexList{0, 1, kNoIndex}));
  EXPECT_DOUBLE_EQ(mesh.getArea(), 98.0);
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

// Test the strategy choice through the one input the strategies treat
// differently: a point with a NaN coordinate, which only the octree search
// reports.
TEST(VertexWelding, StrategyThresholds) {
  struct Case {
    size_t vertices;
    size_t newVertices;
    bool octree;
  };
  const Case cases[] = {{99999, 5, false}, {100000, 5, true}, {999, 999, false}, {1000, 1000, true}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : cases) {
    std::vector<V> coords;
    coords.reserve(c.vertices);
    for (size_t i = 0; i < c.vertices; ++i)
      coords.emplace_back(double(i % 1000) * 3, double(i / 1000) * 3, 0);
    coords.back() = V(nan, 0, 0);
    Mesh mesh = meshOf(coords, {{0, 1, 2}});
    const std::string thrown = vrdtest::thrownText<util::RuntimeErrorST>(
        [&] { mesh.mergeVertices(1e-8, c.vertices - c.newVertices, 0, true, nullptr, false, nullptr); });
    if (c.octree) {
      EXPECT_EQ(thrown.rfind("Merge failed : Vertex (", 0), 0u) << thrown;
      EXPECT_NE(thrown.find(") not found in octree."), std::string::npos) << thrown;
      // Nothing changed before the error.
      EXPECT_EQ(mesh.mVertexCoords.size(), c.vertices);
      EXPECT_EQ(mesh.mVertexCoords[1], coords[1]);
      EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 2}}));
    } else {
      EXPECT_EQ(thrown, "nothing thrown") << c.vertices;
    }
  }
}

// Test that unselected vertices never weld and that the selection comes back
// with one bit per remaining vertex, the welded vertex selected.
TEST(VertexWelding, SelectionIsRenumbered) {
  // Pairs (1, 3) and (2, 5) coincide; vertex 5 is not selected.
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                     {{0, 1, 2}, {3, 4, 6}, {5, 3, 6}});
  Selection selection(7);
  selection.set();
  selection.reset(5);
  selection.reset(0);
  EXPECT_EQ(weld(mesh, 1e-8, 0, false, nullptr, &selection), 1u);
  EXPECT_EQ(mesh.mVertexCoords.size(), 6u);
  ASSERT_EQ(selection.size(), 6u);
  // 0 stays unselected, 1 (welded with 3) selected, 2, 3 (old 4) selected,
  // 4 (old 5) unselected, 5 (old 6) selected.
  EXPECT_EQ(selection, Selection(std::string("101110")));
  EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 2}, {1, 3, 5}, {4, 1, 5}}));
}

// Test keepEmptyFaces: a face welded down to two corners stays as an empty
// record with the unused vertices kept, or is removed and reported.
TEST(VertexWelding, KeepEmptyFaces) {
  const std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {1, 1e-9, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}};
  for (const bool keep : {true, false}) {
    Mesh mesh = meshOf(coords, {{0, 1, 2}, {3, 4, 5}});
    IndexList removed;
    EXPECT_EQ(weld(mesh, 1e-8, 0, keep, &removed), 1u);
    if (keep) {
      ASSERT_EQ(mesh.mFaces.size(), 2u);
      EXPECT_TRUE(mesh.mFaces[0].mVertexIndices.empty());
      EXPECT_EQ(mesh.mVertexCoords.size(), 5u);
      EXPECT_TRUE(removed.empty());
    } else {
      EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 2}}));
      EXPECT_EQ(mesh.mVertexCoords.size(), 3u);
      EXPECT_EQ(removed, IndexList{0});
    }
  }
}

// Test that firstNew keeps old vertices apart and welds new ones onto them.
TEST(VertexWelding, OldVerticesNeverWeldAmongThemselves) {
  // 0 and 1 coincide (old); 3 (new) lies on them.
  Mesh mesh =
      meshOf({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 2, 4}, {1, 5, 4}, {3, 2, 5}});
  EXPECT_EQ(weld(mesh, 1e-8, 3), 1u);
  EXPECT_EQ(mesh.mVertexCoords.size(), 5u);
  EXPECT_EQ(cornersOf(mesh)[2], (IndexList{0, 2, 4}));
}

// Test the bare point merge: points within 8e-4 join, faces are renumbered
// and lose repeated corners.
TEST(VertexWelding, MergeDuplicatePoints) {
  std::vector<V> points{{0, 0, 0}, {1, 0, 0}, {1, 8e-4, 0}, {0, 1, 0}, {0, 1.001, 0}};
  std::vector<MeshFace> faces{MeshFace(IndexList{0, 1, 2, 3}), MeshFace(IndexList{0, 1, 2, 4})};
  EXPECT_EQ(util::mergeDuplicatePoints(points, faces), 1u);
  EXPECT_EQ(points, (std::vector<V>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1.001, 0}}));
  EXPECT_EQ(faces[0].mVertexIndices, (IndexList{0, 1, 2}));
  EXPECT_EQ(faces[1].mVertexIndices, (IndexList{0, 1, 3}));
  std::vector<V> apart{{0, 0, 0}, {1, 0, 0}};
  std::vector<MeshFace> none;
  EXPECT_EQ(util::mergeDuplicatePoints(apart, none), 0u);
}

// A closed extruded L.
Mesh extrudedL() {
  const std::vector<std::pair<double, double>> outline{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}};
  std::vector<V> p;
  for (double z : {0.0, 1.5})
    for (const auto& xy : outline)
      p.emplace_back(xy.first, xy.second, z);
  std::vector<IndexList> f{{5, 4, 3, 2, 1, 0}, {6, 7, 8, 9, 10, 11}};
  for (uint32_t i = 0; i < 6; ++i)
    f.push_back({i, (i + 1) % 6, (i + 1) % 6 + 6, i + 6});
  return meshOf(p, f);
}

// One vertex per face corner, in face and corner order.
Mesh explode(const Mesh& mesh) {
  std::vector<V> coords;
  std::vector<IndexList> faces;
  for (const MeshFace& face : mesh.mFaces) {
    IndexList corners;
    for (uint32_t v : face.mVertexIndices) {
      corners.push_back(uint32_t(coords.size()));
      coords.push_back(mesh.mVertexCoords[v]);
    }
    faces.push_back(corners);
  }
  return meshOf(coords, faces);
}

// Test welding exploded closed meshes against numpy: the vertex count equals
// the number of distinct positions, the count answered is the drop, the mesh
// is closed again (by our test and by a Python edge count), and every corner
// shows what it showed before.
TEST(VertexWelding, ExplodedClosedMeshesWeldBackOracle) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  // Models of assimp-testmodels that are closed once equal positions are
  // one vertex, and whose faces never pass one position twice.
  const char* const files[] = {"/OBJ/box.obj",       "/OBJ/spider.obj",       "/OBJ/WusonOBJ.obj",
                               "/OBJ/regr01.obj",    "/OBJ/cube_usemtl.obj",  "/OBJ/cube_with_vertexcolors.obj",
                               "/OBJ/empty_mat.obj", "/OBJ/regr_3429812.obj", "/OFF/Cube.off",
                               "/OFF/Wuson.off"};
  std::string paths;
  for (const char* file : files)
    if (access((std::string(vrdtest::kAssimpModelDir) + file).c_str(), R_OK) == 0)
      paths += std::string(vrdtest::kAssimpModelDir) + file + '\n';
  if (paths.empty() && vrdtest::isCI())
    FAIL() << "the models of assimp-testmodels are missing";
  const char* const closedFilter = R"PY(
import numpy as np
def closed(vertices, faces):
    if not faces:
        return False
    _, inverse = np.unique(np.array(vertices, dtype=float).reshape(-1, 3), axis=0, return_inverse=True)
    inverse = inverse.reshape(-1)
    uses = {}
    for f in faces:
        g = [int(inverse[i]) for i in f]
        if len(g) < 3 or len(set(g)) != len(g):
            return False
        for k in range(len(g)):
            e = (min(g[k], g[(k + 1) % len(g)]), max(g[k], g[(k + 1) % len(g)]))
            uses[e] = uses.get(e, 0) + 1
    return all(n == 2 for n in uses.values())
models = []
for line in sys.stdin:
    path = line.strip()
    if path:
        reader = read_off if path.lower().endswith('.off') else read_obj
        models.append(reader(path))
for vertices, faces in models:
    if closed(vertices, faces):
        write_mesh(vertices, faces)
)PY";
  std::vector<Mesh> meshes{vrdtest::icosphereMesh(2), vrdtest::boxGridMesh(3), extrudedL()};
  if (!paths.empty()) {
    std::string program = std::string(vrdtest::kMeshTextPython) + vrdtest::kModelReaderPython;
    program = program.substr(0, program.find("for line in sys.stdin:")) + closedFilter;
    for (const vrdtest::MeshText& model : vrdtest::parseMeshText(vrdtest::runPython(program, paths)))
      meshes.push_back(meshOf(model.coords, [&] {
        std::vector<IndexList> faces;
        for (const MeshFace& face : model.faces)
          faces.push_back(face.mVertexIndices);
        return faces;
      }()));
    EXPECT_GE(meshes.size(), 8u) << "too few closed models";
  }
  std::string pairs;
  std::vector<uint64_t> counts;
  for (const Mesh& model : meshes) {
    Mesh exploded = explode(model);
    Mesh welded = exploded;
    counts.push_back(welded.mergeVertices(1e-8, 0, 0, false, nullptr, false, nullptr));
    EXPECT_TRUE(welded.isClosedSurface()) << "mesh " << counts.size() - 1;
    EXPECT_EQ(vrdtest::renderCorners(welded), vrdtest::renderCorners(exploded)) << "mesh " << counts.size() - 1;
    EXPECT_TRUE(checkMeshInvariants(welded));
    pairs += vrdtest::meshToText(exploded) + vrdtest::meshToText(welded);
  }
  const char* const oracle = R"PY(
import numpy as np
meshes = read_meshes(sys.stdin)
for exploded, welded in zip(meshes[0::2], meshes[1::2]):
    unique = len(np.unique(np.array(exploded['vertices'], dtype=float).reshape(-1, 3), axis=0))
    uses = {}
    for f in welded['faces']:
        for k in range(len(f)):
            e = (min(f[k], f[(k + 1) % len(f)]), max(f[k], f[(k + 1) % len(f)]))
            uses[e] = uses.get(e, 0) + 1
    print(len(exploded['vertices']), unique, len(welded['vertices']), sum(1 for n in uses.values() if n != 2))
)PY";
  std::istringstream out(vrdtest::runPython(std::string(vrdtest::kMeshTextPython) + oracle, pairs));
  for (size_t m = 0; m < meshes.size(); ++m) {
    size_t exploded = 0, unique = 0, welded = 0, open = 0;
    ASSERT_TRUE(out >> exploded >> unique >> welded >> open) << "mesh " << m;
    EXPECT_EQ(welded, unique) << "mesh " << m;
    EXPECT_EQ(counts[m], exploded - unique) << "mesh " << m;
    EXPECT_EQ(open, 0u) << "mesh " << m;
  }
}

} // namespace
