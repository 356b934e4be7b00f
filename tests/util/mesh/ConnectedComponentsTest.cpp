//===- tests/util/mesh/ConnectedComponentsTest.cpp - Pieces of a mesh -----===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"

#include "support/MeshChecks.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>

#include <deque>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using UV = util::Vector2<double>;
using Pieces = std::vector<std::unique_ptr<Mesh>>;

using vrdtest::tintedMaterial;

// Splits meshes into connected pieces and holds the result against hand-worked cases, a union-find
// in Python and a plain breadth-first split written out here. The random tests draw their input
// from one soup generator, which fills a single kind of record: faces, lines or points. Python is
// compared by the piece number each record ends up in, the breadth-first split by a text dump of
// the whole piece. The splitting helper also checks the mesh invariants of each piece, and an
// empty result means that the mesh was not divided.
MeshFace face(std::initializer_list<uint32_t> v) {
  return MeshFace(IndexList(v));
}

// A unit grid of n x n vertices at z = 0.
std::vector<V> grid(uint32_t n) {
  // Vertex j * n + i sits at (i, j), and the index lists in the tests rely on this: in grid(4),
  // vertex 10 is the point (2, 2).
  std::vector<V> coords;
  for (uint32_t j = 0; j < n; ++j)
    for (uint32_t i = 0; i < n; ++i)
      coords.emplace_back(i, j, 0);
  return coords;
}

// A mesh in one piece yields no pieces at all, not one copy, so callers test for empty() and never
// expect a size of 1.
Pieces split(const Mesh& mesh) {
  Pieces out;
  mesh.splitConnectedComponents(out);
  for (const auto& piece : out)
    EXPECT_TRUE(vrdtest::checkMeshInvariants(*piece));
  return out;
}

// Everything a piece holds, indices included.
std::string structure(const Mesh& mesh) {
  std::ostringstream out;
  out << mesh.mName << " v" << mesh.mVertexCoords.size() << " n" << mesh.mVertexNormals.size();
  for (const auto& set : mesh.mUVSets)
    out << " " << set.size();
  out << "\n";
  // All three lists are dumped under their own heading, so that a record which ended up in the
  // wrong list shows as a difference.
  const std::vector<MeshFace>* lists[] = {&mesh.mFaces, &mesh.mLines, &mesh.mPoints};
  for (const auto* list : lists) {
    out << "list\n";
    for (const MeshFace& f : *list) {
      for (uint32_t v : f.mVertexIndices)
        out << v << ",";
      out << " n";
      for (uint32_t v : f.mNormalIndices)
        out << v << ",";
      out << " l" << f.mIndexLayers.mMask << "/" << f.mIndexLayers.mCount << ":";
      for (uint32_t v : f.mIndexLayers.mValues)
        out << v << ",";
      out << " t" << f.mTagSet << "\n";
    }
  }
  out << "holes";
  // kNoIndex closes each hole group and is printed as -1 to stand apart from face numbers.
  for (uint32_t h : mesh.mHoles)
    out << " " << int64_t(h == kNoIndex ? -1 : int64_t(h));
  out << "\nmaterial " << vrdtest::materialIdentity(mesh.mMaterial) << " runs";
  for (size_t k = 0; k < mesh.mMaterials.size(); ++k)
    out << " " << vrdtest::materialIdentity(mesh.mMaterials[k]) << "@" << mesh.mMaterialStarts[k];
  out << "\ntags " << mesh.mTagSets.size() << "\n" << vrdtest::renderCorners(mesh);
  return out.str();
}

// Test the worked cases: separate quads, a fan of three faces on one edge,
// a face with its hole, polylines, points, materials.
TEST(ConnectedComponents, WorkedCases) {
  {
    // The first quad ends at (1, 1) and the second begins at (2, 2), so they share neither an edge
    // nor a vertex.
    Mesh two("two", grid(4), {face({0, 1, 5, 4}), face({10, 11, 15, 14})});
    const Pieces pieces = split(two);
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& p : pieces) {
      EXPECT_EQ(p->mFaces.size(), 1u);
      EXPECT_EQ(p->mVertexCoords.size(), 4u);
      EXPECT_EQ(p->mName, "two");
    }
    // The piece numbers its vertices from 0 again: the old vertex 10 is now vertex 0.
    EXPECT_EQ(pieces[1]->mVertexCoords[0], V(2, 2, 0));
  }
  {
    // Three faces on the edge 0-1: nothing joins across it.
    std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    Mesh fan("fan", coords, {face({0, 1, 2}), face({1, 0, 3}), face({0, 1, 4})});
    EXPECT_EQ(split(fan).size(), 3u);
    // Two of them join.
    Mesh pair("pair", coords, {face({0, 1, 2}), face({1, 0, 3})});
    // With two faces the edge 0-1 joins them; the whole mesh is then one piece and nothing is
    // returned.
    EXPECT_TRUE(split(pair).empty());
  }
  {
    // Face 1 lies inside face 0 without a common edge, so only the hole group {0, 1, kNoIndex}
    // ties the two together.
    Mesh holed("holed", grid(6), {face({0, 5, 35, 30}), face({8, 9, 15, 14}), face({4, 5, 11, 10})},
               IndexList{0, 1, kNoIndex});
    // Face 2 touches face 0 only at vertex 5: a piece of its own.
    const Pieces pieces = split(holed);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->mFaces.size(), 2u);
    EXPECT_EQ(pieces[0]->mHoles, (IndexList{0, 1, kNoIndex}));
    EXPECT_TRUE(pieces[1]->mHoles.empty());
  }
  {
    const V n(0, 0, 1);
    Mesh lines("lines", grid(4), std::vector<MeshFace>(), std::vector<MeshFace>(), tintedMaterial(1));
    lines.mLines = {MeshFace(0, 1, n), MeshFace(1, 2, n), MeshFace(8, 9, n)};
    EXPECT_EQ(split(lines).size(), 2u); // a polyline and a line
    lines.mLines = {MeshFace(0, 5, n), MeshFace(5, 10, n), MeshFace(5, 6, n)};
    EXPECT_EQ(split(lines).size(), 3u); // three lines at vertex 5
    Mesh points("points", grid(4), std::vector<MeshFace>(), std::vector<MeshFace>(), tintedMaterial(1));
    points.mPoints = {MeshFace(3, n), MeshFace(3, n), MeshFace(3, n), MeshFace(7, n)};
    points.mFaces = {face({0, 1, 5}), face({8, 9, 12})}; // ignored: points come first
    const Pieces pieces = split(points);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->mPoints.size(), 3u);
    EXPECT_TRUE(pieces[0]->mFaces.empty());
    // Three points on vertex 3 form one piece, and its coordinates shrink from the 16 of the grid
    // to the single one in use.
    EXPECT_EQ(pieces[0]->mVertexCoords, std::vector<V>{V(3, 0, 0)});
  }
  {
    const util::Material A = tintedMaterial(1), B = tintedMaterial(2);
    Mesh runs(
        "runs", grid(6),
        {face({0, 1, 7, 6}), face({1, 2, 8, 7}), face({2, 3, 9, 8}), face({24, 25, 31, 30}), face({28, 29, 35, 34})});
    // The starts 0, 2 and 3 give faces 0 and 1 material A, face 2 material B, and faces 3 and 4
    // material A again. The strip of faces 0 to 2 keeps two runs; each lone quad has just one
    // material, which goes to mMaterial and leaves the run list empty.
    runs.setMaterials({A, B, A}, IndexList{0, 2, 3});
    runs.mFaces[1].mTagSet = runs.mTagSets.findOrAdd(util::TagSet{util::Tag{0, 7}});
    const Pieces pieces = split(runs);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0]->mMaterials, (std::vector<util::Material>{A, B}));
    EXPECT_EQ(pieces[0]->mMaterialStarts, (IndexList{0, 2}));
    EXPECT_TRUE(pieces[1]->mMaterials.empty());
    EXPECT_EQ(pieces[1]->mMaterial, A);
    // Every piece keeps the whole tag table.
    EXPECT_EQ(pieces[2]->mTagSets, runs.mTagSets);
  }
  {
    Mesh one("one", grid(2), {face({0, 1, 3, 2})});
    EXPECT_TRUE(split(one).empty());
  }
}

// Test the vertex-record map: primitive records only, holes and filter
// skipped, a vertex named twice listed twice.
TEST(ConnectedComponents, VertexRecordMap) {
  // Face 1 names vertex 1 twice, and face 2 is a hole of face 0. The first map passes no hole map
  // and so lists face 2 like any other face.
  Mesh mesh("m", grid(3), {face({0, 1, 4}), face({1, 2, 5, 1}), face({3, 4, 7})}, IndexList{0, 2, kNoIndex});
  util::VertexRecordMap map;
  mesh.buildVertexRecordMap(map, nullptr, nullptr);
  ASSERT_EQ(map.size(), 9u);
  EXPECT_EQ(map[1], (IndexList{0, 1, 1}));
  EXPECT_EQ(map[4], (IndexList{0, 2}));
  EXPECT_TRUE(map[8].empty());
  const util::FaceHoleMap holes(mesh.mHoles);
  boost::dynamic_bitset<uint32_t> filter(9);
  filter.set(4).set(2);
  // Reuses the filled map, so earlier entries have to be cleared. Vertex 4 loses face 2 because
  // that is a hole, and vertex 1 ends up empty because the filter leaves it out.
  mesh.buildVertexRecordMap(map, &holes, &filter);
  EXPECT_EQ(map[4], (IndexList{0}));
  EXPECT_EQ(map[2], (IndexList{1}));
  EXPECT_TRUE(map[1].empty());
  // Bit 33 lies in the second 32-bit word.
  Mesh wide("w", std::vector<V>(40), std::vector<MeshFace>{face({33, 1, 2})});
  boost::dynamic_bitset<uint32_t> high(40);
  high.set(33);
  wide.buildVertexRecordMap(map, nullptr, &high);
  EXPECT_EQ(map[33], (IndexList{0}));
  EXPECT_TRUE(map[1].empty());
  // Points hide faces and lines.
  wide.mLines = {MeshFace(1, 2, V())};
  wide.mPoints = {MeshFace(5, V())};
  wide.buildVertexRecordMap(map, nullptr, nullptr);
  EXPECT_EQ(map[5], (IndexList{0}));
  EXPECT_TRUE(map[33].empty() && map[1].empty());
}

// The kind says which one of the mesh's lists holds the records; records() takes the same number
// to find it.
struct Soup {
  int kind; // 1 faces, 2 lines, 3 points
  Mesh mesh;
};

// A random soup on a small grid, so that edges are shared by 1-4 faces and
// vertices by several lines; every record is distinct.
Soup randomSoup(std::mt19937& rng, int kind) {
  const uint32_t n = 5 + rng() % 4;
  Mesh mesh("soup", grid(n), std::vector<MeshFace>());
  auto vertex = [&](uint32_t i, uint32_t j) { return std::min(j, n - 1) * n + std::min(i, n - 1); };
  // Compares the vertex sequence as it stands, so a face and its reversed copy both stay while an
  // exact repeat is skipped. The Python test needs this, as it finds records again by their corner
  // sequence.
  std::set<std::vector<uint32_t>> seen;
  const uint32_t count = 2 + rng() % (2 * n);
  for (uint32_t r = 0; r < count; ++r) {
    const uint32_t i = rng() % (n - 1), j = rng() % (n - 1);
    IndexList v;
    if (kind == 1) {
      if (rng() % 2)
        v = {vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1)};
      else
        v = {vertex(i, j), vertex(i + 1, j), vertex(i, j + 1)};
      if (rng() % 2)
        std::reverse(v.begin(), v.end());
    } else if (kind == 2) {
      v = {vertex(i, j), rng() % 2 ? vertex(i + 1, j) : vertex(i, j + 1)};
    } else {
      v = {vertex(i % 3, j % 3)};
    }
    if (!seen.insert(std::vector<uint32_t>(v.begin(), v.end())).second)
      continue;
    MeshFace record(v);
    record.mNormal = V(0, 0, 1);
    (kind == 1 ? mesh.mFaces : kind == 2 ? mesh.mLines : mesh.mPoints).push_back(record);
  }
  if (kind == 1 && mesh.mFaces.size() >= 4 && rng() % 2) {
    // Some faces become holes of others (outer faces are never holes).
    std::vector<uint32_t> order(mesh.mFaces.size());
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), rng);
    const size_t groups = 1 + rng() % 2;
    size_t k = 0;
    for (size_t g = 0; g < groups && k + 1 < order.size(); ++g) {
      mesh.mHoles.push_back(order[k++]);
      for (size_t h = 0; h < 1 + rng() % 2 && k < order.size(); ++h)
        mesh.mHoles.push_back(order[k++]);
      mesh.mHoles.push_back(kNoIndex);
    }
  }
  return Soup{kind, std::move(mesh)};
}

// Identifies a record by its corner coordinates, since a piece renumbers its vertices and indices
// cannot be compared. x and y are enough because the grid lies at z = 0.
std::string signature(const Mesh& mesh, const MeshFace& record) {
  std::string s;
  for (uint32_t v : record.mVertexIndices)
    s += std::to_string(mesh.mVertexCoords[v].x) + "," + std::to_string(mesh.mVertexCoords[v].y) + ";";
  return s;
}

// Returns a reference into the mesh, so the mesh has to outlive its use.
const std::vector<MeshFace>& records(const Mesh& mesh, int kind) {
  return kind == 1 ? mesh.mFaces : kind == 2 ? mesh.mLines : mesh.mPoints;
}

// Test the pieces against a union-find in Python over random soups: faces
// join across edges of at most two face sides and with their holes, lines at
// vertices of at most two lines, points at any shared vertex.
TEST(ConnectedComponents, AgreesWithPythonUnionFind) {
  VRD_REQUIRE_PYTHON();
  std::mt19937 rng(1217);
  std::vector<Soup> soups;
  std::string input;
  for (int c = 0; c < 240; ++c) {
    soups.push_back(randomSoup(rng, 1 + c % 3));
    const Soup& soup = soups.back();
    const auto& list = records(soup.mesh, soup.kind);
    // One block per soup: a line with kind and record count, a line of vertex indices per record,
    // then the hole groups, each closed by -1. The script reads exactly this layout.
    input += "case " + std::to_string(soup.kind) + " " + std::to_string(list.size()) + "\n";
    for (const MeshFace& r : list) {
      for (uint32_t v : r.mVertexIndices)
        input += std::to_string(v) + " ";
      input += "\n";
    }
    input += "holes";
    for (uint32_t h : soup.mesh.mHoles)
      input += " " + std::to_string(h == kNoIndex ? -1 : int64_t(h));
    input += "\n";
  }
  // Edges are grouped by the unordered pair of their ends, so the direction of a face does not
  // matter. Components are numbered by their first record: roots 0, 2, 0, 3 print as 0 1 0 2. The
  // expected labels therefore also fix the order of the pieces.
  const std::string script = R"(
import sys
from collections import defaultdict
lines = sys.stdin.read().split('\n')
i = 0
out = []
while i < len(lines) and lines[i]:
    _, kind, m = lines[i].split(); kind = int(kind); m = int(m); i += 1
    recs = [list(map(int, lines[i + k].split())) for k in range(m)]; i += m
    holes = list(map(int, lines[i].split()[1:])); i += 1
    parent = list(range(m))
    def find(a):
        while parent[a] != a:
            a = parent[a]
        return a
    def join(a, b):
        a, b = find(a), find(b)
        if a != b:
            parent[max(a, b)] = min(a, b)
    groups = defaultdict(list)
    if kind == 1:
        for r, v in enumerate(recs):
            for j in range(len(v)):
                groups[frozenset((v[j], v[(j + 1) % len(v)]))].append(r)
    else:
        for r, v in enumerate(recs):
            for x in v:
                groups[x].append(r)
    for g in groups.values():
        if kind == 3 or len(g) <= 2:
            for r in g[1:]:
                join(g[0], r)
    k = 0
    while k < len(holes):
        outer = holes[k]; k += 1
        while holes[k] != -1:
            join(outer, holes[k]); k += 1
        k += 1
    label = {}
    out.append(' '.join(str(label.setdefault(find(r), len(label))) for r in range(m)))
print('\n'.join(out))
)";
  std::istringstream expected(vrdtest::runPython(script, input));
  for (const Soup& soup : soups) {
    std::string line;
    std::getline(expected, line);
    std::istringstream labels(line);
    std::vector<uint32_t> want{std::istream_iterator<uint32_t>(labels), std::istream_iterator<uint32_t>()};
    const auto& list = records(soup.mesh, soup.kind);
    ASSERT_EQ(want.size(), list.size());
    std::map<std::string, uint32_t> bySignature;
    for (uint32_t r = 0; r < list.size(); ++r)
      bySignature[signature(soup.mesh, list[r])] = r;
    // Starts at 0 for all records, which is already the right answer when no pieces come back: one
    // component, each label 0.
    std::vector<uint32_t> got(list.size(), 0);
    const Pieces pieces = split(soup.mesh);
    EXPECT_NE(pieces.size(), 1u);
    for (uint32_t c = 0; c < pieces.size(); ++c) {
      std::set<uint32_t> used;
      for (const MeshFace& r : records(*pieces[c], soup.kind)) {
        // Uses at(), so a piece with a record that the soup does not hold throws instead of adding
        // an entry.
        got[bySignature.at(signature(*pieces[c], r))] = c;
        used.insert(r.mVertexIndices.begin(), r.mVertexIndices.end());
      }
      // Equal counts mean that each vertex of the piece is used by one of its records.
      EXPECT_EQ(used.size(), pieces[c]->mVertexCoords.size()) << "unused vertices kept";
    }
    EXPECT_EQ(got, want) << soup.kind;
  }
}

// The pieces exactly as written out step by step: a breadth-first walk over
// the edge map and the vertex-record map, then per piece a full copy that is
// compacted afterwards.
Pieces literalSplit(const Mesh& mesh) {
  Pieces out;
  // Points take precedence over lines and lines over faces; the records of the other lists are not
  // looked at.
  const int kind = !mesh.mPoints.empty() ? 3 : !mesh.mLines.empty() ? 2 : 1;
  const std::vector<MeshFace>& list = records(mesh, kind);
  const size_t m = list.size();
  if (m < 2)
    return out;
  std::unique_ptr<util::MeshEdgeMap> edges;
  std::unique_ptr<util::FaceHoleMap> holes;
  util::VertexRecordMap users;
  // Faces join across edges and need the edge map, while lines and points join at vertices and
  // need the list of records at each vertex. Only the one that fits the kind is filled.
  if (kind == 1) {
    edges = std::make_unique<util::MeshEdgeMap>(mesh, nullptr, 0, nullptr);
    if (!mesh.mHoles.empty())
      holes = std::make_unique<util::FaceHoleMap>(mesh.mHoles);
  } else {
    mesh.buildVertexRecordMap(users, nullptr, nullptr);
  }
  std::vector<uint32_t> label(m, kNoIndex);
  uint32_t labels = 0;
  for (uint32_t i = 0; i < m; ++i) {
    if (label[i] != kNoIndex)
      continue;
    // The seeds run in ascending order, so piece c is the one whose lowest record comes c-th. This
    // gives the pieces a fixed order that can be compared.
    const uint32_t c = labels++;
    std::deque<uint32_t> queue{i};
    label[i] = c;
    // Labels a record when it is queued, not when it is taken out, so each record enters the queue
    // once.
    auto reach = [&](uint32_t r) {
      if (label[r] == kNoIndex) {
        label[r] = c;
        queue.push_back(r);
      }
    };
    while (!queue.empty()) {
      const uint32_t f = queue.front();
      queue.pop_front();
      const IndexList& v = list[f].mVertexIndices;
      for (size_t j = 0; j < v.size(); ++j) {
        // For faces, corner j stands for the edge to the next corner, with the last one wrapping
        // round to corner 0; for lines and points it is the vertex itself.
        const IndexList& L =
            kind == 1 ? edges->mEdges[edges->mIndex.at(util::edgeKey(v[j], v[(j + 1) % v.size()]))].mFaceIndices
                      : users[v[j]];
        // An edge or vertex with three or more entries is a junction and joins nothing, except for
        // points, which join however many share the vertex.
        if (kind == 3 || L.size() <= 2)
          for (uint32_t r : L)
            reach(r);
      }
      // Followed in both directions, from the hole to its outer face and from the outer face to
      // its holes, so the piece comes out the same whichever of them is reached first.
      if (holes) {
        if (holes->isHole(f))
          reach(holes->getOuterFace(f));
        else if (const IndexList* own = holes->getHoles(f))
          for (uint32_t h : *own)
            reach(h);
      }
    }
  }
  if (labels < 2)
    return out;
  for (uint32_t c = 0; c < labels; ++c) {
    std::vector<MeshFace> recs;
    IndexList newHoles, starts;
    std::vector<util::Material> materials;
    for (uint32_t r = 0; r < m; ++r) {
      // Holes are passed over here because they are added right behind their outer face below,
      // whatever their old number. With face 3 as a hole of face 0 and face 1 in the same piece,
      // the new order is 0, 3, 1 and the group is {0, 1, kNoIndex}.
      if (label[r] != c || (holes && holes->isHole(r)))
        continue;
      const uint32_t at = uint32_t(recs.size());
      recs.push_back(list[r]);
      if (!mesh.mMaterials.empty()) {
        const util::Material& mat = mesh.mMaterials[mesh.faceMaterialIndex(r)];
        // A run starts only where the material changes within the piece. Runs that were apart in
        // the mesh thus merge when the faces between them belong to another piece, and holes fall
        // under the material of their outer face.
        if (materials.empty() || !(mat.getValues() == materials.back().getValues())) {
          materials.push_back(mat);
          starts.push_back(at);
        }
      }
      if (const IndexList* own = holes ? holes->getHoles(r) : nullptr) {
        newHoles.push_back(at);
        for (uint32_t h : *own) {
          newHoles.push_back(uint32_t(recs.size()));
          recs.push_back(list[h]);
        }
        newHoles.push_back(kNoIndex);
      }
    }
    std::unique_ptr<Mesh> piece;
    if (kind == 1) {
      piece = std::make_unique<Mesh>(mesh.mName, mesh.mVertexCoords, mesh.mVertexNormals, mesh.mUVSets, recs,
                                     mesh.mMaterial, newHoles);
    } else {
      for (MeshFace& r : recs) { // the piece has no normals or uv sets
        r.mNormalIndices.clear();
        for (uint32_t k = 0; k < 10; ++k)
          if (r.mIndexLayers.hasLayer(k))
            r.mIndexLayers.removeLayer(k);
      }
      piece =
          kind == 2
              ? std::make_unique<Mesh>(mesh.mName, mesh.mVertexCoords, recs, std::vector<MeshFace>(), mesh.mMaterial)
              : std::make_unique<Mesh>(mesh.mName, mesh.mVertexCoords, std::vector<MeshFace>(), recs, mesh.mMaterial);
    }
    // A single material is stored as the mesh's own one, without a run list, just as the worked
    // cases expect it.
    if (materials.size() == 1)
      piece->setMaterial(materials[0]);
    else if (!materials.empty())
      piece->setMaterials(materials, starts);
    piece->mTagSets = mesh.mTagSets;
    // Up to here the records still index the full arrays of the source mesh; these calls drop what
    // the piece does not use and renumber the rest.
    piece->removeUnusedVertices();
    piece->removeUnusedNormals();
    for (uint32_t k = 0; k < 10; ++k)
      piece->removeUnusedUVs(k);
    out.push_back(std::move(piece));
  }
  return out;
}

// Test the near-linear form against the literal one on small random meshes
// with normals, uv sets, tags, material runs and holes.
TEST(ConnectedComponents, EqualsLiteralForm) {
  std::mt19937 rng(4044);
  const util::Material materials[] = {tintedMaterial(1), tintedMaterial(2), tintedMaterial(3)};
  for (int c = 0; c < 300; ++c) {
    Soup soup = randomSoup(rng, 1 + c % 3);
    Mesh& mesh = soup.mesh;
    // Six distinct normals, so that records drawing from them leave gaps in most pieces and the
    // renumbering has work to do.
    for (int k = 0; k < 6; ++k)
      mesh.mVertexNormals.push_back(V(0, 0, 1) * (k + 1.0));
    for (uint32_t s : {0u, 3u})
      for (int k = 0; k < 8; ++k)
        mesh.mUVSets[s].push_back(UV(k, s));
    for (int t = 0; t < 3; ++t)
      mesh.mTagSets.findOrAdd(util::TagSet{util::Tag{0, uint32_t(t)}});
    std::vector<MeshFace>& list = soup.kind == 1 ? mesh.mFaces : soup.kind == 2 ? mesh.mLines : mesh.mPoints;
    for (MeshFace& r : list) {
      const uint32_t n = r.getCornerCount();
      if (rng() % 2)
        for (uint32_t j = 0; j < n; ++j)
          r.mNormalIndices.push_back(rng() % 6);
      // Each set is drawn on its own, so records carry layer 0, layer 3, both or neither, and the
      // pieces have to keep such mixed masks.
      for (uint32_t s : {0u, 3u})
        if (rng() % 2)
          for (uint32_t j = 0; j < n; ++j) {
            r.mIndexLayers.addLayer(s, n);
            r.mIndexLayers.at(s, j) = rng() % 8;
          }
      if (rng() % 3 == 0)
        r.mIndexLayers.fillLayer(util::FaceIndexLayers::kEdgeTagLayer, n, rng() % 3);
      // Refers to one of the three tag sets added above, or to none for about a quarter of the
      // records.
      r.mTagSet = rng() % 4 == 0 ? kNoIndex : rng() % 3;
    }
    if (rng() % 2 && list.size() >= 3) {
      std::vector<util::Material> runs;
      IndexList starts;
      // The first run starts at record 0 and the following ones 1 to 3 records later, so the
      // starts ascend strictly. Neighbouring runs may draw the same material, which literalSplit
      // then merges into one.
      for (uint32_t s = 0; s < list.size(); s += 1 + rng() % 3) {
        runs.push_back(materials[rng() % 3]);
        starts.push_back(s);
      }
      mesh.mMaterials = runs;
      mesh.mMaterialStarts = starts;
    }
    const Pieces fast = split(mesh);
    const Pieces literal = literalSplit(mesh);
    // Has to stop the test on a difference, as the loop below indexes both lists with the same p.
    ASSERT_EQ(fast.size(), literal.size()) << c;
    for (size_t p = 0; p < fast.size(); ++p)
      ASSERT_EQ(structure(*fast[p]), structure(*literal[p])) << c << " piece " << p;
  }
}

} // namespace
