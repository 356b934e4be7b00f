//===- tests/core/components/ComponentOraclesTest.cpp ---------------------===//
//
// Edge extraction against readers that know nothing of it: a numpy dihedral
// test for the concave edges, and closed models of assimp-testmodels.
//
//===----------------------------------------------------------------------===//
#include "core/components/ComponentExtraction.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/AssimpMeshes.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The models' materials are built on the built-in shader.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

using util::MeshFace;
using util::Vector3;
using EdgeSet = std::set<std::pair<uint32_t, uint32_t>>;

/// An L profile in the xy plane (legs along +x and +y) extruded along z by
/// 2: its inner corner edge runs along z and is the one concave edge.
util::Mesh lPrism() {
  // Corners run counterclockwise, so the side faces built from them look outward. Corner 3, at
  // (1,1), is the inner one; it becomes vertex 3 at z = 0 and vertex 9 at z = 2.
  const double profile[6][2] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
  std::vector<Vector3<double>> coords;
  for (const double z : {0.0, 2.0})
    for (const auto& p : profile)
      coords.emplace_back(p[0], p[1], z);
  // The cap at z = 2 keeps the profile's order and faces +z, while the one at z = 0 is listed
  // backwards to face -z. With both caps outward, neighbouring faces run along each shared edge in
  // opposite directions, which the sign of the dihedral test relies on.
  std::vector<MeshFace> faces{MeshFace({6, 7, 8, 9, 10, 11}), MeshFace({5, 4, 3, 2, 1, 0})};
  for (uint32_t i = 0; i < 6; ++i) {
    // The last side wraps round from corner 5 to corner 0.
    const uint32_t j = (i + 1) % 6;
    faces.push_back(MeshFace({i, j, j + 6, i + 6}));
  }
  util::Mesh mesh("L", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

std::vector<std::unique_ptr<ComponentSource>> sourceOf(const util::Mesh& mesh) {
  std::vector<std::unique_ptr<ComponentSource>> sources;
  sources.push_back(std::make_unique<ComponentSource>(std::make_unique<util::Mesh>(mesh), 0));
  return sources;
}

// Puts the lower index first, as the script does when it prints. An extracted line may run either
// way, and 9 to 3 has to equal 3 to 9 in a set.
std::pair<uint32_t, uint32_t> undirected(const MeshFace& line) {
  const uint32_t a = line.mVertexIndices[0], b = line.mVertexIndices[1];
  return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Reads "V F", V coordinates, then per face its corner count and corners;
// prints "lo hi" for every edge shared by two faces whose dihedral turns
// inward: (n1 x n2) . d < 0, d the edge as the first face runs along it.
const char* const kConcaveEdges = R"(
import sys, numpy as np
t = sys.stdin.read().split()
nv, nf = int(t[0]), int(t[1]); k = 2
P = np.array([float(x) for x in t[k:k + 3 * nv]]).reshape(nv, 3); k += 3 * nv
faces = []
for _ in range(nf):
    n = int(t[k]); faces.append([int(x) for x in t[k + 1:k + 1 + n]]); k += 1 + n
def normal(f):
    s = np.zeros(3)
    for i in range(len(f)):
        s += np.cross(P[f[i]], P[f[(i + 1) % len(f)]])
    return s / np.linalg.norm(s)
uses = {}
for fi, f in enumerate(faces):
    for i in range(len(f)):
        a, b = f[i], f[(i + 1) % len(f)]
        uses.setdefault((min(a, b), max(a, b)), []).append((fi, a, b))
for key in sorted(uses):
    u = uses[key]
    if len(u) != 2:
        continue
    (f1, a, b), (f2, _, _) = u
    if np.dot(np.cross(normal(faces[f1]), normal(faces[f2])), P[b] - P[a]) < 0:
        print(key[0], key[1])
)";

TEST(ComponentOracles, ValleyEdgesAreTheConcaveEdges) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const util::Mesh mesh = lPrism();
  std::string input = std::to_string(mesh.mVertexCoords.size()) + " " + std::to_string(mesh.mFaces.size()) + "\n";
  for (const Vector3<double>& p : mesh.mVertexCoords)
    vrdtest::appendOracleNumbers(input, std::vector<double>{p.x, p.y, p.z});
  for (const MeshFace& face : mesh.mFaces) {
    input += "\n" + std::to_string(face.getCornerCount());
    for (const uint32_t v : face.mVertexIndices)
      input += " " + std::to_string(v);
  }
  const std::vector<double> numbers = vrdtest::parseOracleNumbers(vrdtest::runPython(kConcaveEdges, input));
  EdgeSet concave;
  // The output is a flat run of numbers taken two at a time; the bound i + 1 keeps a lone last
  // number from being read as half a pair.
  for (size_t i = 0; i + 1 < numbers.size(); i += 2)
    concave.emplace(uint32_t(numbers[i]), uint32_t(numbers[i + 1]));
  // The oracle is held to the known answer first. Otherwise an empty output could agree with an
  // extraction that found no valleys.
  ASSERT_EQ((EdgeSet{{3, 9}}), concave) << "the inner corner edge";

  auto sources = sourceOf(mesh);
  std::vector<std::unique_ptr<Component>> edges;
  // Only the roof argument is on; valleys are classed without the general classification.
  extractComponents(COMP_SELECTOR_EDGES, sources, edges, false, true);
  // Six edges round each cap and six along z make 18.
  ASSERT_EQ(18u, edges.size());
  EdgeSet valleys;
  for (const auto& edge : edges) {
    const auto& single = static_cast<const SingleComponent&>(*edge);
    if (edge->mFlags & COMPONENT_VALLEY)
      valleys.insert(undirected(single.getFace()));
    // Roof-classified lines run upward.
    const auto& p = sources[0]->mMesh->mVertexCoords;
    EXPECT_LE(p[single.getFace().mVertexIndices[0]].y, p[single.getFace().mVertexIndices[1]].y + 0.0008);
  }
  // Comparing whole sets catches a convex edge classed as a valley as well as a missed one.
  EXPECT_EQ(concave, valleys);
}

/// The mesh with coincident coordinates joined (exact positions), unused
/// ones kept.
util::Mesh welded(const util::Mesh& mesh) {
  // Keyed by the exact coordinates, so points that differ in the last bit stay apart. Faces that
  // carry their own copies of a corner only share an edge once their indices agree, and the
  // closedness test needs that.
  std::map<std::tuple<double, double, double>, uint32_t> index;
  std::vector<uint32_t> to(mesh.mVertexCoords.size());
  std::vector<Vector3<double>> coords;
  for (size_t v = 0; v < mesh.mVertexCoords.size(); ++v) {
    const Vector3<double>& p = mesh.mVertexCoords[v];
    // The next free index is offered, and emplace keeps the older entry if the position is known.
    // For points A, B, A the map yields 0, 1, 0 and coords holds two. The size has to be taken
    // before the push_back below.
    const auto inserted = index.emplace(std::make_tuple(p.x, p.y, p.z), uint32_t(coords.size()));
    if (inserted.second)
      coords.push_back(p);
    to[v] = inserted.first->second;
  }
  std::vector<MeshFace> faces;
  for (const MeshFace& face : mesh.mFaces) {
    util::IndexList corners;
    for (const uint32_t v : face.mVertexIndices)
      corners.push_back(to[v]);
    faces.emplace_back(corners);
  }
  // Only name, coordinates and faces are carried over; the normals are computed afresh from the
  // new corners.
  util::Mesh out(mesh.mName, coords, faces);
  out.updateFaceNormals();
  return out;
}

// On a closed surface each edge lies between two faces, so no border edge may appear. The expected
// number of edges is counted straight from the face corners, independently of the extraction.
TEST(ComponentOracles, ClosedModelsHaveOnlyInsideEdges) {
  struct Model {
    const char* path;
    bool genusZero;
  };
  int closedModels = 0;
  for (const Model& model : {Model{"OFF/Cube.off", true}, Model{"PLY/cube.ply", true}, Model{"OFF/Wuson.off", false},
                             Model{"PLY/Wuson.ply", false}}) {
    std::string path;
    VRD_REQUIRE_ASSIMP_MODEL(path, model.path);
    for (const std::unique_ptr<util::Mesh>& read : vrdtest::loadMeshesWithAssimp(path)) {
      const util::Mesh mesh = welded(*read);
      // A model may load as several meshes, and open ones are left out because the expectation
      // does not hold for them.
      if (!mesh.isClosedSurface())
        continue;
      ++closedModels;
      auto sources = sourceOf(mesh);
      std::vector<std::unique_ptr<Component>> edges;
      extractComponents(COMP_SELECTOR_EDGES, sources, edges, false, false);
      EdgeSet distinct;
      for (const MeshFace& face : mesh.mFaces)
        for (uint32_t k = 0; k < face.getCornerCount(); ++k) {
          const uint32_t a = face.mVertexIndices[k], b = face.mVertexIndices[(k + 1) % face.getCornerCount()];
          // Two faces run along a shared edge in opposite directions; ordering the indices makes
          // the set count it once.
          distinct.emplace(std::min(a, b), std::max(a, b));
        }
      EXPECT_EQ(distinct.size(), edges.size()) << model.path;
      for (const auto& edge : edges)
        EXPECT_EQ(uint32_t(COMPONENT_INSIDE), edge->mFlags) << model.path;
      if (model.genusZero) {
        // Euler's formula, V - E + F = 2, holds for surfaces without handles. A cube of triangles
        // gives 8 - 18 + 12. The casts to a signed type are needed because V - E is negative
        // there.
        const long long euler = static_cast<long long>(mesh.mVertexCoords.size()) -
                                static_cast<long long>(edges.size()) + static_cast<long long>(mesh.mFaces.size());
        EXPECT_EQ(2, euler) << model.path;
      }
    }
  }
  // Guards against a pass in which the closedness test skipped nearly every mesh.
  EXPECT_GE(closedModels, 2);
}

} // namespace
