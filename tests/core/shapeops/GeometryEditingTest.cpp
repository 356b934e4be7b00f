//===- tests/core/shapeops/GeometryEditingTest.cpp ------------------------===//
#include "PlacedOrientation.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/TagNameTable.h"
#include "core/derivation/TagUtils.h"
#include "support/MeshFixtures.h"
#include "support/ShapeOpsFixture.h"
#include "util/TrimPlane.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using util::MeshFace;
using util::Vector3;
using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;

// Wraps a copy of the mesh in a new proxy, so the caller's mesh stays as it was and can serve as
// the reference in later comparisons. A test that checks proxy identity has to read the proxy's
// address after this call, because the call replaces the proxy.
void setMesh(Shape& shape, const util::Mesh& mesh) {
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", new util::Mesh(mesh))));
}

/// The unit box with one tag on every face, one on edge 0 of every face.
util::Mesh taggedBox() {
  util::Mesh box = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
  // The second argument selects the components to tag: 1 is the faces and 2 is edge 0. These
  // numbers are not those of the TagQueryComponentSelector argument that deleteTags takes.
  box.addTag(util::Tag{0, 1}, 1);
  box.addTag(util::Tag{0, 2}, 2);
  return box;
}

/// Signed volume of the faces (divergence theorem over a fan per face).
double signedVolume(const util::Mesh& mesh) {
  // Each face is split into triangles from its corner 0, so a quad gives k = 1 and k = 2. A
  // triangle adds the signed volume of the tetrahedron it forms with the origin. For a closed mesh
  // the sum does not depend on where the origin lies: the unit box gives 1 with outward faces and
  // -1 with reversed ones. Faces with fewer than three corners add nothing.
  double volume = 0;
  for (const MeshFace& face : mesh.mFaces)
    for (uint32_t k = 1; k + 1 < face.getCornerCount(); ++k) {
      const Vector3<double>& a = mesh.mVertexCoords[face.mVertexIndices[0]];
      const Vector3<double>& b = mesh.mVertexCoords[face.mVertexIndices[k]];
      const Vector3<double>& c = mesh.mVertexCoords[face.mVertexIndices[k + 1]];
      volume += a.dot(b.cross(c)) / 6.0;
    }
  return volume;
}

/// Pushes a string argument, as a rule pushes it before the call.
void pushText(ShapeOpsFixture& fixture, const std::wstring& text) {
  // The string has to be on the operand stack before fixture.call runs, since the call sites name
  // "string" in the signature but hand over the remaining arguments alone.
  fixture.processor().mOperandStack.pushObject(StackObject(std::make_shared<std::wstring>(text)));
}

// Sums over all meshes of the shape, so a result of 0 means that no mesh has a tag set left.
size_t tagSetCount(const Shape& shape) {
  size_t count = 0;
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
    count += mesh->mTagSets.size();
  return count;
}

TEST(GeometryEditing, ReduceGeometry) {
  {
    ShapeOpsFixture fixture;
    setMesh(fixture.shape(), taggedBox());
    fixture.shape().mScopeSize = Vector3<double>(2, 2, 2);
    // An amount of 0.0 removes no vertices but still strips the tags. The scope size of 2 differs
    // from the box's extent of 1, so a refit of the scope to the mesh would show in the size check
    // below.
    fixture.call("reduceGeometry", "float", 0.0);
    EXPECT_EQ(8u, fixture.shape().mGeometry->mMeshes[0]->mVertexCoords.size());
    EXPECT_EQ(0u, tagSetCount(fixture.shape())) << "every tag goes";
    EXPECT_EQ(Vector3<double>(2, 2, 2), fixture.shape().mScopeSize) << "no refit";
    EXPECT_TRUE(fixture.messages().empty());
  }
  {
    ShapeOpsFixture fixture;
    setMesh(fixture.shape(), vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}));
    // Comparing the proxy's address detects a rebuild even if the new mesh were equal to the old
    // one.
    const GeometryAssetProxy* before = fixture.shape().mGeometry.get();
    fixture.call("reduceGeometry", "float", 0.0);
    EXPECT_EQ(before, fixture.shape().mGeometry.get()) << "untagged: nothing changes";
  }
  {
    ShapeOpsFixture fixture;
    // At the other end of the range, the fixture's own geometry shrinks to three vertices per
    // mesh, a single triangle's worth.
    fixture.call("reduceGeometry", "float", 1.0);
    for (const util::Mesh* mesh : fixture.shape().mGeometry->mMeshes)
      EXPECT_EQ(3u, mesh->mVertexCoords.size());
  }
}

TEST(GeometryEditing, RectifyAngles) {
  // A quad facing up whose side leans 10 degrees off the z axis.
  const double lean = std::tan(10.0 * M_PI / 180.0) * 4.0;
  // The lean is tan(10 degrees) * 4, about 0.705, so the first side runs from (0, 0, 0) to (0.705,
  // 0, 4) while the other three follow the x and z axes.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {lean, 0, 4}, {4, 0, 4}, {4, 0, 0}};
  util::Mesh leaning("lean", coords, std::vector<MeshFace>{MeshFace({0, 1, 2, 3})});
  leaning.updateFaceNormals();
  // Returns the whole fixture, because the shape read by the checks belongs to it and has to
  // outlive the lambda. The scope size equals the quad's extent of 4 by 0 by 4.
  auto run = [&](double angle) {
    auto fixture = std::make_unique<ShapeOpsFixture>();
    setMesh(fixture->shape(), leaning);
    fixture->shape().mScopeSize = Vector3<double>(4, 0, 4);
    fixture->call("rectify", "float", angle);
    return fixture;
  };
  // Zero and negative angles must leave the very same proxy in place, not merely equal
  // coordinates.
  for (const double none : {0.0, -5.0}) {
    auto fixture = std::make_unique<ShapeOpsFixture>();
    setMesh(fixture->shape(), leaning);
    const GeometryAssetProxy* before = fixture->shape().mGeometry.get();
    fixture->call("rectify", "float", none);
    EXPECT_EQ(before, fixture->shape().mGeometry.get()) << none;
  }
  // Raising the angle from 45 to 60 must change neither the vertices nor the scope. The last check
  // keeps this from passing when both runs do nothing.
  const auto at45 = run(45.0);
  const auto at60 = run(60.0);
  EXPECT_EQ(at45->shape().mGeometry->mMeshes[0]->mVertexCoords, at60->shape().mGeometry->mMeshes[0]->mVertexCoords);
  EXPECT_EQ(at45->shape().mScopeSize, at60->shape().mScopeSize);
  const auto& rectified = at45->shape().mGeometry->mMeshes[0]->mVertexCoords;
  EXPECT_NE(leaning.mVertexCoords, rectified) << "the leaning side became straight";
}

TEST(GeometryEditing, NormalModes) {
  // Applies the steps in order, then setNormals with the given mode. A negative mode leaves
  // setNormals out, so a result can come from softenNormals alone.
  auto normalsAfter = [](std::vector<std::pair<const char*, double>> steps, int32_t mode) {
    ShapeOpsFixture fixture;
    setMesh(fixture.shape(), vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}));
    for (const auto& step : steps)
      fixture.call(step.first, "float", step.second);
    if (mode >= 0)
      fixture.call("setNormals", "NormalsMode", EnumArgument{mode});
    return fixture.shape().mGeometry->mMeshes[0]->mVertexNormals;
  };
  EXPECT_TRUE(normalsAfter({{"softenNormals", 180.0}}, 0).empty()) << "hard after soft";
  // Mode 1 must match softening at 180 degrees and mode 2 softening at 30 degrees.
  EXPECT_EQ(normalsAfter({}, 1), normalsAfter({{"softenNormals", 180.0}}, -1));
  EXPECT_EQ(normalsAfter({}, 2), normalsAfter({{"softenNormals", 30.0}}, -1));
  // Without this check, the comparison for mode 1 would also hold between two empty normal lists.
  EXPECT_FALSE(normalsAfter({}, 1).empty());
}

TEST(GeometryEditing, ConformTurnsAnInsideOutBoxOutward) {
  ShapeOpsFixture fixture;
  util::Mesh box = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
  box.reverseFaces();
  // Establishes by two independent means that the box starts inside out; otherwise the checks
  // after the call could pass without any face being turned.
  ASSERT_LT(signedVolume(box), 0);
  setMesh(fixture.shape(), box);
  ASSERT_FALSE(vrdtest::placedMeshesOutward(fixture.shape())) << "CGAL on the inside-out box";
  // The copy has to be taken before the call, while both shapes refer to the same proxy. It shows
  // whether the operation edits its own mesh or the shared one.
  Shape other(fixture.shape(), true);
  fixture.call("setNormals", "NormalsMode", EnumArgument{3});
  EXPECT_NEAR(1.0, signedVolume(*fixture.shape().mGeometry->mMeshes[0]), 1e-12);
  EXPECT_TRUE(vrdtest::placedMeshesOutward(fixture.shape())) << "CGAL";
  EXPECT_LT(signedVolume(*other.mGeometry->mMeshes[0]), 0) << "the shared copy stays";
  EXPECT_FALSE(vrdtest::placedMeshesOutward(other)) << "CGAL on the shared copy";
}

TEST(GeometryEditing, ReverseNormalsTwiceRestores) {
  ShapeOpsFixture fixture;
  // This is a copy and not a reference, since the faces have to survive both calls for the final
  // comparison.
  const std::vector<MeshFace> before = fixture.shape().mGeometry->mMeshes[0]->mFaces;
  fixture.call("reverseNormals", "");
  // One call must change the corner order; otherwise an operation that does nothing would pass the
  // round trip.
  EXPECT_NE(before[0].mVertexIndices, fixture.shape().mGeometry->mMeshes[0]->mFaces[0].mVertexIndices);
  fixture.call("reverseNormals", "");
  const std::vector<MeshFace>& after = fixture.shape().mGeometry->mMeshes[0]->mFaces;
  // Stops the test on a size mismatch, because the loop indexes both lists by the same i.
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].mVertexIndices, after[i].mVertexIndices);
    EXPECT_EQ(before[i].mNormal, after[i].mNormal);
  }
}

TEST(GeometryEditing, ResetGeometryBringsBackTheInitialShape) {
  ShapeOpsFixture fixture;
  auto initial = std::make_unique<Shape>();
  initial->mScopeSize = Vector3<double>(3, 4, 5);
  initial->mScopePosition = Vector3<double>(1, 2, 3);
  initial->mScopeRotation = Vector3<double>(0, 30, 0);
  // The address is noted before the move. Moving the pointer does not relocate the Shape, so the
  // address still identifies its proxy once the context holds it as the root shape.
  const GeometryAssetProxy* initialProxy = initial->mGeometry.get();
  fixture.processor().mDerivationContext->mRootShape = std::move(initial);
  Shape& shape = fixture.shape();
  // Geometry, rotation, pivot and trim planes are all set to values that differ from the initial
  // shape's, so each check below can fail if its part is not reset.
  setMesh(shape, vrdtest::boxMesh({0, 0, 0}, {2, 7, 2}));
  shape.mScopeRotation = Vector3<double>(10, 20, 30);
  shape.mPivotPosition = Vector3<double>(5, 5, 5);
  shape.mTrimPlanes.push_back(
      std::make_shared<util::TrimPlane>(std::string("t"), std::vector<Vector3<double>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                                        MeshFace({0, 1, 2}), Vector3<double>(0, 0, 0), Vector3<double>(1, 0, 0)));
  fixture.call("resetGeometry", "");
  EXPECT_EQ(initialProxy, shape.mGeometry.get()) << "the same object";
  EXPECT_EQ(Vector3<double>(3, 4, 5), shape.mScopeSize);
  EXPECT_EQ(Vector3<double>(1, 2, 3), shape.mScopePosition);
  EXPECT_EQ(Vector3<double>(0, 30, 0), shape.mScopeRotation);
  EXPECT_EQ(Vector3<double>(0, 0, 0), shape.mPivotPosition);
  EXPECT_TRUE(shape.mTrimPlanes.empty());
}

TEST(GeometryEditing, DeleteHoles) {
  // The outer 4 by 4 square takes vertices 0 to 3 and the 2 by 2 hole takes 4 to 7. In the hole
  // list, face 0 is followed by its hole, face 1, and kNoIndex ends the entry.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0},
                                      {1, 0, 1}, {3, 0, 1}, {3, 0, 3}, {1, 0, 3}};
  util::Mesh holed("holed", coords, std::vector<MeshFace>{MeshFace({0, 1, 2, 3}), MeshFace({7, 6, 5, 4})},
                   util::IndexList{0, 1, util::kNoIndex});
  holed.updateFaceNormals();
  {
    ShapeOpsFixture fixture;
    setMesh(fixture.shape(), vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}));
    fixture.shape().mScopeSize = Vector3<double>(2, 3, 4);
    // With no holes to delete, the proxy must remain and the scope must keep its size, though that
    // size does not match the unit box.
    const GeometryAssetProxy* before = fixture.shape().mGeometry.get();
    fixture.call("deleteHoles", "");
    EXPECT_EQ(before, fixture.shape().mGeometry.get());
    EXPECT_EQ(Vector3<double>(2, 3, 4), fixture.shape().mScopeSize);
  }
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  setMesh(shape, holed);
  // The scope stretches the 4 by 4 footprint to 8 by 2, and the rotation and position are nonzero,
  // so an error in rebuilding the placement would move the corners.
  shape.mScopeSize = Vector3<double>(8, 0, 2);
  shape.mScopeRotation = Vector3<double>(0, 35, 0);
  shape.mScopePosition = Vector3<double>(1, 2, 3);
  const std::vector<Vector3<double>> before = vrdtest::placedVertices(shape);
  fixture.call("deleteHoles", "");
  const util::Mesh& mesh = *shape.mGeometry->mMeshes[0];
  EXPECT_EQ(1u, mesh.mFaces.size());
  EXPECT_TRUE(mesh.mHoles.empty());
  const std::vector<Vector3<double>> after = vrdtest::placedVertices(shape);
  // Four vertices remain, which means the hole's corners are gone from the vertex list as well as
  // from the faces.
  ASSERT_EQ(4u, after.size());
  for (const Vector3<double>& p : after) {
    double nearest = 1e300;
    // The first four entries of before are the outer corners. The nearest one is searched for
    // because the order of the vertices may change.
    for (size_t k = 0; k < 4; ++k)
      nearest = std::min(nearest, (before[k] - p).length());
    EXPECT_NEAR(0.0, nearest, 1e-9) << "the outer corners stay where they were";
  }
}

TEST(GeometryEditing, DeleteTags) {
  {
    ShapeOpsFixture fixture;
    setMesh(fixture.shape(), taggedBox());
    Shape other(fixture.shape(), true);
    fixture.call("deleteTags", "");
    EXPECT_EQ(0u, tagSetCount(fixture.shape()));
    EXPECT_NE(0u, tagSetCount(other)) << "the shared proxy keeps its tags";
  }
  {
    ShapeOpsFixture fixture;
    // Intern "a" and "b" as ids 0 and 1 of the context's table, then tag
    // faces with a and edges with b.
    util::TagQuery probe;
    TagNameTable& names = fixture.processor().mDerivationContext->getAutoTags();
    TagUtils::filterTagQuery(names, L"a", probe, nullptr);
    // The id just added for a name is the last entry of the query, so it is read before the next
    // name is filtered into the same probe.
    const uint32_t a = probe.back();
    TagUtils::filterTagQuery(names, L"b", probe, nullptr);
    const uint32_t b = probe.back();
    util::Mesh box = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
    box.addTag(util::Tag{0, a}, 1);
    box.addTag(util::Tag{0, a}, 2);
    box.addTag(util::Tag{0, b}, 3);
    setMesh(fixture.shape(), box);
    Shape other(fixture.shape(), true);
    pushText(fixture, L"a");
    // Selector 2 limits the deletion to faces here: tag a sits on both the faces and edge 0, and
    // the checks below expect it to go from the faces alone.
    fixture.call("deleteTags", "string,TagQueryComponentSelector", EnumArgument{2});
    const util::Mesh& mesh = *fixture.shape().mGeometry->mMeshes[0];
    EXPECT_EQ(util::kNoIndex, mesh.mFaces[0].mTagSet) << "the face tag a went";
    EXPECT_TRUE(mesh.mFaces[0].hasIndexLayer10());
    EXPECT_TRUE(mesh.mFaces[0].hasIndexLayer11());
    EXPECT_NE(util::kNoIndex, mesh.mFaces[0].mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, 0))
        << "the edge tag a stays";
    EXPECT_NE(util::kNoIndex, other.mGeometry->mMeshes[0]->mFaces[0].mTagSet) << "the shared copy keeps it";
    EXPECT_TRUE(fixture.messages().empty());
    (void)b;
  }
}

TEST(GeometryEditing, DeleteTagsWarnsOfMisplacedWildcards) {
  ShapeOpsFixture fixture;
  setMesh(fixture.shape(), taggedBox());
  pushText(fixture, L"a*");
  // The star in "a*" yields exactly one warning, and the list comparison would also reject
  // additional messages.
  fixture.call("deleteTags", "string");
  EXPECT_EQ(std::vector<std::wstring>{L"Tag query contains illegally placed wildcard characters ('?', '*'). The "
                                      L"corresponding characters were filtered out."},
            fixture.messages());
}

TEST(GeometryEditing, EulerAngleDiff) {
  ShapeOpsFixture fixture;
  fixture.call("eulerAngleDiff", "float,float,float,float,float,float,CoordSelector", 0.0, 0.0, 0.0, 0.0, 0.0, 350.0,
               EnumArgument{2});
  // Selector 2 compares the third angles, 0 and 350. Their plain difference is 350, which wraps by
  // a full turn to -10, and the result is left on the operand stack.
  EXPECT_NEAR(-10.0, fixture.processor().mOperandStack.popDouble(), 1e-9);
}

} // namespace
