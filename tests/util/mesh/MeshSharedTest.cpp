//===- tests/util/mesh/MeshSharedTest.cpp - The mesh types as a host sees them
//
// Linked against the shared core: every exported routine of the mesh
// foundation is reached through the public headers only.
//
//===----------------------------------------------------------------------===//
#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/TagSetTable.h"
#include "util/TrimPlane.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using V = util::Vector3<double>;

// Test that the arithmetic routines are reachable and answer as documented.
TEST(MeshShared, ArithmeticThroughTheSharedCore) {
  util::Matrix<double> rotation, cofactor, frame;
  util::rotationMatrixXYZ(rotation, 0, 0, 90);
  util::rotateMatrix4XYZ(rotation, V(0, 0, 0));
  util::cofactorMatrix4(rotation, cofactor);
  util::makeFrameFromNormal(frame, V(0, 0, 1), 0);
  V out;
  EXPECT_EQ(rotation.transformPoint(out, V(1, 0, 0)), V(0, 1, 0));
  EXPECT_EQ(cofactor, rotation);
  EXPECT_EQ(util::sinDeg(90) + util::cosDeg(180), 0.0);
  EXPECT_EQ(util::angleBetweenUnitVectors(V(1, 0, 0), V(1, 0, 0)), 0.0);
  util::BoundingBox box;
  EXPECT_EQ(util::computeBoundingBox(box, {V(1, 2, 3)})[3], 1.0);
  double s = 0;
  EXPECT_TRUE(util::intersectLines(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 1, 0), 1, out, s));
  std::ostringstream text;
  text.imbue(std::locale::classic());
  util::writeVector3(text, V(1, 0.5, -2));
  EXPECT_EQ(text.str(), "(1, 0.5, -2)");
  try {
    throw util::Matrix<double>::SingularMatrixException();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Matrix is singular, operation not possible.");
  }
}

// Test that meshes, face records, tag sets and trim planes work through the
// shared core.
TEST(MeshShared, MeshTypesThroughTheSharedCore) {
  util::Mesh mesh("shared", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {util::MeshFace(util::IndexList{0, 1, 2})});
  mesh.mFaces[0].mNormal = V(0, 0, 1);
  mesh.mFaces[0].mIndexLayers.fillLayer(10, 3, 0);
  mesh.mFaces[0].reverse();
  mesh.mFaces[0].rotateStart(1);
  const uint32_t set = mesh.mTagSets.addTag(util::kNoTagSet, util::Tag{0, 1});
  EXPECT_TRUE(mesh.mTagSets.matches(set, util::TagQuery{util::kTagQueryAnyOne}));
  EXPECT_EQ(mesh.faceMaterialIndex(0), 0u);
  const util::Mesh copy(mesh);
  EXPECT_EQ(copy.mFaces[0].mVertexIndices, (util::IndexList{2, 1, 0}));
  EXPECT_FALSE(util::isReflexCorner(copy.mVertexCoords, copy.mFaces[0], 0));
  util::Matrix<double> frame;
  util::Mesh::computeFaceFrameAtCorner(frame, copy, 0, 0);
  util::TrimPlane plane("trim", copy.mVertexCoords, copy.mFaces[0], V(0, 0, 0), V(0, 2, 0));
  plane.classify();
  EXPECT_EQ(plane.mVertical, 1);
}

} // namespace
