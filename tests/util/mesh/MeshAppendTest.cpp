//===- tests/util/mesh/MeshAppendTest.cpp - Construction and append -------===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"

#include "support/MeshChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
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

using vrdtest::tintedMaterial;

// An empty mMaterials means the whole mesh uses mMaterial; otherwise faceMaterialIndex picks the
// run that covers the face. The result refers into the mesh, so it must not outlive the mesh or a
// change to its material list.
const util::Material& materialOf(const Mesh& mesh, uint32_t face) {
  return mesh.mMaterials.empty() ? mesh.mMaterial : mesh.mMaterials[mesh.faceMaterialIndex(face)];
}

// A random face mesh: random corners, optional normals, a random subset of
// uv sets (some faces without the layer), tags on faces, edges and corners,
// a single material or runs, hole groups and sometimes per-vertex layer 0.
Mesh randomMesh(std::mt19937& rng, const std::string& name) {
  // Gives a value from 0 to n - 1, so n must not be 0. Everything random is drawn from the
  // caller's generator, which lets a failing seed be replayed on its own.
  auto pick = [&rng](uint32_t n) { return uint32_t(rng() % n); };
  const uint32_t vertexCount = 4 + pick(8);
  // A quarter of the meshes get no faces at all, so appending to and from an empty mesh is
  // covered; the others get 1 to 6.
  const uint32_t faceCount = pick(4) == 0 ? 0 : 1 + pick(6);
  std::vector<V> coords;
  for (uint32_t i = 0; i < vertexCount; ++i)
    coords.emplace_back(pick(100) / 7.0, pick(100) / 9.0, pick(100) / 11.0);
  Mesh mesh(name, coords, std::vector<MeshFace>(), tintedMaterial(pick(3)));
  // Without faces there is nothing to index normals, so none are made. The test of faceCount comes
  // first, which also means no random number is spent on the choice in that case.
  const bool normals = faceCount > 0 && pick(2) == 0;
  if (normals)
    for (uint32_t i = 0; i < 3; ++i)
      mesh.mVertexNormals.emplace_back(0, pick(5), 1);
  // Ten bits, one per uv set: mask 5 (binary 101) fills sets 0 and 2 with three entries each. The
  // entries of a set differ in their first coordinate, so a wrong index shows up as a wrong uv.
  uint32_t uvMask = pick(1024);
  for (uint32_t k = 0; k < 10; ++k)
    if ((uvMask >> k) & 1)
      for (uint32_t i = 0; i < 3; ++i)
        mesh.mUVSets[k].emplace_back(k + i, pick(10));
  // The second value t differs between the three sets, so findOrAdd does not fold two of them
  // together and the indices 0 to 2 drawn with pick(3) below stay valid.
  for (uint32_t t = 0; t < 3; ++t)
    mesh.mTagSets.findOrAdd(util::TagSet{util::Tag{pick(4), t}});
  for (uint32_t f = 0; f < faceCount; ++f) {
    MeshFace face;
    // Faces have 3 to 5 corners, drawn with repetition, so one vertex may appear twice in a face.
    // The checks compare corners one by one and do not depend on a sensible shape.
    const uint32_t n = 3 + pick(3);
    for (uint32_t c = 0; c < n; ++c)
      face.mVertexIndices.push_back(pick(vertexCount));
    if (normals)
      for (uint32_t c = 0; c < n; ++c)
        face.mNormalIndices.push_back(pick(3));
    // A set that the mesh has is still left off a face one time in four, so a mesh can mix faces
    // with and without the same layer. Indices 0 to 2 match the three entries made above.
    for (uint32_t k = 0; k < 10; ++k)
      if (((uvMask >> k) & 1) && pick(4) != 0) {
        face.mIndexLayers.addLayer(k, n);
        for (uint32_t c = 0; c < n; ++c)
          face.mIndexLayers.at(k, c) = pick(3);
      }
    // Tag layers may hold kNoIndex at single corners, unlike the uv layers above, whose entries
    // are real indices. Such a corner simply has no tags.
    for (uint32_t k : {util::FaceIndexLayers::kEdgeTagLayer, util::FaceIndexLayers::kVertexTagLayer})
      if (pick(3) == 0) {
        face.mIndexLayers.addLayer(k, n);
        for (uint32_t c = 0; c < n; ++c)
          face.mIndexLayers.at(k, c) = pick(4) == 0 ? kNoIndex : pick(3);
      }
    face.mTagSet = pick(4) == 0 ? kNoIndex : pick(3);
    mesh.mFaces.push_back(face);
  }
  // Has to follow the corner loop, because the normals come from the finished faces. followsRecord
  // later compares mNormal and the normals derived from it.
  mesh.updateFaceNormals();
  // Each group is an outer face, then its holes, then kNoIndex. With 6 faces this gives outer 0
  // with hole 1 and outer 2 with hole 5.
  if (faceCount >= 3 && pick(2) == 0)
    mesh.mHoles = {0, 1, kNoIndex, 2, faceCount - 1, kNoIndex};
  // Face 0 takes the first material and the faces from 1 on take the second. The two are drawn
  // from separate ranges, 0 to 2 and 3 to 4, so neighbouring runs are built from different
  // arguments.
  if (faceCount >= 2 && pick(2) == 0) {
    mesh.mMaterials = {tintedMaterial(pick(3)), tintedMaterial(3 + pick(2))};
    mesh.mMaterialStarts = {0, 1};
  }
  // One list with an entry per vertex, all holding the same number. Because only some meshes have
  // it, pairs arise where just one side brings a layer.
  if (pick(3) == 0)
    mesh.mVertexLayers = {IndexList(vertexCount, pick(50))};
  return mesh;
}

// Compares record r of the result with record r0 of the original, allowing
// only what append adds: filler uv (0, 0) where the original lacked a set,
// a derived normal (the face normal, negated for holes) where it had none;
// under flip the result record is reversed back and its normals negated.
::testing::AssertionResult followsRecord(const Mesh& result, uint32_t r, const Mesh& original, uint32_t r0,
                                         bool flipped) {
  // A copy, because reverse() below changes the record and the result must stay as append left it.
  MeshFace face = result.mFaces[r];
  const MeshFace& before = original.mFaces[r0];
  if (flipped)
    face.reverse();
  // reverse() restores the corner order and the face normal of the copied record, but the vertex
  // normals live in the result's shared table and are still negated there. The sign makes up for
  // that in the two normal comparisons below.
  const double sign = flipped ? -1.0 : 1.0;
  const uint32_t n = before.getCornerCount();
  if (face.getCornerCount() != n)
    return ::testing::AssertionFailure() << "corner count";
  if (face.mNormal != before.mNormal)
    return ::testing::AssertionFailure() << "face normal";
  // Looked up with r0 in the original's own hole list, since r counts in the result, where the
  // source's faces have been shifted.
  const bool hole = util::FaceHoleMap(original.mHoles).isHole(r0);
  for (uint32_t c = 0; c < n; ++c) {
    // Indices differ between the two meshes after an append, so the values they lead to are
    // compared, here and for normals, uvs and tags. Exact equality is meant: append copies
    // coordinates and does no arithmetic on them.
    if (result.mVertexCoords[face.mVertexIndices[c]] != original.mVertexCoords[before.mVertexIndices[c]])
      return ::testing::AssertionFailure() << "position at corner " << c;
    if (!before.mNormalIndices.empty()) {
      if (result.mVertexNormals[face.mNormalIndices[c]] != original.mVertexNormals[before.mNormalIndices[c]] * sign)
        return ::testing::AssertionFailure() << "normal at corner " << c;
    } else if (!face.mNormalIndices.empty()) {
      // For a face normal of (0, 0, 1), an outer face expects (0, 0, 1) and a hole (0, 0, -1);
      // under flip the two signs swap.
      const V derived = (hole ? -before.mNormal : before.mNormal) * sign;
      if (result.mVertexNormals[face.mNormalIndices[c]] != derived)
        return ::testing::AssertionFailure() << "derived normal at corner " << c;
    }
    // Three outcomes pass: the layer is in both records with equal uvs, in neither, or only in the
    // result with (0, 0) at the corner. A layer that got lost fails in the first branch.
    for (uint32_t k = 0; k < 10; ++k) {
      if (before.mIndexLayers.hasLayer(k)) {
        if (!face.mIndexLayers.hasLayer(k) ||
            result.mUVSets[k][face.mIndexLayers.at(k, c)] != original.mUVSets[k][before.mIndexLayers.at(k, c)])
          return ::testing::AssertionFailure() << "uv set " << k << " at corner " << c;
      } else if (face.mIndexLayers.hasLayer(k) && result.mUVSets[k][face.mIndexLayers.at(k, c)] != UV(0, 0)) {
        return ::testing::AssertionFailure() << "filler uv set " << k << " at corner " << c;
      }
    }
    for (uint32_t k : {util::FaceIndexLayers::kEdgeTagLayer, util::FaceIndexLayers::kVertexTagLayer}) {
      // Reads the tags through each mesh's own table, so renumbered indices still compare equal. A
      // missing layer and a kNoIndex entry both give an empty set, which lets append add a layer
      // of kNoIndex entries to a face that had none.
      auto tags = [](const Mesh& m, const MeshFace& f, uint32_t k, uint32_t c) {
        const uint32_t t = f.mIndexLayers.hasLayer(k) ? f.mIndexLayers.at(k, c) : kNoIndex;
        return t == kNoIndex ? util::TagSet() : m.mTagSets[t];
      };
      if (tags(result, face, k, c) != tags(original, before, k, c))
        return ::testing::AssertionFailure() << "tag layer " << k << " at corner " << c;
    }
  }
  auto faceTags = [](const Mesh& m, uint32_t t) { return t == kNoIndex ? util::TagSet() : m.mTagSets[t]; };
  if (faceTags(result, face.mTagSet) != faceTags(original, before.mTagSet))
    return ::testing::AssertionFailure() << "face tags";
  if (materialOf(result, r).getValues() != materialOf(original, r0).getValues())
    return ::testing::AssertionFailure() << "material";
  if (result.isListedHole(r) != original.isListedHole(r0))
    return ::testing::AssertionFailure() << "hole";
  return ::testing::AssertionSuccess();
}

// Test append on random pairs: invariants hold, the target's records are
// unchanged and the source's follow them (reversed and negated under flip).
TEST(MeshAppend, RandomPairsKeepEveryRecord) {
  for (uint32_t seed = 0; seed < 600; ++seed) {
    // Both meshes come from one generator, so the seed alone fixes the pair, while the second mesh
    // continues the sequence and differs from the first.
    std::mt19937 rng(seed);
    const Mesh target = randomMesh(rng, "target");
    const Mesh source = randomMesh(rng, "source");
    // Odd seeds append with flip and even seeds without, so each mode gets 300 pairs.
    const bool flip = seed % 2 == 1;
    // Append works on a copy, which keeps the target as the reference for the record checks below.
    Mesh result(target);
    result.append(source, true, flip);
    ASSERT_TRUE(vrdtest::checkMeshInvariants(result)) << seed;
    ASSERT_EQ(result.mFaces.size(), target.mFaces.size() + source.mFaces.size());
    // Passes false even when the append was flipped: flip concerns the source's records, and the
    // target's must keep their index, direction and normals.
    for (uint32_t f = 0; f < target.mFaces.size(); ++f)
      ASSERT_TRUE(followsRecord(result, f, target, f, false)) << "seed " << seed << " target face " << f;
    for (uint32_t f = 0; f < source.mFaces.size(); ++f)
      ASSERT_TRUE(followsRecord(result, uint32_t(target.mFaces.size()) + f, source, f, flip))
          << "seed " << seed << " source face " << f;
    // Source vertex v lands at V0 + v. If either mesh has a per-vertex layer the result must have
    // one entry for every vertex, with kNoIndex for source vertices that brought none.
    const uint32_t V0 = uint32_t(target.mVertexCoords.size());
    if (!target.mVertexLayers.empty() || !source.mVertexLayers.empty()) {
      ASSERT_EQ(result.mVertexLayers[0].size(), result.mVertexCoords.size());
      for (uint32_t v = 0; v < source.mVertexCoords.size(); ++v)
        EXPECT_EQ(result.mVertexLayers[0][V0 + v],
                  source.mVertexLayers.empty() ? kNoIndex : source.mVertexLayers[0][v]);
    }
  }
}

// Builds a row of unit squares along x, each with four vertices of its own even where neighbours
// touch. Face f therefore uses vertices 4f to 4f + 3, which is what the index lists expected in
// the tests rely on. The corners run counter-clockwise seen from +z, so the face normals are (0,
// 0, 1).
Mesh quads(const std::string& name, uint32_t count, const util::Material& material) {
  std::vector<V> coords;
  std::vector<MeshFace> faces;
  for (uint32_t f = 0; f < count; ++f) {
    const uint32_t b = uint32_t(coords.size());
    coords.insert(coords.end(), {V(f, 0, 0), V(f + 1, 0, 0), V(f + 1, 1, 0), V(f, 1, 0)});
    faces.emplace_back(IndexList{b, b + 1, b + 2, b + 3});
  }
  Mesh mesh(name, coords, faces, material);
  mesh.updateFaceNormals();
  return mesh;
}

// Test appending: a uv set new to the target, a source without uvs, holes with
// derived normals under flip, and an empty target.
TEST(MeshAppend, UVSetsHolesAndEmptyTarget) {
  const util::Material A = tintedMaterial(1), B = tintedMaterial(2);
  { // uv set 2 new to a target of 3 faces
    Mesh target = quads("t", 3, A);
    Mesh source = quads("s", 1, A);
    source.mUVSets[2] = {{5, 5}, {6, 6}};
    const uint32_t uv[] = {0, 1, 1, 0};
    source.mFaces[0].mIndexLayers.setLayer(2, uv, 4);
    target.append(source, true, false);
    // The filler (0, 0) takes index 0 and is shared by the three target faces. The source's two
    // entries follow it, so its indices 0, 1, 1, 0 each go up by one to 1, 2, 2, 1.
    EXPECT_EQ(target.mUVSets[2], (std::vector<UV>{{0, 0}, {5, 5}, {6, 6}}));
    for (uint32_t f = 0; f < 3; ++f)
      EXPECT_EQ(target.mFaces[f].mIndexLayers.mValues, (IndexList{0, 0, 0, 0}));
    EXPECT_EQ(target.mFaces[3].mIndexLayers.mValues, (IndexList{1, 2, 2, 1}));
    EXPECT_TRUE(target.mMaterials.empty()); // same material: no runs
  }
  { // a source without uvs gets one (0, 0) per face in the target's set 0
    Mesh target = quads("t", 1, A);
    target.mUVSets[0] = {{1, 1}};
    target.mFaces[0].mIndexLayers.fillLayer(0, 4, 0);
    target.append(quads("s", 2, B), true, false);
    // Here the filler is not shared: the two source faces get entries 1 and 2 of their own,
    // whereas the target faces in the case above all point to one entry.
    EXPECT_EQ(target.mUVSets[0], (std::vector<UV>{{1, 1}, {0, 0}, {0, 0}}));
    EXPECT_EQ(target.mFaces[1].mIndexLayers.mValues, (IndexList{1, 1, 1, 1}));
    EXPECT_EQ(target.mFaces[2].mIndexLayers.mValues, (IndexList{2, 2, 2, 2}));
    EXPECT_EQ(target.mMaterials, (std::vector<util::Material>{A, B}));
    EXPECT_EQ(target.mMaterialStarts, (IndexList{0, 1}));
  }
  { // holes, and derived normals (negated for the hole) with flip
    // The target has normals and the source has none, so append must derive them from the face
    // normals, one entry per source face. Source face 0 is an outer face and gets (0, 0, 1) at
    // index 1; face 1 is a hole and gets (0, 0, -1) at index 2.
    Mesh target = quads("t", 2, A);
    target.mHoles = {0, 1, kNoIndex};
    target.mVertexNormals = {V(0, 0, 1)};
    for (MeshFace& f : target.mFaces)
      f.mNormalIndices = {0, 0, 0, 0};
    Mesh source = quads("s", 2, A);
    source.mHoles = {0, 1, kNoIndex};
    // Copied before the first append, so both appends start from the same target.
    Mesh flipped(target);
    target.append(source, true, false);
    EXPECT_EQ(target.mHoles, (IndexList{0, 1, kNoIndex, 2, 3, kNoIndex}));
    EXPECT_EQ(target.mVertexNormals, (std::vector<V>{{0, 0, 1}, {0, 0, 1}, {0, 0, -1}}));
    EXPECT_EQ(target.mFaces[2].mNormalIndices, (IndexList{1, 1, 1, 1}));
    EXPECT_EQ(target.mFaces[3].mNormalIndices, (IndexList{2, 2, 2, 2}));
    flipped.append(source, true, true);
    EXPECT_EQ(flipped.mVertexNormals, (std::vector<V>{{0, 0, 1}, {0, 0, -1}, {0, 0, 1}}));
    EXPECT_EQ(flipped.mFaces[0].mVertexIndices, (IndexList{0, 1, 2, 3}));
    // Source corners 0, 1, 2, 3 move up by the target's 8 vertices to 8, 9, 10, 11. The reversed
    // face starts at 9, so its first edge is still the one between 8 and 9, walked the other way.
    EXPECT_EQ(flipped.mFaces[2].mVertexIndices, (IndexList{9, 8, 11, 10}));
    EXPECT_EQ(flipped.mFaces[2].mNormal, V(0, 0, -1));
  }
  { // an empty target takes the source's material
    Mesh target("empty", A);
    Mesh source = quads("s", 2, B);
    source.mMaterials = {A, B};
    source.mMaterialStarts = {0, 1};
    target.append(source, true, false);
    // mMaterial changes from A to B here because the target had no records. MaterialRuns below
    // shows that a target with faces keeps its own.
    EXPECT_EQ(target.mMaterial, B);
    EXPECT_EQ(target.mMaterials, source.mMaterials);
    EXPECT_EQ(target.mMaterialStarts, source.mMaterialStarts);
  }
}

// Test the five material cases; K is the first appended record's index
// (points, else lines, else faces).
TEST(MeshAppend, MaterialRuns) {
  const util::Material A = tintedMaterial(1), B = tintedMaterial(2), C = tintedMaterial(3);
  // One case: the target's runs, the source's single material and runs, and the runs expected
  // afterwards. The target's single material is A throughout.
  struct Row {
    const char* what;
    std::vector<util::Material> targetList;
    IndexList targetStarts;
    util::Material sourceMaterial;
    std::vector<util::Material> sourceList;
    IndexList sourceStarts;
    std::vector<util::Material> list;
    IndexList starts;
  };
  // The target has 3 faces, so K is 3. In "source list, first equal" the source's A run joins the
  // target's A, and its start 1 becomes 3 + 1 = 4, giving 0, 4. In "both, first differs" nothing
  // joins, so the source's starts 0, 1 become 3, 4 after the target's 0, 2. When the source has a
  // list, its single material C plays no part in the expected runs.
  const Row rows[] = {
      {"neither, same", {}, {}, A, {}, {}, {}, {}},
      {"neither, different", {}, {}, B, {}, {}, {A, B}, {0, 3}},
      {"source list, first equal", {}, {}, C, {A, C}, {0, 1}, {A, C}, {0, 4}},
      {"source list, first different", {}, {}, C, {B, C}, {0, 1}, {A, B, C}, {0, 3, 4}},
      {"target list, same last", {B, A}, {0, 2}, A, {}, {}, {B, A}, {0, 2}},
      {"target list, different", {B, A}, {0, 2}, C, {}, {}, {B, A, C}, {0, 2, 3}},
      {"both, first equals last", {B, A}, {0, 2}, C, {A, C}, {0, 1}, {B, A, C}, {0, 2, 4}},
      {"both, first differs", {B, A}, {0, 2}, C, {B, C}, {0, 1}, {B, A, B, C}, {0, 2, 3, 4}},
  };
  for (const Row& row : rows) {
    Mesh target = quads("t", 3, A);
    target.mMaterials = row.targetList;
    target.mMaterialStarts = row.targetStarts;
    Mesh source = quads("s", 2, row.sourceMaterial);
    source.mMaterials = row.sourceList;
    source.mMaterialStarts = row.sourceStarts;
    target.append(source, true, false);
    EXPECT_EQ(target.mMaterials, row.list) << row.what;
    EXPECT_EQ(target.mMaterialStarts, row.starts) << row.what;
    EXPECT_EQ(target.mMaterial, A) << row.what;
  }
  // K follows points, then lines.
  Mesh points("p", {V(0, 0, 0), V(1, 0, 0)}, {}, {MeshFace(0, V(0, 1, 0)), MeshFace(1, V(0, 1, 0))}, A);
  Mesh morePoints("q", {V(2, 0, 0)}, {}, {MeshFace(0, V(0, 1, 0))}, B);
  points.append(morePoints, true, false);
  // The target has two points, so the appended point is record 2 and B's run starts there. Its
  // vertex index moves from 0 to 2 as well, past the target's two vertices.
  EXPECT_EQ(points.mMaterialStarts, (IndexList{0, 2}));
  EXPECT_EQ(points.mPoints[2].mVertexIndices, (IndexList{2}));
  // Without appendMaterials nothing changes.
  Mesh target = quads("t", 1, A);
  // The materials differ, so the first argument alone decides that no run is recorded.
  target.append(quads("s", 1, B), false, false);
  EXPECT_TRUE(target.mMaterials.empty());
}

// Test that a mesh appended to itself reads a copy: holes 0, 1, -1 become
// 0, 1, -1, 2, 3, -1 (under ASan: no read of a reallocated list).
TEST(MeshAppend, AppendToItself) {
  Mesh mesh = quads("self", 2, tintedMaterial(1));
  mesh.mHoles = {0, 1, kNoIndex};
  mesh.mUVSets[0] = {{0, 0}, {1, 1}};
  for (MeshFace& f : mesh.mFaces)
    f.mIndexLayers.fillLayer(0, 4, 1);
  // The append changes the mesh, so the original records have to be kept aside for comparison.
  // Faces 0 to 3 of the result are then checked against 0, 1, 0, 1 of this copy.
  const Mesh before(mesh);
  mesh.append(mesh, true, false);
  EXPECT_EQ(mesh.mFaces.size(), 4u);
  EXPECT_EQ(mesh.mHoles, (IndexList{0, 1, kNoIndex, 2, 3, kNoIndex}));
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
  for (uint32_t f = 0; f < 4; ++f)
    EXPECT_TRUE(followsRecord(mesh, f, before, f % 2, false)) << f;
}

// Test tag-set remapping into a target table, and a target without tags
// taking the source's table.
TEST(MeshAppend, TagSetsAreRemapped) {
  Mesh target = quads("t", 1, tintedMaterial(1));
  target.mTagSets.findOrAdd(util::TagSet{util::Tag{7}});
  Mesh source = quads("s", 1, tintedMaterial(1));
  source.mTagSets.findOrAdd(util::TagSet{util::Tag{8}});
  source.mTagSets.findOrAdd(util::TagSet{util::Tag{7}});
  // Index 1 is the set holding tag 7, which the target already has at index 0. The set with tag 8
  // is source index 0 and becomes target index 1, so the two indices trade places and a copied
  // index would be noticed.
  source.mFaces[0].mTagSet = 1;
  const uint32_t edge[] = {0, kNoIndex, 1, 0};
  source.mFaces[0].mIndexLayers.setLayer(util::FaceIndexLayers::kEdgeTagLayer, edge, 4);
  source.mLines.emplace_back(0, 1, V(0, 1, 0));
  source.mLines[0].mTagSet = 0;
  Mesh fresh = quads("f", 1, tintedMaterial(1));
  fresh.append(source, false, false);
  EXPECT_EQ(fresh.mTagSets.size(), 2u);
  // A mesh without tag sets takes the source's table in the same order, so index 1 stays 1.
  EXPECT_EQ(fresh.mFaces[1].mTagSet, 1u);
  target.append(source, false, false);
  EXPECT_EQ(target.mFaces[1].mTagSet, 0u);
  // The edge indices 0, none, 1, 0 map to 1, none, 0, 1. The kNoIndex entry must pass through
  // unmapped, as it refers to no set.
  EXPECT_EQ(target.mFaces[1].mIndexLayers.mValues, (IndexList{1, kNoIndex, 0, 1}));
  EXPECT_EQ(target.mLines[0].mTagSet, 1u);
  EXPECT_EQ(target.mLines[0].mVertexIndices, (IndexList{4, 5}));
  EXPECT_TRUE(vrdtest::checkMeshInvariants(target));
}

// Test createBySwapping: the caller's containers end empty, the arrays
// themselves move (same data pointers).
TEST(MeshAppend, CreateBySwapping) {
  std::vector<V> coords(100, V(1, 2, 3));
  std::vector<V> normals(10, V(0, 0, 1));
  std::vector<std::vector<UV>> uvs(3, std::vector<UV>(5));
  std::vector<MeshFace> faces(7, MeshFace(IndexList{0, 1, 2}));
  IndexList holes{0, 1, 2, 3, 4, kNoIndex};
  // Taken before the call, because afterwards the caller's containers hold what the new mesh had.
  // For the uv sets the block of an inner vector is recorded: that block has to survive even
  // though the outer list grows from 3 sets to 10.
  const void* pointers[] = {coords.data(), normals.data(), uvs[1].data(), faces.data()};
  const std::unique_ptr<Mesh> mesh =
      Mesh::createBySwapping("swap", coords, normals, uvs, faces, tintedMaterial(1), holes);
  EXPECT_TRUE(coords.empty() && normals.empty() && faces.empty() && holes.empty());
  EXPECT_EQ(uvs.size(), 10u); // the new mesh's own ten empty sets
  EXPECT_EQ(mesh->mUVSets.size(), 10u);
  EXPECT_EQ(pointers[0], mesh->mVertexCoords.data());
  EXPECT_EQ(pointers[1], mesh->mVertexNormals.data());
  EXPECT_EQ(pointers[2], mesh->mUVSets[1].data());
  EXPECT_EQ(pointers[3], mesh->mFaces.data());
  // The hole list is a small vector: swapping with the new mesh's inline
  // buffer moves its elements, not its block.
  EXPECT_EQ(mesh->mHoles, (IndexList{0, 1, 2, 3, 4, kNoIndex}));
}

// Test the material setters, vertices and per-vertex layers, the uv-set
// edits and the mesh type.
TEST(MeshAppend, SettersAndEdits) {
  const util::Material A = tintedMaterial(1), B = tintedMaterial(2);
  Mesh mesh = quads("m", 2, A);
  // A list of one material is stored as the single material and the run lists stay empty, so the
  // starts passed with it have no effect.
  mesh.setMaterials({B}, {0, 5});
  EXPECT_EQ(mesh.mMaterial, B);
  EXPECT_TRUE(mesh.mMaterials.empty());
  EXPECT_TRUE(mesh.mMaterialStarts.empty());
  mesh.setMaterials({A, B}, {0, 1});
  EXPECT_EQ(mesh.mMaterial, B);
  EXPECT_EQ(mesh.mMaterials.size(), 2u);
  mesh.setMaterial(A);
  EXPECT_TRUE(mesh.mMaterials.empty());

  // Setting layer 1 first makes the list two long, with layer 0 as an empty placeholder. The mesh
  // has 8 vertices, hence 8 entries.
  mesh.setVertexLayer(1, IndexList(8, 3));
  EXPECT_EQ(mesh.mVertexLayers.size(), 2u);
  // Builds the cached box now, so the check after addVertex can tell whether that call left the
  // cache in place.
  mesh.getBoundingBox();
  EXPECT_EQ(mesh.addVertex(V(9, 9, 9)), 8u);
  EXPECT_NE(mesh.mLazy.mBoundingBox, nullptr); // not invalidated
  EXPECT_TRUE(mesh.mVertexLayers[0].empty());
  // A filled layer grows with the new vertex and gets kNoIndex for it, while the empty layer 0
  // stays empty.
  EXPECT_EQ(mesh.mVertexLayers[1].back(), kNoIndex);
  // Removing layer 0 must not shift layer 1, so the list keeps its length. Index 5 is out of range
  // and changes nothing. Once layer 1 goes too, no filled layer is left and the list is emptied.
  mesh.removeVertexLayer(0);
  EXPECT_EQ(mesh.mVertexLayers.size(), 2u);
  mesh.removeVertexLayer(5);
  mesh.removeVertexLayer(1);
  EXPECT_TRUE(mesh.mVertexLayers.empty());

  util::Matrix<double> m;
  // Element 12 moves x by 1, the rest of the matrix leaving the point as it is, so the vertex at
  // (1, 0, 0) projects to (2, 0).
  m[12] = 1;
  mesh.mFaces.emplace_back(); // no corners: loses its layers
  mesh.mFaces.back().mIndexLayers.fillLayer(3, 2, 0);
  mesh.projectUVs(3, m);
  // One entry per corner, not per vertex: two quads give 2 * 4 = 8, with face 1 owning entries 4
  // to 7. The face without corners adds none.
  EXPECT_EQ(mesh.mUVSets[3].size(), 8u);
  EXPECT_EQ(mesh.mUVSets[3][1], UV(2, 0)); // corner (1, 0, 0) moved to x = 2
  EXPECT_EQ(mesh.mFaces[1].mIndexLayers.mValues, (IndexList{4, 5, 6, 7}));
  EXPECT_EQ(mesh.mFaces[2].mIndexLayers.mMask, 0u);
  EXPECT_EQ(mesh.mFaces[2].mIndexLayers.mCount, 0u);
  // Entry 1 goes from (2, 0) to (3, -1) by the offset, then to (6, -3) by the scale. The order
  // matters: scaling first would give (5, -1).
  mesh.offsetUVSet(3, 1, -1);
  mesh.scaleUVSet(3, 2, 3);
  EXPECT_EQ(mesh.mUVSets[3][1], UV(6, -3));
  mesh.deleteUVSet(3);
  EXPECT_TRUE(mesh.mUVSets[3].empty());
  EXPECT_EQ(mesh.mFaces[0].mIndexLayers.mCount, 0u);
  mesh.invalidateCaches(); // after addVertex, the caller's duty
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));

  EXPECT_EQ(Mesh("none").getMeshType(), 0);
  EXPECT_EQ(mesh.getMeshType(), 1);
  // Holds one line and one point. Lines take precedence, so the type is 2 and becomes 3 only once
  // the lines are cleared.
  Mesh lines("l", {V(), V(1, 0, 0)}, {MeshFace(0, 1, V(0, 1, 0))}, {MeshFace(0, V(0, 1, 0))}, A);
  EXPECT_EQ(lines.getMeshType(), 2);
  lines.mLines.clear();
  EXPECT_EQ(lines.getMeshType(), 3);
}

} // namespace

namespace {

// Drops the blocks of records without corners from a corner rendering.
std::string withoutEmptyRecords(const std::string& rendering) {
  std::istringstream in(rendering);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Corner lines are indented by two spaces and header lines are not. A header directly followed
    // by another header, or by the end of the text, has no corners and is dropped: in "a", "  x",
    // "b", "c", "  y" only "b" goes.
    const bool header = lines[i].rfind("  ", 0) != 0;
    const bool empty = header && (i + 1 == lines.size() || lines[i + 1].rfind("  ", 0) != 0);
    if (!empty)
      out += lines[i] + '\n';
  }
  return out;
}

// Test that every compaction keeps the corner rendering (empty records
// aside) and the invariants on random meshes.
TEST(MeshCompaction, RandomMeshesKeepTheirCorners) {
  for (uint32_t seed = 0; seed < 400; ++seed) {
    std::mt19937 rng(seed);
    Mesh mesh = randomMesh(rng, "m");
    Mesh other = randomMesh(rng, "o");
    mesh.append(other, true, false);
    // Unused entries: an extra vertex, normal, uv and tag set.
    mesh.addVertex(V(-1, -1, -1));
    mesh.mVertexNormals.push_back(V(1, 0, 0));
    mesh.mUVSets[4].emplace_back(9, 9);
    mesh.mTagSets.findOrAdd(util::TagSet{util::Tag{99}});
    // Faces that take part in a hole group, as hole or as outer face, are not emptied below.
    // Dropping them would change which faces count as holes, and the renderings could no longer be
    // compared.
    const std::set<uint32_t> holes = vrdtest::listedHoleFaces(mesh);
    for (uint32_t f = 0; f < mesh.mFaces.size(); ++f)
      if (rng() % 4 == 0 && holes.count(f) == 0 && util::FaceHoleMap(mesh.mHoles).getHoles(f) == nullptr) {
        mesh.mFaces[f] = MeshFace();
      }
    // The edits above went straight to the fields, and addVertex leaves the caches as they are, so
    // they have to be dropped by hand.
    mesh.invalidateCaches();
    // Filtered only on this side. After removeEmptyFaces the plain rendering must match it, which
    // also shows that no record without corners is left.
    const std::string before = withoutEmptyRecords(vrdtest::renderCorners(mesh));
    IndexList removed;
    mesh.removeEmptyFaces(&removed);
    ASSERT_TRUE(vrdtest::checkMeshInvariants(mesh)) << seed;
    ASSERT_EQ(vrdtest::renderCorners(mesh), before) << seed;
    const size_t vertices = mesh.mVertexCoords.size();
    // The vertex added above is unused, so at least one must go. If no faces remain, nothing
    // refers to any vertex and the full count is expected.
    EXPECT_GE(mesh.removeUnusedVertices(), mesh.mFaces.empty() ? vertices : 1u);
    mesh.removeUnusedNormals();
    // Merging is called with zeros so that it may join only entries that render alike; the
    // rendering compared below has to stay the same to the letter.
    for (uint32_t k = 0; k < 10; ++k) {
      mesh.removeUnusedUVs(k);
      mesh.mergeUVs(k, 0, 0);
    }
    mesh.removeUnusedTagSets();
    mesh.mergeNormals(0, 0);
    ASSERT_TRUE(vrdtest::checkMeshInvariants(mesh)) << seed;
    ASSERT_EQ(vrdtest::renderCorners(mesh), before) << seed;
    // A second call must find nothing left to remove.
    EXPECT_EQ(mesh.removeUnusedTagSets(), 0u);
  }
}

// The literal record walk of face compaction: every hole group is visited
// for each dropped record, and every material start equal to the record's
// index is lowered by the records dropped so far. The rebuild of the
// material runs follows the walk as written.
struct LiteralCompaction {
  // Starts from the mesh's single material, which stays the expected one unless the rebuild ends
  // with exactly one run.
  explicit LiteralCompaction(const util::Material& single) : material(single) {}
  IndexList removed;
  std::vector<IndexList> faces;
  IndexList holes;
  util::Material material;
  std::vector<util::Material> materials;
  IndexList starts;
};

// Computes what removeEmptyFaces should produce without changing the mesh. It walks the old face
// indices once, with k counting the faces dropped so far and j the material starts already passed,
// which relies on the starts being in ascending order. Hole groups and starts are renumbered
// during the walk; the runs are rebuilt afterwards, when the number of remaining faces is known.
LiteralCompaction compactLiterally(const Mesh& mesh) {
  LiteralCompaction out(mesh.mMaterial);
  std::vector<util::HoleGroup> groups = util::buildHoleGroups(mesh.mHoles);
  IndexList starts = mesh.mMaterialStarts;
  size_t j = 0, k = 0;
  for (uint32_t i = 0; i < mesh.mFaces.size(); ++i) {
    // A loop and not a single test, since empty runs give several equal starts that must all move.
    // It runs before face i itself is counted as dropped, so a start on an emptied face moves to
    // the next face that remains: with starts 0, 2 and faces 0 and 1 emptied, both become 0.
    for (; j < starts.size() && starts[j] == i; ++j)
      starts[j] = static_cast<uint32_t>(i - k);
    if (!mesh.mFaces[i].mVertexIndices.empty()) {
      out.faces.push_back(mesh.mFaces[i].mVertexIndices);
      continue;
    }
    // Comparisons use the old numbers in mOuter and mHoles, while the mNew fields are lowered, so
    // earlier steps do not disturb later ones. Entries already marked kNoIndex are skipped, as
    // lowering the mark would turn it into an index. The walk visits all groups because a face may
    // sit in several. Dropping face 0 from groups (0; 1) and (3; 4) marks the first outer face and
    // turns the second group into (2; 3).
    for (util::HoleGroup& group : groups) {
      if (group.mOuter == i)
        group.mNewOuter = kNoIndex;
      else if (group.mNewOuter != kNoIndex && group.mOuter > i)
        --group.mNewOuter;
      for (size_t p = 0; p < group.mHoles.size(); ++p)
        if (group.mHoles[p] == i)
          group.mNewHoles[p] = kNoIndex;
        else if (group.mNewHoles[p] != kNoIndex && group.mHoles[p] > i)
          --group.mNewHoles[p];
    }
    out.removed.push_back(i);
    ++k;
  }
  const size_t w = out.faces.size();
  out.materials = mesh.mMaterials;
  out.starts = starts;
  bool rebuild = false;
  // A rebuild is needed when two starts meet, which means a run lost its faces, or when a start
  // lies past the last remaining face. If nothing was dropped, the runs are left as they came,
  // empty ones included.
  for (size_t l = 1; k > 0 && l < starts.size(); ++l)
    rebuild = rebuild || starts[l] == starts[l - 1] || starts[l] >= w;
  if (rebuild) {
    out.materials.clear();
    out.starts.clear();
    for (size_t m = 0; m < starts.size() && starts[m] < w; ++m) {
      // Of several equal starts the last one owns the faces; the runs before it are empty and
      // skipped.
      if (m + 1 < starts.size() && starts[m] == starts[m + 1])
        continue;
      // With M1, M2, M1 at 0, 2, 4 and faces 2 and 3 emptied, the starts become 0, 2, 2. M2 is
      // skipped as empty and the second M1 joins the first, which leaves a single run.
      if (!out.materials.empty() && mesh.mMaterials[m] == out.materials.back())
        continue;
      out.starts.push_back(starts[m]);
      out.materials.push_back(mesh.mMaterials[m]);
    }
    // One remaining run is stored as the single material with empty lists, the same form
    // setMaterials gives to a list of one.
    if (out.materials.size() == 1) {
      out.material = out.materials[0];
      out.materials.clear();
      out.starts.clear();
    }
  }
  if (!mesh.mHoles.empty())
    util::writeHoleGroups(groups, out.holes);
  return out;
}

// Test face compaction, which renumbers hole groups and material starts in
// one pass, against the literal walk on random meshes where outer faces,
// holes and whole material runs are emptied (faces may sit in several
// groups, runs may be empty).
TEST(MeshCompaction, OnePassRenumberingMatchesTheRecordWalk) {
  const util::Material palette[] = {tintedMaterial(1), tintedMaterial(2), tintedMaterial(3)};
  for (uint32_t seed = 0; seed < 2000; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](uint32_t n) { return uint32_t(rng() % n); };
    const uint32_t faceCount = 1 + pick(30);
    std::vector<MeshFace> faces;
    for (uint32_t f = 0; f < faceCount; ++f)
      faces.push_back(pick(3) == 0 ? MeshFace() : MeshFace(IndexList{f, f + 1, f + 2}));
    // Face f uses vertices f to f + 2, so the last one needs index faceCount + 1, hence the two
    // extra vertices. The triples differ from face to face, so a lost or reordered face is
    // noticed.
    Mesh mesh("w", std::vector<V>(faceCount + 2), faces);
    // Up to four groups of one outer face and one to three holes, drawn freely, so a face can
    // repeat within a group or across groups.
    for (uint32_t g = pick(5); g > 0; --g) {
      mesh.mHoles.push_back(pick(faceCount));
      for (uint32_t h = 1 + pick(3); h > 0; --h)
        mesh.mHoles.push_back(pick(faceCount));
      mesh.mHoles.push_back(kNoIndex);
    }
    if (pick(3) != 0) {
      mesh.mMaterialStarts = {0};
      mesh.mMaterials = {palette[pick(3)]};
      for (uint32_t m = pick(5); m > 0; --m) {
        // Steps of 0 to 3 keep the starts ascending, and a step of 0 makes an empty run. The cap
        // keeps a start from passing the last face.
        mesh.mMaterialStarts.push_back(std::min(faceCount - 1, mesh.mMaterialStarts.back() + pick(4)));
        mesh.mMaterials.push_back(palette[pick(3)]);
      }
    }
    // Must be computed before removeEmptyFaces changes the mesh.
    const LiteralCompaction expected = compactLiterally(mesh);
    IndexList removed;
    mesh.removeEmptyFaces(&removed);
    EXPECT_EQ(removed, expected.removed) << seed;
    ASSERT_EQ(mesh.mFaces.size(), expected.faces.size()) << seed;
    for (size_t f = 0; f < mesh.mFaces.size(); ++f)
      EXPECT_EQ(mesh.mFaces[f].mVertexIndices, expected.faces[f]) << seed << " face " << f;
    EXPECT_EQ(mesh.mHoles, expected.holes) << seed;
    EXPECT_EQ(mesh.mMaterialStarts, expected.starts) << seed;
    EXPECT_EQ(mesh.mMaterials, expected.materials) << seed;
    EXPECT_EQ(mesh.mMaterial, expected.material) << seed;
  }
}

// Test the compaction cases as one set.
TEST(MeshCompaction, Cases) {
  const util::Material M1 = tintedMaterial(1), M2 = tintedMaterial(2), M3 = tintedMaterial(3);
  { // normals (0,0,1), (0,0,1), (1,0,0): one merged, indices 1, 2 -> 0, 1
    Mesh mesh = quads("n", 1, M1);
    mesh.mVertexNormals = {V(0, 0, 1), V(0, 0, 1), V(1, 0, 0)};
    mesh.mFaces[0].mNormalIndices = {0, 1, 2, 1};
    EXPECT_EQ(mesh.mergeNormals(1e-8, 0), 1u);
    EXPECT_EQ(mesh.mFaces[0].mNormalIndices, (IndexList{0, 0, 1, 0}));
    EXPECT_EQ(mesh.mVertexNormals.size(), 2u);
    mesh.mUVSets[0] = {{0, 0}, {0, 0}};
    EXPECT_EQ(mesh.mergeUVs(0, 1, 2), 0u);
    EXPECT_EQ(mesh.mUVSets[0].size(), 2u);
  }
  { // faces 0-2, face 1 empty, holes 0, 1, -1: the group goes
    Mesh mesh = quads("h", 3, M1);
    mesh.mHoles = {0, 1, kNoIndex};
    mesh.mFaces[1] = MeshFace();
    // Filled beforehand to show that the call replaces the list's contents and does not add to
    // them.
    IndexList removed{5};
    mesh.removeEmptyFaces(&removed);
    EXPECT_EQ(mesh.mFaces.size(), 2u);
    EXPECT_TRUE(mesh.mHoles.empty());
    EXPECT_EQ(removed, (IndexList{1}));
  }
  { // an outer face dropped: its holes stay as faces, the group goes; a
    // later group is renumbered
    Mesh mesh = quads("h", 5, M1);
    // Dropping face 0 ends the first group, and face 1 remains as an ordinary face at index 0. The
    // second group moves from 3, 4 to 2, 3.
    mesh.mHoles = {0, 1, kNoIndex, 3, 4, kNoIndex};
    mesh.mFaces[0] = MeshFace();
    mesh.removeEmptyFaces();
    EXPECT_EQ(mesh.mHoles, (IndexList{2, 3, kNoIndex}));
  }
  struct Row {
    const char* what;
    uint32_t faces;
    std::vector<util::Material> materials;
    IndexList starts;
    std::vector<uint32_t> emptied;
    util::Material single;
    std::vector<util::Material> list;
    IndexList listStarts;
  };
  // In "nothing to rebuild" dropping face 0 lowers the later starts 2, 4 to 1, 3 and the single
  // material M3 is left alone. In "empty run" the starts 0, 2, 2 become 0, 1, 1; M2 covers no face
  // and goes, which leaves M1 and M3 at 0 and 1.
  const Row rows[] = {
      {"first run emptied", 4, {M1, M2}, {0, 2}, {0, 1}, M2, {}, {}},
      {"middle run emptied, ends merge", 6, {M1, M2, M1}, {0, 2, 4}, {2, 3}, M1, {}, {}},
      {"nothing to rebuild", 6, {M1, M2, M3}, {0, 2, 4}, {0}, M3, {M1, M2, M3}, {0, 1, 3}},
      // The mend: an empty run [0, 2, 2] shifts both equal starts.
      {"empty run", 5, {M1, M2, M3}, {0, 2, 2}, {0}, M3, {M1, M3}, {0, 1}},
  };
  for (const Row& row : rows) {
    Mesh mesh = quads("m", row.faces, M3);
    mesh.mMaterials = row.materials;
    mesh.mMaterialStarts = row.starts;
    // Collects the materials of the faces that will remain, in order and before anything is
    // emptied, so before[f] belongs to face f of the compacted mesh.
    std::vector<util::Material> before;
    for (uint32_t f = 0; f < row.faces; ++f)
      if (std::find(row.emptied.begin(), row.emptied.end(), f) == row.emptied.end())
        before.push_back(materialOf(mesh, f));
    for (uint32_t f : row.emptied)
      mesh.mFaces[f] = MeshFace();
    mesh.removeEmptyFaces();
    EXPECT_EQ(mesh.mMaterial, row.single) << row.what;
    EXPECT_EQ(mesh.mMaterials, row.list) << row.what;
    EXPECT_EQ(mesh.mMaterialStarts, row.listStarts) << row.what;
    for (uint32_t f = 0; f < mesh.mFaces.size(); ++f)
      EXPECT_EQ(materialOf(mesh, f), before[f]) << row.what << " face " << f;
  }
  { // no records: coordinates, layers and selection emptied
    Mesh mesh("v", {V(), V(1, 0, 0)}, std::vector<MeshFace>());
    mesh.mVertexLayers = {IndexList{1, 2}};
    util::VertexSelection selection(2);
    selection.set();
    EXPECT_EQ(mesh.removeUnusedVertices(&selection), 2u);
    EXPECT_TRUE(mesh.mVertexCoords.empty());
    EXPECT_TRUE(mesh.mVertexLayers.empty());
    EXPECT_EQ(selection.size(), 0u);
  }
  { // the selection follows the vertices
    // Vertex 0 is unused. The others keep their order and move down by one, so the face 1, 3, 2
    // becomes 0, 2, 1 and the selected vertex 3 is found at 2.
    Mesh mesh("s", {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0)}, {MeshFace(IndexList{1, 3, 2})});
    util::VertexSelection selection(4);
    selection.set(3);
    EXPECT_EQ(mesh.removeUnusedVertices(&selection), 1u);
    EXPECT_EQ(mesh.mFaces[0].mVertexIndices, (IndexList{0, 2, 1}));
    EXPECT_EQ(selection.size(), 3u);
    EXPECT_TRUE(selection[2]);
    EXPECT_FALSE(selection[0]);
  }
  { // a line mesh's uv set is unused; tag sets -1 keep nothing alive
    Mesh lines("l", {V(), V(1, 0, 0)}, {MeshFace(0, 1, V(0, 1, 0))}, {}, M1);
    lines.mUVSets[0] = {{1, 1}, {2, 2}};
    lines.mTagSets.findOrAdd(util::TagSet{util::Tag{1}});
    EXPECT_EQ(lines.removeUnusedUVs(0), 2u);
    EXPECT_TRUE(lines.mUVSets[0].empty());
    EXPECT_EQ(lines.removeUnusedTagSets(), 1u);
  }
  { // deleteHoles: hole faces and their vertices go, the list empties
    Mesh mesh = quads("d", 3, M1);
    mesh.mHoles = {0, 1, kNoIndex};
    // Fills the cached box first, so deleteHoles runs on a mesh that already has a cache.
    mesh.getBoundingBox();
    mesh.deleteHoles();
    EXPECT_EQ(mesh.mFaces.size(), 2u);
    // The three quads have 12 vertices, and the hole face takes its own 4 with it.
    EXPECT_EQ(mesh.mVertexCoords.size(), 8u);
    EXPECT_TRUE(mesh.mHoles.empty());
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
  }
  std::vector<MeshFace> faces{MeshFace(IndexList{1}), MeshFace(), MeshFace(IndexList{2})};
  util::removeEmptyFaceRecords(faces);
  // An ASSERT, because the next line reads faces[1]. The record with vertex 2 has moved there from
  // index 2, so the order is kept.
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[1].mVertexIndices, (IndexList{2}));
}

} // namespace
