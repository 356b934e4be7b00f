//===- tests/util/mesh/FaceListUtilsTest.cpp - Rotation, slope, line-plane //
#include "util/FaceListUtils.h"
#include "util/Mesh.h"

#include "support/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Matrix;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;

// Five triangles A..E told apart by their first vertex.
Mesh fiveFaces() {
  std::vector<V> coords;
  std::vector<MeshFace> faces;
  // Face f owns vertices 3f, 3f + 1 and 3f + 2 and shares none with its neighbours, so its first
  // vertex index alone identifies it wherever the list order puts it.
  for (uint32_t f = 0; f < 5; ++f) {
    coords.emplace_back(f, 0, 0);
    coords.emplace_back(f, 0, 1);
    coords.emplace_back(f + 1, 0, 0);
    faces.push_back(MeshFace({3 * f, 3 * f + 1, 3 * f + 2}));
  }
  return Mesh("five", coords, faces);
}

// Dividing the first vertex by 3 gives back the face number: a record starting at vertex 9 reads
// as 3. This works for point records too, as long as they sit on vertices that are multiples of 3.
std::vector<uint32_t> firstVertices(const std::vector<MeshFace>& records) {
  std::vector<uint32_t> out;
  for (const MeshFace& r : records)
    out.push_back(r.mVertexIndices[0] / 3);
  return out;
}

// Test the rotation of the primitive list with its holes and material runs.
TEST(FaceListUtils, RotatePrimitives) {
  const util::Material m1 = vrdtest::tintedMaterial(1), m2 = vrdtest::tintedMaterial(2);
  Mesh mesh = fiveFaces();
  // Face 0 is named by two kinds of check here: as an entry of the hole list and by its place in
  // the face list. Rotating by 2 moves face i to (i + 2) % 5, so entry 0 becomes 2 and entry 3
  // becomes 0, while kNoIndex is a separator and must stay unchanged.
  mesh.mHoles = {0, 3, kNoIndex};
  // Faces 0 to 2 use m1 and faces 3 and 4 use m2. After the rotation the two m2 faces lead, so the
  // second run starts at 2 instead of 3.
  mesh.setMaterials({m1, m2}, {0, 3});
  mesh.rotatePrimitives(2);
  EXPECT_EQ(firstVertices(mesh.mFaces), (std::vector<uint32_t>{3, 4, 0, 1, 2}));
  EXPECT_EQ(mesh.mHoles, (IndexList{2, 0, kNoIndex}));
  ASSERT_EQ(mesh.mMaterials.size(), 2u);
  EXPECT_EQ(mesh.mMaterialStarts, (IndexList{0, 2}));
  EXPECT_EQ(vrdtest::materialIdentity(mesh.mMaterials[0]), vrdtest::materialIdentity(m2));
  EXPECT_EQ(vrdtest::materialIdentity(mesh.mMaterials[1]), vrdtest::materialIdentity(m1));
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));

  // Runs of one material through the list end as the mesh's only material.
  Mesh same = fiveFaces();
  same.mMaterials = {m1, vrdtest::tintedMaterial(1)};
  same.mMaterialStarts = {0, 2};
  same.rotatePrimitives(1);
  EXPECT_TRUE(same.mMaterials.empty());
  EXPECT_EQ(vrdtest::materialIdentity(same.mMaterial), vrdtest::materialIdentity(m1));

  // Both no rotation and a full turn of the five faces must keep the order.
  for (uint64_t k : {0, 5}) {
    Mesh unchanged = fiveFaces();
    unchanged.rotatePrimitives(k);
    EXPECT_EQ(firstVertices(unchanged.mFaces), (std::vector<uint32_t>{0, 1, 2, 3, 4})) << k;
  }
  Mesh lines = fiveFaces();
  // A single line record is enough to keep the faces in place.
  lines.mLines = {MeshFace(0, 1, V(0, 1, 0))};
  lines.rotatePrimitives(1);
  EXPECT_EQ(firstVertices(lines.mFaces), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
  Mesh points = fiveFaces();
  // With points present, the points rotate and the faces stay. The points' vertices 0, 3 and 6
  // read as 0, 1 and 2, and one step brings the last to the front.
  points.mPoints = {MeshFace(0, V(0, 1, 0)), MeshFace(3, V(0, 1, 0)), MeshFace(6, V(0, 1, 0))};
  points.rotatePrimitives(1);
  EXPECT_EQ(firstVertices(points.mPoints), (std::vector<uint32_t>{2, 0, 1}));
  EXPECT_EQ(firstVertices(points.mFaces), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

// The record has no corners, because findSteepestFace is given no coordinates and works from the
// normals.
MeshFace withNormal(const V& n) {
  MeshFace face;
  face.mNormal = n;
  return face;
}

// Test the steepest face: horizontal, vertical and sloped records, the
// cofactor transform under a mirror, the first of equal slopes, and a
// nearly vertical normal whose direction falls back to z and turns.
TEST(FaceListUtils, SteepestFace) {
  // The cofactors of diag(-1, 1, 1) are diag(1, -1, -1), so a normal keeps its x and has y and z
  // negated. The roof normal becomes (0.6, -0.8, 0), which still slopes 36.87 degrees toward +x.
  Matrix<double> mirror;
  mirror[0] = -1;
  const V up(0, 1, 0), wall(1, 0, 0), roof(0.6, 0.8, 0);
  const V almostUp = V(0, 1, -0.0005) * (1.0 / std::sqrt(1 + 0.0005 * 0.0005));
  struct Row {
    const char* what;
    Matrix<double> transform;
    std::vector<V> normals;
    double slope;
    V direction;
  } rows[] = {
      {"empty", Matrix<double>(), {}, 0, {0, 0, 0}},
      {"horizontal", Matrix<double>(), {up}, 0, {0, 0, 0}},
      {"wall", Matrix<double>(), {up, wall}, 90, {1, 0, 0}},
      {"roof", Matrix<double>(), {roof}, 90 - std::acos(0.6) * util::kRadiansToDegrees, {1, 0, 0}},
      {"first of equal slopes",
       Matrix<double>(),
       {V(0, 0.8, 0.6), roof},
       90 - std::acos(0.6) * 57.29577951308232,
       {0, 0, 1}},
      {"mirrored wall", mirror, {wall}, 90, {1, 0, 0}},
      {"mirrored roof", mirror, {roof}, 90 - std::acos(0.6) * util::kRadiansToDegrees, {1, 0, 0}},
      {"almost up",
       Matrix<double>(),
       {almostUp},
       std::asin(0.0005 / std::sqrt(1 + 0.0005 * 0.0005)) * util::kRadiansToDegrees,
       {0, 0, -1}},
  };
  for (const Row& row : rows) {
    std::vector<MeshFace> records;
    for (const V& n : row.normals)
      records.push_back(withNormal(n));
    // Start values that no row expects show that both outputs are written, even for an empty list.
    double slope = -1;
    V direction(9, 9, 9);
    util::findSteepestFace(row.transform, records, slope, direction);
    EXPECT_NEAR(slope, row.slope, 1e-12) << row.what;
    EXPECT_EQ(direction, row.direction) << row.what;
  }
}

// Test the rotated index copy and the line-plane intersection.
TEST(FaceListUtils, RotatedIndicesAndLinePlane) {
  // The target has one corner more than the source, so the trailing 5 shows that corners past the
  // source's length are left alone.
  MeshFace face(IndexList{0, 0, 0, 5});
  util::copyIndicesRotated(IndexList{7, 8, 9}, face);
  EXPECT_EQ(face.mVertexIndices, (IndexList{9, 7, 8, 5}));
  util::copyIndicesRotated(IndexList{4}, face);
  EXPECT_EQ(face.mVertexIndices, (IndexList{4, 7, 8, 5}));
  util::copyIndicesRotated(IndexList{}, face);
  EXPECT_EQ(face.mVertexIndices, (IndexList{4, 7, 8, 5}));

  // A recognisable start value shows that a failed intersection leaves the output unwritten.
  V out(7, 7, 7);
  // The plane is y = 0.5, as the offset is added to the dot product. A rise of 5e-9 counts as
  // parallel and 1.1e-8 does not, so these two calls bracket the limit.
  EXPECT_FALSE(util::intersectLinePlane(out, V(0, 1, 0), -0.5, V(0, 0, 0), V(1, 5e-9, 0)));
  EXPECT_EQ(out, V(7, 7, 7));
  EXPECT_TRUE(util::intersectLinePlane(out, V(0, 1, 0), -0.5, V(0, 0, 0), V(1, 1.1e-8, 0)));
  EXPECT_TRUE(util::intersectLinePlane(out, V(0, 1, 0), -0.5, V(0, -1, 0), V(0, 1, 0)));
  EXPECT_EQ(out, V(0, 0.5, 0));
  // The line starts at y = 1 and rises by 1, so it meets the plane at parameter -0.5.
  EXPECT_TRUE(util::intersectLinePlane(out, V(0, 1, 0), -0.5, V(0, 1, 0), V(0, 2, 0)));
  EXPECT_EQ(out, V(0, 0.5, 0)); // outside the two points
}

} // namespace
