//===- tests/util/meshrepair/CycleFacesTest.cpp ---------------------------===//
#include "support/MeshChecks.h"
#include "support/PythonOracle.h"
#include "util/Mesh.h"
#include "util/meshrepair/FaceNesting.h"

#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>

#include <cmath>
#include <random>

using util::EdgeList;
using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using util::Vector2;
using util::Vector3;

namespace {

using Ring = std::vector<Vector2<double>>;

/// A mesh without faces holding the rings' corners (z = 0), and one chained
/// cycle per ring.
Mesh ringsMesh(const std::vector<Ring>& rings, std::vector<EdgeList>& cycles) {
  Mesh mesh("cut");
  cycles.clear();
  for (const Ring& ring : rings) {
    // Each ring gets its own block of vertex indices, starting at the count before it is added:
    // two squares take 0-3 and 4-7. Rings never share a vertex, even where their corners coincide.
    const uint32_t base = static_cast<uint32_t>(mesh.mVertexCoords.size());
    EdgeList cycle;
    for (uint32_t i = 0; i < ring.size(); ++i) {
      mesh.mVertexCoords.emplace_back(ring[i].x, ring[i].y, 0.0);
      // The modulo closes the cycle: the square with base 4 gives (4, 5), (5, 6), (6, 7), (7, 4).
      // Each edge starts where the one before it ended, which is what makes the cycle chained.
      cycle.emplace_back(base + i, base + (i + 1) % ring.size());
    }
    cycles.push_back(cycle);
  }
  return mesh;
}

/// The square of half size \p h around (cx, cy), counter-clockwise unless
/// \p clockwise.
Ring square(double cx, double cy, double h, bool clockwise) {
  // Reversing the corner list turns the winding and keeps the outline; the clockwise form then
  // starts at the upper left corner.
  Ring ring{{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
  if (clockwise)
    std::reverse(ring.begin(), ring.end());
  return ring;
}

// Builds one face per ring and returns the hole list. Faces are numbered like the rings, and each
// group is the outer face, its holes and a closing kNoIndex, so {0, 1, kNoIndex} says that ring 1
// is a hole of ring 0.
IndexList holesOfRings(const std::vector<Ring>& rings) {
  std::vector<EdgeList> cycles;
  Mesh mesh = ringsMesh(rings, cycles);
  mesh.addFacesFromCycles(cycles);
  return mesh.mHoles;
}

} // namespace

// Test that the edges of faces lying in a plane are collected reversed, with a strict distance tolerance.
TEST(CycleFacesTest, CollectsEdgesInAPlane) {
  // Vertices 0-2 lie in z = 0 (2 within the tolerance), 3 exactly at the tolerance, 4 above.
  Mesh mesh("m", {{0, 0, 0}, {1, 0, 0}, {1, 1, 5e-9}, {0, 1, 1e-8}, {0, 0, 1}},
            std::vector<MeshFace>{MeshFace({0, 1, 2, 3}), MeshFace({1, 0, 4}), MeshFace({2, 1, 4})});
  mesh.updateFaceNormals();
  const Mesh plane("p", {{5, 5, 0}, {6, 5, 0}, {5, 6, 0}}, std::vector<MeshFace>{MeshFace({0, 1, 2}, {0, 0, 1})});
  // The entry (9, 9) is missing from the expected result, which shows that the call replaces the
  // list's content instead of appending to it.
  EdgeList edges{{9, 9}};
  // Vertex 3 lies exactly 1e-8 from the plane and does not count as in it, so face 0 yields just
  // 0-1 and 1-2, not 2-3 or 3-0. The walls contribute their bottom edges: 1-0 comes back as (0, 1)
  // and 2-1 as (1, 2).
  mesh.collectEdgesInPlane(plane, 0, edges, 1e-8);
  EXPECT_EQ(edges, (EdgeList{{1, 0}, {2, 1}, {0, 1}, {1, 2}}));

  // With 0 and 4 marked, an edge needs both ends in the set. Face 1 has 0-4, returned as (4, 0),
  // while face 2 has 4 alone. Entry 7 is beyond the three faces and adds nothing; the list is
  // again replaced.
  boost::dynamic_bitset<uint32_t> marked(5);
  marked.set(0);
  marked.set(4);
  mesh.collectEdgesBetweenMarked(IndexList{2, 1, 7}, marked, edges);
  EXPECT_EQ(edges, (EdgeList{{4, 0}}));
}

// Test the faces built from cycles: shared vertices for a chained cycle, own vertices for another, no face
// for a tiny one, one normal per face and one (0, 0) per uv set in use.
TEST(CycleFacesTest, FacesFromCycles) {
  Mesh mesh("m", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.001, 0, 0}, {0, 0.001, 0}},
            std::vector<MeshFace>{MeshFace({0, 1, 3, 2})});
  mesh.updateFaceNormals();
  mesh.mVertexNormals = {{0, 0, 1}};
  mesh.mFaces[0].mNormalIndices = {0, 0, 0, 0};
  // Sets 0 and 2 hold coordinates and set 1 stays empty, so a gap between used sets is covered.
  mesh.mUVSets[0] = {{0.5, 0.5}};
  mesh.mUVSets[2] = {{0.25, 0.25}};
  mesh.mFaces[0].mIndexLayers.fillLayer(0, 4, 0);
  mesh.mFaces[0].mIndexLayers.fillLayer(2, 4, 0);
  // The first cycle is chained and reuses vertices 0, 1, 2. The second encloses an area of 5e-7
  // and gives no face. In the third, edge (0, 1) is followed by (2, 3), so it is not chained: its
  // edge starts 0, 2, 3 are copied to the new vertices 6, 7, 8.
  mesh.addFacesFromCycles({{{0, 1}, {1, 2}, {2, 0}}, {{0, 4}, {4, 5}, {5, 0}}, {{0, 1}, {2, 3}, {3, 0}}});
  ASSERT_EQ(mesh.mFaces.size(), 3u);
  EXPECT_EQ(mesh.mFaces[1].mVertexIndices, (IndexList{0, 1, 2}));
  EXPECT_EQ(mesh.mFaces[2].mVertexIndices, (IndexList{6, 7, 8}));
  ASSERT_EQ(mesh.mVertexCoords.size(), 9u);
  EXPECT_EQ(mesh.mVertexCoords[6], mesh.mVertexCoords[0]);
  EXPECT_EQ(mesh.mVertexCoords[7], mesh.mVertexCoords[2]);
  EXPECT_EQ(mesh.mVertexCoords[8], mesh.mVertexCoords[3]);
  // One normal was there and each of the two new faces adds one, so the last face points at index
  // 2 from all its corners. The uv sets in use grow the same way, from one entry to three.
  EXPECT_EQ(mesh.mVertexNormals.size(), 3u);
  EXPECT_EQ(mesh.mFaces[2].mNormalIndices, (IndexList{2, 2, 2}));
  EXPECT_EQ(mesh.mVertexNormals[2], mesh.mFaces[2].mNormal);
  for (uint32_t k : {0u, 2u}) {
    EXPECT_EQ(mesh.mUVSets[k].size(), 3u);
    EXPECT_EQ(mesh.mUVSets[k][2], Vector2<double>(0, 0));
    EXPECT_TRUE(mesh.mFaces[2].mIndexLayers.hasLayer(k));
    EXPECT_EQ(mesh.mFaces[2].mIndexLayers.at(k, 1), 2u);
  }
  EXPECT_FALSE(mesh.mFaces[1].mIndexLayers.hasLayer(1));
  EXPECT_TRUE(mesh.mUVSets[1].empty());
  // In the plane, corners 0, 1, 2 run counter-clockwise and the copies of 0, 2, 3 clockwise. The
  // triangles touch at (0, 0) and (0, 1) and neither contains the other, so no group arises.
  EXPECT_TRUE(mesh.mHoles.empty()); // both new faces face +z
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

// Test the nesting of faces as holes on small fixtures.
TEST(CycleFacesTest, NestingOfSquares) {
  // The position of a ring in the case is its face number in the expected list.
  struct Case {
    const char* what;
    std::vector<Ring> rings;
    IndexList holes;
  };
  // Direction and containment both decide. In "same way" the clockwise square lies far outside,
  // and the inner one turns like its outer. In "three alternating" face 1 is already a hole of 0,
  // so it opens no group for 2. In "overlapping holes" face 1 spans x from -3 to 1 and face 2 from
  // -1 to 3, so the first one wins, while face 3 starts at y = 3, clear of both. In the last case
  // the inner triangle is clockwise but shares the corner (-4, -4) with the square.
  const std::vector<Case> cases{
      {"opposite", {square(0, 0, 4, false), square(0, 0, 2, true)}, {0, 1, kNoIndex}},
      {"inner first", {square(0, 0, 2, true), square(0, 0, 4, false)}, {1, 0, kNoIndex}},
      {"same way", {square(0, 0, 4, false), square(0, 0, 2, false), square(20, 0, 1, true)}, {}},
      {"all like the first", {square(0, 0, 4, false), square(0, 0, 2, false)}, {}},
      {"three alternating", {square(0, 0, 6, false), square(0, 0, 4, true), square(0, 0, 2, false)}, {0, 1, kNoIndex}},
      {"overlapping holes",
       {square(0, 0, 6, false), square(-1, 0, 2, true), square(1, 0, 2, true), square(0, 4, 1, true)},
       {0, 1, 3, kNoIndex}},
      {"touching corner", {square(0, 0, 4, false), Ring{{-4, -4}, {-2, 0}, {0, -2}}}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(holesOfRings(c.rings), c.holes) << c.what;
  // Groups already in the list stay in front.
  std::vector<EdgeList> cycles;
  Mesh mesh = ringsMesh({square(0, 0, 4, false), square(0, 0, 2, true)}, cycles);
  // The mesh gets just faces 0 and 1, so 7 and 8 name no face here; the entries have to be carried
  // along unread and unchanged.
  mesh.mHoles = {7, 8, kNoIndex};
  mesh.addFacesFromCycles(cycles);
  EXPECT_EQ(mesh.mHoles, (IndexList{7, 8, kNoIndex, 0, 1, kNoIndex}));
}

// Test that the new faces' tags are unified with the faces around the vertices they use.
TEST(CycleFacesTest, TagsAreUnifiedAroundUsedVertices) {
  Mesh mesh("m", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, std::vector<MeshFace>{MeshFace({0, 3, 1})});
  mesh.updateFaceNormals();
  const uint32_t tagged = mesh.mTagSets.findOrAdd(util::TagSet{{0, 5}});
  // Layer 11 starts with kNoIndex at all three corners; only the corner at vertex 0 then gets the
  // tag set. The new face shares that vertex and must take over the same index at its own corner
  // 0, although its cycle carries no tags.
  mesh.mFaces[0].mIndexLayers.fillLayer(11, 3, kNoIndex);
  mesh.mFaces[0].mIndexLayers.at(11, 0) = tagged; // vertex 0
  mesh.addFacesFromCycles({{{0, 1}, {1, 2}, {2, 0}}});
  ASSERT_EQ(mesh.mFaces.size(), 2u);
  const MeshFace& added = mesh.mFaces[1];
  ASSERT_TRUE(added.hasIndexLayer11());
  EXPECT_EQ(added.mIndexLayers.at(11, 0), tagged);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

namespace {

/// Random nested sets: stacks of star-shaped rings up to 4 levels deep,
/// orientation mostly alternating, some rings shifted onto their neighbours.
std::vector<Ring> randomNestedRings(std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Ring> rings;
  const int stacks = 1 + static_cast<int>(unit(random) * 4);
  for (int s = 0; s < stacks; ++s) {
    // Stacks stay apart: one reaches at most 30s + 16 in x, and the next begins at 30s + 18 or
    // later. Nesting and crossing therefore happen within a stack only.
    const double cx = 30.0 * s + 4.0 * unit(random), cy = 6.0 * unit(random);
    const int levels = 1 + static_cast<int>(unit(random) * 4);
    double radius = 12.0;
    bool clockwise = unit(random) < 0.3;
    for (int level = 0; level < levels; ++level) {
      const int corners = 3 + static_cast<int>(unit(random) * 8);
      Ring ring;
      for (int i = 0; i < corners; ++i) {
        // Each corner stays in the first 80% of its own sector, so the angles strictly rise and
        // the ring does not cross itself. With four corners, corner 1 lies between 90 and 162
        // degrees.
        const double angle = 2 * M_PI * (i + 0.8 * unit(random)) / corners;
        const double r = radius * (0.85 + 0.15 * unit(random));
        ring.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
      }
      if (clockwise)
        std::reverse(ring.begin(), ring.end());
      rings.push_back(ring);
      // Now and then a smaller sibling beside the centre, maybe crossing the next level.
      if (unit(random) < 0.3) {
        Ring sibling;
        // At radius 12 the sibling sits 6 to the right of the centre with a size of 1.8 to 5.4.
        // The next level, if there is one, reaches out to 7.2, so the two can meet.
        const double sx = cx + radius * 0.5, sr = radius * 0.3 * (0.5 + unit(random));
        for (int i = 0; i < 5; ++i)
          sibling.emplace_back(sx + sr * std::cos(2 * M_PI * i / 5), cy + sr * std::sin(2 * M_PI * i / 5));
        if (unit(random) < 0.7)
          std::reverse(sibling.begin(), sibling.end());
        rings.push_back(sibling);
      }
      // The radii run 12, 7.2, 4.32, 2.592. A ring with few corners can cut inside the next one,
      // so a deeper level is not sure to be contained.
      radius *= 0.6;
      if (unit(random) < 0.85)
        clockwise = !clockwise;
    }
  }
  // Shuffling keeps the face numbers from following the nesting depth, so an inner ring may come
  // before its outer one.
  std::shuffle(rings.begin(), rings.end(), random);
  return rings;
}

} // namespace

// Test the hole groups of random nested sets against a shapely model of the containment, ordering,
// reduction and assignment steps.
TEST(CycleFacesTest, RandomNestingMatchesAShapelyModel) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937_64 random(9154);
  std::string input;
  std::vector<IndexList> results;
  int nested = 0;
  for (int run = 0; run < 150; ++run) {
    const std::vector<Ring> rings = randomNestedRings(random);
    std::vector<EdgeList> cycles;
    Mesh mesh = ringsMesh(rings, cycles);
    mesh.addFacesFromCycles(cycles);
    // The model numbers faces as they stand in the mesh, so a ring dropped as too small would make
    // a run cover less than intended.
    ASSERT_EQ(mesh.mFaces.size(), rings.size());
    results.push_back(mesh.mHoles);
    nested += mesh.mHoles.empty() ? 0 : 1;
    // All meshes go into one text, so Python is started once and answers with one line per mesh.
    input += vrdtest::meshToText(mesh);
  }
  // Guards against a comparison of mostly empty lists: more than a third of the 150 runs must
  // produce a group.
  EXPECT_GT(nested, 50);
  // The model calls b contained in a if all its corners lie strictly inside, no two corners are
  // closer than 8e-4 (6.4e-7 squared) and the outlines do not meet. Outer faces are ordered by how
  // many faces they contain, ties by number, before indirect containment is removed. For three
  // alternating squares, {0: 1, 2; 1: 2} becomes {0: 1; 1: 2}; 0 takes 1, and 1, now used, is
  // skipped. A hole must turn the other way and stay clear of holes already taken. Groups are
  // printed by ascending outer face.
  const std::string script = std::string(vrdtest::kMeshTextPython) + R"PY(
from shapely.geometry import Point, Polygon, LinearRing

def nest(mesh):
    v = mesh['vertices']
    rings = [[v[i][:2] for i in f] for f in mesh['faces']]
    n = len(rings)
    def area2(r):
        return sum(r[i][0] * r[(i + 1) % len(r)][1] - r[(i + 1) % len(r)][0] * r[i][1] for i in range(len(r)))
    up = [area2(r) > 0 for r in rings]
    polys = [Polygon(r) for r in rings]
    lines = [LinearRing(r) for r in rings]
    if n < 2 or all(up[i] == up[0] for i in range(1, n)):
        return []
    def near(a, b):
        return any((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 < 6.4e-7 for p in rings[a] for q in rings[b])
    def contains(a, b):
        return (all(polys[a].contains(Point(p)) for p in rings[b]) and not near(a, b)
                and not lines[a].intersects(lines[b]))
    inside = {}
    for a in range(n):
        for b in range(a + 1, n):
            if contains(a, b):
                inside.setdefault(a, set()).add(b)
            elif contains(b, a):
                inside.setdefault(b, set()).add(a)
    order = sorted(inside, key=lambda c: (-len(inside[c]), c))
    for c in sorted(inside):
        drop = set()
        for x in inside[c]:
            drop |= inside.get(x, set())
        inside[c] -= drop
    used, groups = set(), {}
    for c in order:
        if c in used:
            continue
        for h in sorted(inside[c]):
            if h in used or up[h] == up[c]:
                continue
            if any(any(polys[h].contains(Point(p)) for p in rings[g]) or
                   any(polys[g].contains(Point(p)) for p in rings[h]) or
                   lines[h].intersects(lines[g]) for g in groups.get(c, [])):
                continue
            groups.setdefault(c, []).append(h)
            used.add(h)
    out = []
    for c in sorted(groups):
        out += [c] + groups[c] + [-1]
    return out

for mesh in read_meshes(sys.stdin):
    print(' '.join(str(x) for x in nest(mesh)))
)PY";
  const std::string output = vrdtest::runPython(script, input);
  std::vector<std::string> lines;
  size_t start = 0;
  // A mesh without groups prints an empty line, which has to be kept, or later lines would be
  // compared with the wrong run.
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  ASSERT_EQ(lines.size(), results.size());
  for (size_t i = 0; i < results.size(); ++i) {
    std::string ours;
    // Written in the script's format, with -1 for kNoIndex: the list {0, 1, kNoIndex} becomes "0 1
    // -1".
    for (const uint32_t entry : results[i])
      ours += (ours.empty() ? "" : " ") + (entry == kNoIndex ? std::string("-1") : std::to_string(entry));
    EXPECT_EQ(ours, lines[i]) << "run " << i;
  }
}

// Test that the swept containment equals the all-pairs containment, also with faces in several planes.
TEST(CycleFacesTest, SweptContainmentEqualsAllPairs) {
  std::mt19937_64 random(4711);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int run = 0; run < 120; ++run) {
    std::vector<EdgeList> cycles;
    Mesh mesh = ringsMesh(randomNestedRings(random), cycles);
    // The vertex count of the flat set is the offset for the second set's indices, so it has to be
    // taken before the turned points are appended.
    const size_t flat = mesh.mVertexCoords.size();
    std::vector<EdgeList> more;
    Mesh other = ringsMesh(randomNestedRings(random), more);
    // The second set turned into a random plane, so faces project along other axes.
    util::Matrix<double> turn;
    Vector3<double> axis(unit(random), unit(random), unit(random));
    axis.normalize();
    const double angle = 3.0 * unit(random);
    // The axis-angle rotation matrix for the unit axis (ux, uy, uz); without the normalization
    // above it would also distort the rings. Only the upper 3 x 3 part is written, the other
    // entries keep their default values.
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double ux = axis.x, uy = axis.y, uz = axis.z;
    const double rotation[3][3] = {{t * ux * ux + c, t * ux * uy - s * uz, t * ux * uz + s * uy},
                                   {t * ux * uy + s * uz, t * uy * uy + c, t * uy * uz - s * ux},
                                   {t * ux * uz - s * uy, t * uy * uz + s * ux, t * uz * uz + c}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        turn.at(i, j) = rotation[i][j];
    for (const Vector3<double>& p : other.mVertexCoords) {
      Vector3<double> q;
      mesh.mVertexCoords.push_back(turn.transformPoint(q, p));
    }
    for (EdgeList& cycle : more)
      for (auto& pair : cycle) {
        // Both ends move by the same offset: with 20 flat vertices, edge (0, 1) of the turned set
        // becomes (20, 21).
        pair.first += static_cast<uint32_t>(flat);
        pair.second += static_cast<uint32_t>(flat);
      }
    cycles.insert(cycles.end(), more.begin(), more.end());
    mesh.addFacesFromCycles(cycles);
    // Runs 0, 3, 6 and so on pass 1 and the others 0, so both forms are also compared with a start
    // other than the first face.
    const uint32_t first = run % 3 == 0 ? 1 : 0;
    util::FaceContainment swept, allPairs;
    util::buildFaceContainment(mesh.mVertexCoords, mesh.mFaces, first, swept);
    util::buildFaceContainmentAllPairs(mesh.mVertexCoords, mesh.mFaces, first, allPairs);
    EXPECT_EQ(swept, allPairs) << "run " << run;
  }
  // Faces without corners pass as contained in either form.
  Mesh empty("e", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
             std::vector<MeshFace>{MeshFace({0, 1, 2}), MeshFace(), MeshFace()});
  empty.updateFaceNormals();
  util::FaceContainment swept, allPairs;
  util::buildFaceContainment(empty.mVertexCoords, empty.mFaces, 0, swept);
  util::buildFaceContainmentAllPairs(empty.mVertexCoords, empty.mFaces, 0, allPairs);
  EXPECT_EQ(swept, allPairs);
  // Without this check, two empty results would compare equal and the case of faces without
  // corners would prove nothing.
  EXPECT_FALSE(allPairs.empty());
}
