//===- tests/core/components/ComponentShapesTest.cpp ----------------------===//
//
// Child shapes of vertices, edges, faces, groups and face edges; the meshes
// of groups (holes, material runs, tags, tracking records); connected sets;
// keepFaces. Randomised cases check that every child puts its geometry where
// its source element lies in object space, and that connected sets equal a
// union-find over shared edges written here.
//
//===----------------------------------------------------------------------===//
#include "core/components/ComponentMeshes.h"
#include "core/components/ComponentShapes.h"
#include "core/components/ConnectedComponents.h"
#include "core/components/KeepFaces.h"

#include "core/components/Component.h"
#include "core/components/ComponentExtraction.h"
#include "core/components/ComponentGeometry.h"
#include "core/components/ComponentSource.h"
#include "core/components/RunningRuleFixture.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "util/mesh/FaceExtraction.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::MeshFace;
using Vec = util::Vector3<double>;
using Sources = std::vector<std::unique_ptr<ComponentSource>>;
using Components = std::vector<std::unique_ptr<Component>>;

// The cast is unchecked, so entry i must really be a SingleComponent and not a group. The callers
// here pass lists that extractComponents filled with vertices, edges or faces.
SingleComponent& single(const Components& list, size_t i) { return static_cast<SingleComponent&>(*list[i]); }

// The source gets its own copy of the mesh, so a caller may change or drop the original
// afterwards. Components made from it keep the raw pointer, so the returned owner has to outlive
// them. The index is what tracking records later report as the mesh index.
std::unique_ptr<ComponentSource> sourceOf(const util::Mesh& mesh, uint32_t index = 0) {
  return std::make_unique<ComponentSource>(std::make_unique<util::Mesh>(mesh), index);
}

/// A 6 x 6 square facing up (face 0) with two 1 x 1 holes (faces 1, 2).
util::Mesh squareWithTwoHoles() {
  // Vertices 0-3 are the outer corners, 4-7 the first hole and 8-11 the second. The outer ring
  // runs (0,0,0), (0,0,6), (6,0,6), whose cross product points to +y, while both hole rings run
  // the other way round.
  std::vector<Vec> coords{{0, 0, 0}, {0, 0, 6}, {6, 0, 6}, {6, 0, 0}, {1, 0, 1}, {2, 0, 1},
                          {2, 0, 2}, {1, 0, 2}, {4, 0, 4}, {5, 0, 4}, {5, 0, 5}, {4, 0, 5}};
  // The hole list names the outer face first, then its holes, and ends the run with kNoIndex: 0
  // owns 1 and 2.
  util::Mesh mesh("holed", coords,
                  std::vector<MeshFace>{MeshFace({0, 1, 2, 3}), MeshFace({4, 5, 6, 7}), MeshFace({8, 9, 10, 11})},
                  IndexList{0, 1, 2, kNoIndex});
  // The faces were made from indices alone, so their normals are worked out here, before a source
  // copies the mesh.
  mesh.updateFaceNormals();
  return mesh;
}

/// A row of \p n unit quads facing up along x; neighbours share an edge.
util::Mesh quadRow(uint32_t n) {
  // Vertices come in pairs: 2i at (i, 0, 0) and 2i + 1 at (i, 0, 1). A row of 3 quads therefore
  // has 4 pairs, 8 vertices.
  std::vector<Vec> coords;
  for (uint32_t i = 0; i <= n; ++i) {
    coords.emplace_back(i, 0, 0);
    coords.emplace_back(i, 0, 1);
  }
  std::vector<MeshFace> faces;
  // Face 0 is 0, 1, 3, 2 and face 1 is 2, 3, 5, 4. The edge between vertices 2 and 3 is shared and
  // runs in opposite directions in the two faces, which keeps both normals up.
  for (uint32_t i = 0; i < n; ++i)
    faces.emplace_back(IndexList{2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
  util::Mesh mesh("row", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

// The plane's position does not matter to the tests. It is put on a parent so that a child's plane
// count shows whether the parent's planes were dropped.
std::shared_ptr<const util::TrimPlane> someTrimPlane() {
  return std::make_shared<util::TrimPlane>("t", std::vector<Vec>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                                           MeshFace({0, 1, 2}, Vec(0, 0, 1)), Vec(0, 0, 0),
                                           Vec(1, 0, 0));
}

// Carries a point of the shape's own geometry through its tracking transform. Children split the
// same placement differently between pivot, scope and vertices, so this is the common space in
// which they can be compared.
Vec placed(const Shape& shape, const Vec& p) {
  Vec out;
  return shape.computeTrackingTransform().transformPoint(out, p);
}

// The reference points into the shape's geometry, so it must not be used after the shape is gone
// or its geometry is replaced.
const util::Mesh& onlyMesh(const Shape& shape) {
  EXPECT_EQ(1u, shape.mGeometry->mMeshes.size());
  return *shape.mGeometry->mMeshes.front();
}

// The tolerance holds for each coordinate separately, not for the distance between the points.
void expectNear(const Vec& expected, const Vec& actual, double tolerance, const std::string& what) {
  EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
  EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
  EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

/// A parent shape holding \p meshes with its scope fitted, pivot moved.
std::unique_ptr<Shape> parentOf(std::vector<util::Mesh*> meshes) {
  // The raw pointers go straight into the proxy. Callers pass freshly allocated meshes and do not
  // delete them.
  auto shape = std::make_unique<Shape>();
  shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", meshes)));
  shape->fitScopeToGeometry(false);
  // With the pivot off the origin and not turned, a source vertex (1, 2, 3) must appear at (11,
  // 22, 33). A child that lost the parent's pivot would land elsewhere.
  shape->mPivotPosition = Vec(10, 20, 30);
  return shape;
}

// Test that vertex children hold one canonical point at their pivot when
// aligned and keep the point in place with a fitted scope otherwise.
TEST(SingleComponentShape, VertexChildren) {
  // The three sides differ in length, so a child that mixes up axes cannot pass by symmetry.
  auto parent = parentOf({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 2, 3}))});
  Sources sources;
  // This call fills the sources that extractComponents reads, so it has to come first. The
  // components point into the sources, which are declared earlier and so destroyed later.
  applyComponentGeometry(*parent, sources);
  Components vertices;
  extractComponents(COMP_SELECTOR_VERTICES, sources, vertices, false, false);
  ASSERT_EQ(8u, vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    SingleComponent& vertex = single(vertices, i);
    // Adding the pivot is enough for the expected position because the parent has no rotation.
    const Vec source = Vec(10, 20, 30) + sources[0]->mMesh->mVertexCoords[vertex.getFace().mVertexIndices[0]];

    // When aligned, the whole position sits in the child's pivot: the mesh holds the origin with
    // normal +z, whichever vertex it came from.
    std::unique_ptr<Shape> aligned = vertex.createShape(*parent, true, 0.0, nullptr);
    const util::Mesh& point = onlyMesh(*aligned);
    EXPECT_EQ("from component split", aligned->mGeometry->mName);
    ASSERT_EQ(1u, point.mPoints.size());
    EXPECT_EQ(Vec(0, 0, 0), point.mVertexCoords[point.mPoints[0].mVertexIndices[0]]);
    EXPECT_EQ(Vec(0, 0, 1), point.mPoints[0].mNormal);
    expectNear(source, aligned->mPivotPosition, 1e-12, "aligned pivot " + std::to_string(i));
    EXPECT_EQ(Vec(0, 0, 0), aligned->mScopeSize);
    EXPECT_TRUE(aligned->mTrimPlanes.empty());

    // When not aligned, the pivot stays the parent's, so the location must come from scope and
    // vertex together. That is why the point is checked through placed() and not by its raw
    // coordinate.
    std::unique_ptr<Shape> kept = vertex.createShape(*parent, false, 0.0, nullptr);
    EXPECT_EQ(parent->mPivotPosition, kept->mPivotPosition);
    EXPECT_EQ(Vec(0, 0, 0), kept->mScopeSize);
    expectNear(source, placed(*kept, onlyMesh(*kept).mVertexCoords[0]), 1e-12, "kept " + std::to_string(i));
    EXPECT_EQ(vertex.getFace().mNormal, onlyMesh(*kept).mPoints[0].mNormal);
  }
}

// Test that aligned edge children hold the unit line and a scope along the
// edge, its length as the x size.
TEST(SingleComponentShape, EdgeChildrenAligned) {
  auto parent = parentOf({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 2, 3}))});
  Sources sources;
  applyComponentGeometry(*parent, sources);
  Components edges;
  extractComponents(COMP_SELECTOR_EDGES, sources, edges, false, false);
  ASSERT_EQ(12u, edges.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    SingleComponent& edge = single(edges, i);
    const util::Mesh& mesh = *sources[0]->mMesh;
    // The order of the two vertices matters below: the first must become the start of the child
    // line and the second its end.
    const Vec a = mesh.mVertexCoords[edge.getFace().mVertexIndices[0]];
    const Vec b = mesh.mVertexCoords[edge.getFace().mVertexIndices[1]];
    std::unique_ptr<Shape> child = edge.createShape(*parent, true, 0.0, nullptr);
    // The mesh is the same unit line for each edge. The real length is carried by the scope, so
    // the box edge of length 3 gives a scope size of (3, 0, 0).
    const util::Mesh& line = onlyMesh(*child);
    ASSERT_EQ(1u, line.mLines.size());
    EXPECT_EQ(Vec(0, 0, 0), line.mVertexCoords[line.mLines[0].mVertexIndices[0]]);
    EXPECT_EQ(Vec(1, 0, 0), line.mVertexCoords[line.mLines[0].mVertexIndices[1]]);
    EXPECT_EQ(Vec(0, 0, 1), line.mLines[0].mNormal);
    EXPECT_NEAR((b - a).length(), child->mScopeSize.x, 1e-12);
    EXPECT_EQ(0.0, child->mScopeSize.y);
    EXPECT_EQ(0.0, child->mScopeSize.z);
    // Sending both ends of the unit line through the transform checks position, direction and
    // scaling at once. A reversed edge would have the right length but fail here.
    expectNear(Vec(10, 20, 30) + a, placed(*child, Vec(0, 0, 0)), 1e-12, "start " + std::to_string(i));
    expectNear(Vec(10, 20, 30) + b, placed(*child, Vec(1, 0, 0)), 1e-12, "end " + std::to_string(i));
  }
}

// Test that face children get trim planes (aligned or not), groups none,
// and that a face record without corners throws.
TEST(SingleComponentShape, TrimPlanesAndEmptyFaces) {
  auto parent = parentOf({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  // With this plane on the parent, a child that inherited it would count 5 planes on a quad
  // instead of 4.
  parent->mTrimPlanes.push_back(someTrimPlane());
  Sources sources;
  applyComponentGeometry(*parent, sources);
  Components faces;
  extractComponents(COMP_SELECTOR_FACES, sources, faces, false, false);
  ASSERT_EQ(6u, faces.size());
  // The third argument of createShape is the trim plane size. At 100 the quad gets its four
  // planes, and at 0 none are made, in both alignments.
  for (bool align : {true, false}) {
    std::unique_ptr<Shape> child = faces[0]->createShape(*parent, align, 100.0, nullptr);
    EXPECT_EQ(4u, child->mTrimPlanes.size()) << align << ": one per edge, the parent's cleared";
    EXPECT_EQ("from component split", child->mGeometry->mName);
    EXPECT_TRUE(faces[0]->createShape(*parent, align, 0.0, nullptr)->mTrimPlanes.empty()) << "size 0 makes none";
  }
  GroupedComponent group(0);
  // Moving the components leaves null entries in the list, so the group case must follow the loop
  // above, which still uses faces[0].
  group.mChildren.push_back(std::move(faces[0]));
  group.mChildren.push_back(std::move(faces[1]));
  std::unique_ptr<Shape> grouped = group.createShape(*parent, true, 100.0, nullptr);
  EXPECT_TRUE(grouped->mTrimPlanes.empty());
  // Groups name their geometry differently from single components, which use "from component
  // split".
  EXPECT_EQ("from comp split", grouped->mGeometry->mName);

  // A component can carry a record of its own in place of a face number, so a face with no corners
  // can be tried without putting one into the mesh.
  SingleComponent empty(sources[0].get(), std::make_unique<MeshFace>(), 0u, nullptr);
  try {
    empty.createShape(*parent, true, 0.0, nullptr);
    ADD_FAILURE() << "no throw";
  } catch (const util::RuntimeErrorST& e) {
    EXPECT_STREQ("createShape(): face with 0 vertices!", e.what());
  }
}

// Test that a face child's geometry reaches the object space of the face,
// aligned with z along the face normal and x along edge 0.
TEST(SingleComponentShape, AlignedFaceFrame) {
  auto parent = parentOf({new util::Mesh(squareWithTwoHoles())});
  Sources sources;
  applyComponentGeometry(*parent, sources);
  Components faces;
  extractComponents(COMP_SELECTOR_FACES, sources, faces, false, false);
  ASSERT_EQ(1u, faces.size()) << "holes are no faces of their own";
  std::unique_ptr<Shape> child = faces[0]->createShape(*parent, true, 0.0, nullptr);
  // Asking for one face brings its two holes along: three faces, with the hole list numbered for
  // the child mesh.
  const util::Mesh& mesh = onlyMesh(*child);
  EXPECT_EQ(3u, mesh.mFaces.size());
  EXPECT_EQ((IndexList{0, 1, 2, kNoIndex}), mesh.mHoles);
  // Corner 0 of the outer face is the origin of the source mesh, so the child's pivot equals the
  // parent's.
  expectNear(Vec(10, 20, 30), child->mPivotPosition, 1e-12, "pivot at corner 0");
  // The scope is measured in the face's own frame. The 6 x 6 square lies flat in it, so its extent
  // along the normal is 0 even though the parent's flat axis is y.
  EXPECT_NEAR(6.0, child->mScopeSize.x, 1e-12);
  EXPECT_NEAR(6.0, child->mScopeSize.y, 1e-12);
  EXPECT_NEAR(0.0, child->mScopeSize.z, 1e-12);
  // The child's rotation is rebuilt from its pivot angles. Since the parent is not rotated,
  // turning +z with it must give the world direction of the face normal, (0, 1, 0).
  util::Matrix<double> rotation;
  util::rotationMatrixXYZ(rotation, child->mPivotOrientation.x, child->mPivotOrientation.y,
                          child->mPivotOrientation.z);
  Vec z;
  rotation.transformDirection(z, Vec(0, 0, 1));
  expectNear(Vec(0, 1, 0), z, 1e-12, "z is the face normal");
}

// Test that a group keeps the hole faces of its face, and that a group over
// two meshes gives two meshes in the order of their first face.
TEST(GroupedComponentShape, HolesAndMeshOrder) {
  auto holed = sourceOf(squareWithTwoHoles(), 0);
  auto row = sourceOf(quadRow(3), 1);
  GroupedComponent one(0);
  // The group lists face 0 alone. The two hole faces in the result come from the source's hole
  // list, giving 3 faces x 4 corners = 12 vertices.
  one.mChildren.push_back(std::make_unique<SingleComponent>(holed.get(), 0u, 0u));
  auto parent = parentOf({new util::Mesh(squareWithTwoHoles())});
  std::unique_ptr<Shape> child = one.createShape(*parent, false, 0.0, nullptr);
  const util::Mesh& mesh = onlyMesh(*child);
  EXPECT_EQ(3u, mesh.mFaces.size());
  EXPECT_EQ((IndexList{0, 1, 2, kNoIndex}), mesh.mHoles);
  EXPECT_EQ(12u, mesh.mVertexCoords.size());

  // The faces are listed as row, holed, row on purpose: output meshes follow the first appearance
  // of their source, so both row faces go into mesh 0 although the holed face stands between them.
  SingleComponent rowFace2(row.get(), 2u, 0u), holedFace(holed.get(), 0u, 0u), rowFace0(row.get(), 0u, 0u);
  std::vector<std::unique_ptr<util::Mesh>> meshes;
  buildComponentMeshes({&rowFace2, &holedFace, &rowFace0}, meshes, nullptr);
  ASSERT_EQ(2u, meshes.size());
  EXPECT_EQ("row", meshes[0]->mName);
  ASSERT_EQ(2u, meshes[0]->mFaces.size());
  // Face 2 starts at vertex 4, which is (2, 0, 0). It was listed before face 0, so it comes first
  // in the mesh even though its number is higher.
  EXPECT_EQ(Vec(2, 0, 0), meshes[0]->mVertexCoords[meshes[0]->mFaces[0].mVertexIndices[0]]) << "list order";
  EXPECT_EQ(Vec(0, 0, 0), meshes[0]->mVertexCoords[meshes[0]->mFaces[1].mVertexIndices[0]]);
  EXPECT_EQ(8u, meshes[0]->mVertexCoords.size()) << "unused vertices go";
  // A source without holes must give an empty hole list, not one with a lone end mark.
  EXPECT_TRUE(meshes[0]->mHoles.empty());
  EXPECT_EQ("holed", meshes[1]->mName);
  EXPECT_EQ((IndexList{0, 1, 2, kNoIndex}), meshes[1]->mHoles);
}

// Test the material runs of grouped faces and that tag-set tables travel.
TEST(ComponentMeshes, MaterialRunsAndTags) {
  const util::Material a = vrdtest::tintedMaterial(1.0), b = vrdtest::tintedMaterial(2.0);
  // A separate object with the same content as a. The second case below expects the two to fall
  // into one run, so runs are compared by value and not by address.
  const util::Material sameAsA = vrdtest::tintedMaterial(1.0);
  struct Case {
    // Merging happens between neighbours only. A, B, A stays at three runs because the second A
    // does not join the first, while A, A', B gives two.
    const char* name;
    std::vector<util::Material> materials;
    IndexList faces;
    size_t runs;
    const util::Material* last;
  } cases[] = {
      {"A, B, A", {a, b, a}, {0, 1, 2}, 3, &a},
      {"A, A', B", {a, sameAsA, b}, {0, 1, 2}, 2, &b},
      {"one run", {a, b, a}, {0}, 1, &a},
  };
  for (const Case& c : cases) {
    util::Mesh row = quadRow(3);
    // The start list {0, 1, 2} gives each of the three quads its own material, so the source
    // itself holds three runs even where two neighbours are equal.
    row.setMaterials(c.materials, {0, 1, 2});
    util::TagSetTable& tags = row.mTagSets;
    // The tag set is added before sourceOf() copies the mesh, so that both the table and the index
    // on face 1 reach the source.
    row.mFaces[1].mTagSet = tags.addTag(util::kNoTagSet, util::Tag{0, 7});
    auto source = sourceOf(row);
    std::vector<SingleComponent> singles;
    for (uint32_t f : c.faces)
      singles.emplace_back(source.get(), f, 0u);
    // The pointers are collected in a second loop, once the vector is complete. Taking them while
    // it grows would leave them dangling after a reallocation.
    std::vector<SingleComponent*> list;
    for (SingleComponent& s : singles)
      list.push_back(&s);
    std::vector<std::unique_ptr<util::Mesh>> meshes;
    buildComponentMeshes(list, meshes, nullptr);
    ASSERT_EQ(1u, meshes.size()) << c.name;
    const util::Mesh& mesh = *meshes[0];
    // A single run is stored as the mesh's own material with an empty list, not as a list of one.
    if (c.runs == 1) {
      EXPECT_TRUE(mesh.mMaterials.empty()) << c.name;
      EXPECT_EQ(vrdtest::materialIdentity(a), vrdtest::materialIdentity(mesh.mMaterial)) << c.name;
    } else {
      EXPECT_EQ(c.runs, mesh.mMaterials.size()) << c.name;
      EXPECT_EQ(c.runs, mesh.mMaterialStarts.size()) << c.name;
      EXPECT_EQ(vrdtest::materialIdentity(*c.last), vrdtest::materialIdentity(mesh.mMaterials.back())) << c.name;
    }
    // The whole table travels, even when the tagged face is not among those taken. A face's tag
    // set index thus keeps its meaning without renumbering.
    EXPECT_EQ(source->mMesh->mTagSets, mesh.mTagSets) << c.name;
    // The last case takes face 0 alone, so its mesh has no face 1 to compare.
    if (c.faces.size() > 1) {
      EXPECT_EQ(row.mFaces[1].mTagSet, mesh.mFaces[1].mTagSet) << c.name;
    }
  }

  // Without a material list the mesh keeps the source's own material.
  auto plain = sourceOf(quadRow(2));
  SingleComponent f0(plain.get(), 0u, 0u), f1(plain.get(), 1u, 0u);
  std::vector<std::unique_ptr<util::Mesh>> meshes;
  buildComponentMeshes({&f0, &f1}, meshes, nullptr);
  EXPECT_TRUE(meshes[0]->mMaterials.empty());
  EXPECT_TRUE(meshes[0]->mTagSets.empty());
}

// Test the tracking records of every kind of child: mesh indices, vertex
// sources, face sources and layer 0.
TEST(ComponentMeshes, TrackingRecords) {
  // The indices 3 and 5 differ from the list positions 0 and 1, so the record shows whether the
  // source's own index was written.
  auto holed = sourceOf(squareWithTwoHoles(), 3);
  auto row = sourceOf(quadRow(3), 5);
  SingleComponent rowFace1(row.get(), 1u, 0u), holedFace(holed.get(), 0u, 0u);
  util::FaceExtraction record;
  // A stale entry is left in the record to show that the call replaces the content and does not
  // append: the result must be {5, 3} with no 99.
  record.mMeshIndices = {99};
  std::vector<std::unique_ptr<util::Mesh>> meshes;
  buildComponentMeshes({&rowFace1, &holedFace}, meshes, &record);
  EXPECT_EQ((std::vector<uint32_t>{5, 3}), record.mMeshIndices);
  ASSERT_EQ(2u, record.mFaceSources.size());
  EXPECT_EQ((IndexList{1}), record.mFaceSources[0]);
  EXPECT_EQ((IndexList{0, 1, 2}), record.mFaceSources[1]);
  // Row face 1 has the corners 2, 3, 5, 4, yet its vertex sources are listed in ascending order.
  // The sources follow the vertices of the new mesh, not the corners of the face.
  EXPECT_EQ((IndexList{2, 3, 4, 5}), record.mVertexSources[0]);
  EXPECT_EQ(12u, record.mVertexSources[1].size());
  // Layer 0 numbers the child's vertices from 0, and each number is a position in mVertexSources:
  // child vertex 2 came from source vertex 4.
  EXPECT_EQ((IndexList{0, 1, 2, 3}), meshes[0]->mVertexLayers[0]);

  auto parent = parentOf({new util::Mesh(quadRow(3))});
  Sources sources;
  applyComponentGeometry(*parent, sources);
  Components vertices, edges, faces;
  extractComponents(COMP_SELECTOR_VERTICES, sources, vertices, false, false);
  extractComponents(COMP_SELECTOR_EDGES, sources, edges, false, false);
  extractComponents(COMP_SELECTOR_FACES, sources, faces, false, false);

  // The same record is reused from here on. It held two meshes before this call and must hold one
  // after it.
  std::unique_ptr<Shape> child = vertices[2]->createShape(*parent, true, 0.0, &record);
  EXPECT_EQ((std::vector<uint32_t>{0}), record.mMeshIndices);
  EXPECT_EQ(single(vertices, 2).getFace().mVertexIndices, record.mVertexSources.at(0));
  EXPECT_TRUE(record.mFaceSources.at(0).empty()) << "a vertex of a face mesh is no point record";
  EXPECT_EQ((IndexList{0}), onlyMesh(*child).mVertexLayers.at(0));

  child = edges[1]->createShape(*parent, false, 0.0, &record);
  EXPECT_EQ(single(edges, 1).getFace().mVertexIndices, record.mVertexSources.at(0));
  EXPECT_TRUE(record.mFaceSources.at(0).empty());
  EXPECT_EQ((IndexList{0, 1}), onlyMesh(*child).mVertexLayers.at(0));

  child = faces[2]->createShape(*parent, true, 0.0, &record);
  EXPECT_EQ((std::vector<uint32_t>{0}), record.mMeshIndices);
  EXPECT_EQ((IndexList{2}), record.mFaceSources.at(0));
  // A single face child keeps the corner order 4, 5, 7, 6, unlike buildComponentMeshes above,
  // which lists the vertices in ascending order.
  EXPECT_EQ((IndexList{4, 5, 7, 6}), record.mVertexSources.at(0));

  // Point records of a point mesh are their own sources.
  util::Mesh points("p", std::vector<Vec>{{0, 0, 0}, {1, 1, 1}}, std::vector<MeshFace>{});
  // This mesh has point records and no faces, so a component with record number 1 names the second
  // point. Its record number can then appear as a face source, which it could not for a vertex
  // taken from a face mesh.
  points.mPoints = {MeshFace(0u, Vec(0, 1, 0)), MeshFace(1u, Vec(0, 1, 0))};
  auto pointSource = sourceOf(points, 4);
  SingleComponent second(pointSource.get(), 1u, 0u);
  child = second.createShape(*parent, false, 0.0, &record);
  EXPECT_EQ((std::vector<uint32_t>{4}), record.mMeshIndices);
  EXPECT_EQ((IndexList{1}), record.mFaceSources.at(0));
  EXPECT_EQ((IndexList{1}), record.mVertexSources.at(0));
}

// Test that every face, edge and vertex child puts its geometry where its
// source element lies in object space, on random pivots and scopes (negative
// sizes and quarter turns among them), aligned and not.
TEST(SingleComponentShape, ObjectSpaceInvarianceOnRandomFrames) {
  // The fixed seed makes a run repeatable, and the frame number in the failure text tells which
  // round went wrong.
  std::mt19937 random(1160107);
  std::uniform_real_distribution<double> position(-50, 50), angle(-180, 180), size(0.2, 8);
  std::uniform_int_distribution<int> coin(0, 3);
  size_t checked = 0;
  for (int k = 0; k < 300; ++k) {
    auto parent = parentOf({new util::Mesh(k % 2 == 0 ? vrdtest::boxMesh({0, 0, 0}, {1, 2, 3}) : quadRow(2))});
    parent->mPivotPosition = Vec(position(random), position(random), position(random));
    // The argument is ignored. One time in four the angle is 0, 90, 180 or 270, since exact
    // quarter turns are rare among random angles. Otherwise it is drawn from -180 to 180.
    auto pick = [&](double) { return coin(random) == 0 ? 90.0 * coin(random) : angle(random); };
    parent->mPivotOrientation = Vec(pick(0), pick(0), pick(0));
    parent->mScopePosition = Vec(position(random), position(random), position(random));
    parent->mScopeRotation = k % 5 == 0 ? Vec(0, 0, 0) : Vec(pick(0), pick(0), pick(0));
    // The magnitude is at least 0.2, so no axis collapses, and about one size in four is negative,
    // which mirrors the scope.
    for (int axis = 0; axis < 3; ++axis)
      parent->mScopeSize[static_cast<size_t>(axis)] = (coin(random) == 0 ? -1.0 : 1.0) * size(random);
    // Odd rounds use the flat quad row. It has no height, so its y scope size is 0.
    if (k % 2 == 1)
      parent->mScopeSize.y = 0.0;

    Sources sources;
    applyComponentGeometry(*parent, sources);
    util::Matrix<double> O;
    // The expected positions come from the parent's pivot and scope matrices and the source mesh
    // alone. None of the child's values enter, so the two sides of the check are independent.
    util::multiplyMatrix4(O, parent->getPivotMatrix(), parent->getScopeMatrix());
    const util::Mesh& source = *sources[0]->mMesh;
    for (int32_t selector : {COMP_SELECTOR_FACES, COMP_SELECTOR_EDGES, COMP_SELECTOR_VERTICES}) {
      Components components;
      extractComponents(selector, sources, components, false, false);
      for (size_t i = 0; i < components.size(); ++i) {
        const IndexList& corners = single(components, i).getFace().mVertexIndices;
        for (bool align : {true, false}) {
          std::unique_ptr<Shape> child = components[i]->createShape(*parent, align, 10.0, nullptr);
          const util::Mesh& mesh = onlyMesh(*child);
          // A vertex child holds its element as a point, an edge child as a line and a face child
          // as a face. The first list that is not empty is therefore the one to compare.
          const std::vector<MeshFace>& records =
              !mesh.mPoints.empty() ? mesh.mPoints : !mesh.mLines.empty() ? mesh.mLines : mesh.mFaces;
          ASSERT_FALSE(records.empty());
          const IndexList& got = records.front().mVertexIndices;
          ASSERT_EQ(corners.size(), got.size());
          // Corners are compared one to one, so a child that starts at another corner or reverses
          // the order fails even if its outline is the same.
          for (size_t c = 0; c < corners.size(); ++c) {
            Vec expected;
            O.transformPoint(expected, source.mVertexCoords[corners[c]]);
            // The tolerance is wider than in the tests above because several rotations and offsets
            // of up to 50 add up their rounding.
            expectNear(expected, placed(*child, mesh.mVertexCoords[got[c]]), 1e-9,
                       "frame " + std::to_string(k) + " selector " + std::to_string(selector) + " element " +
                           std::to_string(i) + (align ? " aligned" : " kept"));
            ++checked;
          }
          // The checks inside expectNear() do not end the test, so this stops after the first bad
          // element and avoids a flood of messages.
          if (HasFailure())
            return;
        }
      }
    }
  }
  // Guards against loops that pass because they found nothing to check. The 150 box rounds alone
  // give 150 x 2 x (24 face + 24 edge + 8 vertex corners) = 16800.
  EXPECT_GT(checked, 10000u);
}

// Test the face-edge child: the edge's corners, the normal pointing out of
// the face across it, a fitted scope and no trim planes.
TEST(SetbackEdgeShape, LineOutOfTheFace) {
  auto parent = parentOf({new util::Mesh(quadRow(1))});
  parent->mTrimPlanes.push_back(someTrimPlane());
  Sources sources;
  applyComponentGeometry(*parent, sources);
  // The corner is a position within the face, not a vertex number. Corner 3 of the face 0, 1, 3, 2
  // is vertex 2, and the edge from it wraps round to corner 0.
  FaceEdgeRef edge;
  edge.mSource = sources[0].get();
  edge.mFace = 0;
  edge.mCorner = 3; // corner 3 (1, 0, 0) to corner 0 (0, 0, 0)
  std::unique_ptr<Shape> child = createSetbackEdgeShape(edge, *parent);
  EXPECT_EQ("from setback", child->mGeometry->mName);
  EXPECT_TRUE(child->mTrimPlanes.empty());
  const util::Mesh& mesh = onlyMesh(*child);
  ASSERT_EQ(1u, mesh.mLines.size());
  EXPECT_TRUE(mesh.mPoints.empty());
  // The face covers z from 0 to 1 and the edge lies at z = 0, so the direction that leaves the
  // face across it is -z.
  expectNear(Vec(0, 0, -1), mesh.mLines[0].mNormal, 1e-12, "out across the edge");
  EXPECT_NEAR(1.0, child->mScopeSize.x, 1e-12);
  expectNear(Vec(11, 20, 30), placed(*child, mesh.mVertexCoords[0]), 1e-12, "P");
  expectNear(Vec(10, 20, 30), placed(*child, mesh.mVertexCoords[1]), 1e-12, "Q");
}

// Union-find over shared undirected edges, hole edges included: the oracle
// of the connected sets.
std::vector<IndexList> unionFindGroups(const util::Mesh& mesh, const IndexList& selected) {
  // The union-find works on positions in the selected list, not on face numbers, because the
  // result must follow the order of selection.
  std::vector<size_t> parent(selected.size());
  std::iota(parent.begin(), parent.end(), size_t{0});
  // Each lookup also points the visited entries directly at the root, so later lookups are short.
  std::function<size_t(size_t)> find = [&](size_t i) { return parent[i] == i ? i : parent[i] = find(parent[i]); };
  // Maps an edge to the selected positions that use it. The key holds the smaller vertex first, so
  // (1, 2) and (2, 1) count as the same edge.
  std::map<std::pair<uint32_t, uint32_t>, std::vector<size_t>> users;
  util::FaceHoleMap holes(mesh.mHoles);
  for (size_t i = 0; i < selected.size(); ++i) {
    std::vector<uint32_t> faces{selected[i]};
    // Hole edges are entered under the position of the outer face, so a face that touches a hole's
    // rim joins the face that owns the hole.
    if (const IndexList* h = holes.getHoles(selected[i]))
      faces.insert(faces.end(), h->begin(), h->end());
    for (uint32_t f : faces) {
      const IndexList& v = mesh.mFaces[f].mVertexIndices;
      for (size_t c = 0; c < v.size(); ++c)
        users[std::minmax(v[c], v[(c + 1) % v.size()])].push_back(i);
    }
  }
  // Each user of an edge is joined to the edge's first user, which links them all without
  // comparing every pair.
  for (const auto& entry : users)
    for (size_t j = 1; j < entry.second.size(); ++j)
      parent[find(entry.second[j])] = find(entry.second[0]);
  // The map sorts by root, which need not be the group's first member, so the order of first
  // appearance is kept separately. With 3, 2, 1, 0 selected and faces 0 and 2 touching, the result
  // is {3}, {2, 0}, {1}.
  std::map<size_t, IndexList> byRoot;
  std::vector<size_t> order;
  for (size_t i = 0; i < selected.size(); ++i) {
    const size_t root = find(i);
    if (byRoot.find(root) == byRoot.end())
      order.push_back(root);
    byRoot[root].push_back(selected[i]);
  }
  std::vector<IndexList> groups;
  for (size_t root : order)
    groups.push_back(byRoot[root]);
  return groups;
}

// Test the connected sets on hand-made cases: shared edges, vertices of
// lines, and g and h taking every component alone.
TEST(ConnectedComponents, ExactCases) {
  // Faces 0 and 2 share the edge (1, 2); 1 and 3 share none.
  std::vector<Vec> coords(16, Vec(0, 0, 0));
  // Each vertex has its own x, so no two coincide. Faces here touch through shared vertex numbers
  // alone.
  for (size_t i = 0; i < coords.size(); ++i)
    coords[i] = Vec(double(i), double(i * i % 7), 0);
  util::Mesh soup("soup", coords,
                  std::vector<MeshFace>{MeshFace({0, 1, 2}), MeshFace({4, 5, 6}), MeshFace({2, 1, 3}),
                                        MeshFace({7, 8, 9})});
  auto source = sourceOf(soup);
  Components components;
  for (uint32_t f = 0; f < 4; ++f)
    components.push_back(std::make_unique<SingleComponent>(source.get(), f, 0u));
  std::vector<IndexList> groups;
  // The groups hold positions in the component list. The same vector is passed to each call below,
  // so a call must replace the earlier result.
  groupConnectedComponents(COMP_SELECTOR_FACES, components, {0, 1, 2, 3}, groups);
  EXPECT_EQ((std::vector<IndexList>{{0, 2}, {1}, {3}}), groups);
  groupConnectedComponents(COMP_SELECTOR_FACES, components, {3, 2, 1, 0}, groups);
  EXPECT_EQ((std::vector<IndexList>{{3}, {2, 0}, {1}}), groups) << "in selected order";
  // Components 0 and 2 share an edge and would be one set under the face selector. Under these two
  // selectors they must stay apart.
  for (int32_t alone : {COMP_SELECTOR_GROUPS, COMP_SELECTOR_HOLES}) {
    groupConnectedComponents(alone, components, {2, 0}, groups);
    EXPECT_EQ((std::vector<IndexList>{{2}, {0}}), groups);
  }

  // Edge components meeting at a vertex; a third one apart.
  Components lines;
  // For edge components a common vertex is enough: 0-1 and 1-4 meet at vertex 1, while 5-6 touches
  // neither.
  lines.push_back(std::make_unique<SingleComponent>(source.get(), std::make_unique<MeshFace>(0u, 1u, Vec()), 0u,
                                                    nullptr));
  lines.push_back(std::make_unique<SingleComponent>(source.get(), std::make_unique<MeshFace>(5u, 6u, Vec()), 0u,
                                                    nullptr));
  lines.push_back(std::make_unique<SingleComponent>(source.get(), std::make_unique<MeshFace>(1u, 4u, Vec()), 0u,
                                                    nullptr));
  groupConnectedComponents(COMP_SELECTOR_EDGES, lines, {0, 1, 2}, groups);
  EXPECT_EQ((std::vector<IndexList>{{0, 2}, {1}}), groups);

  // A group touching through a hole edge, and faces of another mesh with
  // the same vertex numbers apart.
  util::Mesh holed = squareWithTwoHoles();
  holed.mFaces.push_back(MeshFace({4, 7, 6, 5})); // fills hole 1: shares its edges
  auto holedSource = sourceOf(holed);
  // The same mesh under another source. Its face 3 has the same vertex numbers as the filling
  // face, so it would join the others if connection were judged by numbers without regard to the
  // source.
  auto otherSource = sourceOf(holed, 1);
  Components mixed;
  mixed.push_back(std::make_unique<SingleComponent>(holedSource.get(), 0u, 0u));
  mixed.push_back(std::make_unique<SingleComponent>(otherSource.get(), 3u, 0u));
  // The group's child fills hole 1, so the group at position 2 touches the face at position 0
  // through the hole's edges. The outer ring of that face shares no edge with it.
  auto group = std::make_unique<GroupedComponent>(0);
  group->mChildren.push_back(std::make_unique<SingleComponent>(holedSource.get(), 3u, 0u));
  mixed.push_back(std::move(group));
  groupConnectedComponents(COMP_SELECTOR_FACES, mixed, {0, 1, 2}, groups);
  EXPECT_EQ((std::vector<IndexList>{{0, 2}, {1}}), groups);
}

// Test the connected sets on random face soups against a union-find over
// shared edges and hole edges.
TEST(ConnectedComponents, RandomSoupsMatchUnionFind) {
  std::mt19937 random(20261229);
  for (int k = 0; k < 200; ++k) {
    // The count runs from 6 to 45. With up to 30 faces on so few vertices, shared edges turn up
    // often.
    const uint32_t vertexCount = 6 + random() % 40;
    std::vector<Vec> coords(vertexCount);
    std::vector<MeshFace> faces;
    const uint32_t faceCount = 1 + random() % 30;
    for (uint32_t f = 0; f < faceCount; ++f) {
      IndexList corners;
      const uint32_t n = 3 + random() % 3;
      // A corner is drawn again until it is new. This ends because a face has at most 5 corners
      // and there are at least 6 vertices.
      while (corners.size() < n) {
        const uint32_t v = random() % vertexCount;
        if (std::find(corners.begin(), corners.end(), v) == corners.end())
          corners.push_back(v);
      }
      faces.emplace_back(corners);
    }
    // Some faces become holes of others.
    IndexList holes;
    // Holds the hole faces only. Outer faces are not entered, so they stay open for selection.
    std::set<uint32_t> outerOrHole;
    for (uint32_t f = 0; f + 1 < faceCount; f += 4)
      if (random() % 2 == 0) {
        // Face f gets f + 1 as its hole. The step of 4 keeps the pairs apart, so no face is used
        // in two of them.
        holes.insert(holes.end(), {f, f + 1, kNoIndex});
        outerOrHole.insert(f + 1);
      }
    util::Mesh mesh("soup", coords, faces, holes);
    auto source = sourceOf(mesh);
    Components components;
    IndexList candidates;
    for (uint32_t f = 0; f < faceCount; ++f) {
      // A component is made for each face, holes included, so a list position equals the face
      // number. The same candidate list can then serve both the tested function and the oracle.
      components.push_back(std::make_unique<SingleComponent>(source.get(), f, 0u));
      if (outerOrHole.count(f) == 0)
        candidates.push_back(f);
    }
    // Shuffling makes the order of selection differ from the face order, so the order of the
    // groups and of their members is tested as well.
    std::shuffle(candidates.begin(), candidates.end(), random);
    // Keeps between one and all of the candidates. Face 0 is never a hole, so the list is not
    // empty and the remainder is defined.
    candidates.resize(1 + random() % candidates.size());
    std::vector<IndexList> groups;
    groupConnectedComponents(COMP_SELECTOR_FACES, components, candidates, groups);
    ASSERT_EQ(unionFindGroups(mesh, candidates), groups) << "soup " << k;
  }
}

class KeepFacesFixture : public RunningRuleFixture {
protected:
  // Replaces the geometry and fits the scope to it again, so a test can start afresh after
  // keepFaces has cut the mesh down.
  void setMeshes(std::vector<util::Mesh*> meshes) {
    shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", meshes)));
    shape().fitScopeToGeometry(false);
  }
};

// The length is compared first because the subtraction would wrap round for a text shorter than
// the ending.
bool endsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Test that border keeps the outer ring of a 3 x 3 grid and shrinks the scope
// to it with the rotation kept; inside keeps the middle; all changes nothing.
TEST_F(KeepFacesFixture, BorderInsideAndAll) {
  setMeshes({new util::Mesh(vrdtest::quadGridMesh(3))});
  // Set after the scope was fitted, so that the check below can tell whether keepFaces holds on to
  // an existing rotation.
  shape().mScopeRotation = Vec(0, 0, 30);
  const Vec size = shape().mScopeSize;
  const GeometryAssetProxy* before = shape().mGeometry.get();
  // Selecting all faces succeeds without building new geometry: the shape still holds the very
  // same proxy.
  EXPECT_TRUE(keepFaces(mProcessor, OFFSET_ALL));
  EXPECT_EQ(before, shape().mGeometry.get());

  // Scope corners in object space before, to compare the kept box with.
  util::Matrix<double> placement = shape().computeTrackingTransform();
  // Placement and box are copied out before the next call, which replaces the geometry that the
  // plain pointer refers to.
  const util::BoundingBox box = before->getBoundingBox();
  Vec lo, hi;
  placement.transformPoint(lo, Vec(box[0], box[1], box[2]));
  placement.transformPoint(hi, Vec(box[3], box[4], box[5]));

  ASSERT_TRUE(keepFaces(mProcessor, OFFSET_INSIDE));
  EXPECT_EQ("from comp split", shape().mGeometry->mName);
  const util::Mesh& middle = onlyMesh(shape());
  EXPECT_EQ(1u, middle.mFaces.size());
  EXPECT_EQ(4u, middle.mVertexCoords.size());
  EXPECT_EQ(Vec(0, 0, 30), shape().mScopeRotation);
  // The middle cell is one of three in each direction, so both scope sizes shrink to a third.
  EXPECT_NEAR(size.x / 3, shape().mScopeSize.x, 1e-12);
  EXPECT_NEAR(size.y / 3, shape().mScopeSize.y, 1e-12);
  // The middle face stayed where it was.
  const util::BoundingBox& kept = *middle.getBoundingBox();
  Vec centre;
  shape().computeTrackingTransform().transformPoint(centre, Vec(0.5 * (kept[0] + kept[3]), 0.5 * (kept[1] + kept[4]),
                                                                0.5 * (kept[2] + kept[5])));
  // The centre of the middle cell is also the centre of the whole grid. The transform keeps
  // midpoints, so half the sum of the two placed corners is the expected point.
  expectNear((lo + hi) * 0.5, centre, 1e-9, "the middle stays in place");
  EXPECT_TRUE(messages().empty());

  // The call above left one face, so the grid is set again. The eight ring faces still reach every
  // side, so the x size is the same as at the start.
  setMeshes({new util::Mesh(vrdtest::quadGridMesh(3))});
  ASSERT_TRUE(keepFaces(mProcessor, OFFSET_BORDER));
  EXPECT_EQ(8u, onlyMesh(shape()).mFaces.size());
  EXPECT_NEAR(size.x, shape().mScopeSize.x, 1e-12);
}

// Test the refusals: nothing inside, an unknown selector, empty geometry.
TEST_F(KeepFacesFixture, Refusals) {
  // In a 2 x 2 grid each face has an edge on the outer rim, so the inside selection is empty.
  setMeshes({new util::Mesh(vrdtest::quadGridMesh(2))});
  const GeometryAssetProxy* before = shape().mGeometry.get();
  const Vec size = shape().mScopeSize;
  EXPECT_FALSE(keepFaces(mProcessor, OFFSET_INSIDE));
  ASSERT_EQ(1u, messages().size());
  // Only the end of the message is compared, so any text in front of the rule name is left open.
  EXPECT_TRUE(endsWith(messages()[0], L"Rule 'Lot$Start()V' : no face selected, ignoring operation."))
      << util::toUTF8FromUTF16(messages()[0]);
  EXPECT_EQ(vrd::SRLERROR_WARNING, mProcessor.mErrors[0]->level);
  // Messages add up over the test: the empty selection left a warning at index 0, and this unknown
  // selector puts an error at index 1.
  EXPECT_FALSE(keepFaces(mProcessor, 3));
  ASSERT_EQ(2u, messages().size());
  EXPECT_TRUE(endsWith(messages()[1], L"Rule 'Lot$Start()V' : internal error in keepFaces, unknown selector."));
  EXPECT_EQ(vrd::SRLERROR_ERROR, mProcessor.mErrors[1]->level);
  // Both refusals must leave the shape as it was, with the same proxy and the same scope size.
  EXPECT_EQ(before, shape().mGeometry.get());
  EXPECT_EQ(size, shape().mScopeSize);

  setMeshes({});
  EXPECT_FALSE(keepFaces(mProcessor, OFFSET_BORDER));
  // Even the selector for all faces fails on empty geometry, although it succeeds when there are
  // faces.
  EXPECT_FALSE(keepFaces(mProcessor, OFFSET_ALL));
  EXPECT_EQ(2u, messages().size()) << "empty geometry is silent";
}

// Test that keepFaces under tracking remaps the tracker per produced mesh
// and carries the tracked vertex ids of the kept vertices.
TEST_F(KeepFacesFixture, TrackerRemappedAndVertexIdsCarried) {
  util::Mesh first = vrdtest::quadGridMesh(2), second = vrdtest::quadGridMesh(3);
  // The ids tell both mesh and vertex: 1000 + i for the first grid and 1100 + i for the second.
  // They are set before the copies below are made, so the shape's meshes carry them.
  for (util::Mesh* mesh : {&first, &second}) {
    IndexList ids(mesh->mVertexCoords.size());
    for (uint32_t i = 0; i < ids.size(); ++i)
      ids[i] = 1000 + i + (mesh == &second ? 100 : 0);
    mesh->setVertexLayer(0, ids);
  }
  setMeshes({new util::Mesh(first), new util::Mesh(second)});
  util::FaceExtraction seed;
  // The lists have the sizes of the two grids, 9 vertices and 4 faces, then 16 and 9. Their
  // entries are all 0, and the checks below do not depend on them.
  seed.mMeshIndices = {0, 1};
  seed.mVertexSources = {IndexList(9), IndexList(16)};
  seed.mFaceSources = {IndexList(4), IndexList(9)};
  MeshTrackerPtr tracker(new MeshTracker(seed));
  // The map is crossed on purpose. The kept mesh was number 1 and belongs to tracker mesh 0, so
  // the result must be {0}. An identity map would give {1}.
  tracker->mCurrent2TrackerMeshIndexMap = {1, 0};
  // A further holder of the tracker, so that keepFaces has to make its own copy before it writes.
  // The old map is read through this pointer afterwards.
  MeshTrackerPtr shared = tracker;
  shape().setGTNode(std::make_shared<GTNode>(tracker));
  ASSERT_TRUE(shape().mGTNode->hasComponentTracker());

  // Only the second mesh, a 3 x 3 grid, has an inside face.
  ASSERT_TRUE(keepFaces(mProcessor, OFFSET_INSIDE));
  ASSERT_EQ(1u, shape().mGeometry->mMeshes.size());
  EXPECT_NE(shared.get(), shape().mGTNode->mMeshTracker.get()) << "made private";
  EXPECT_EQ((IndexList{1, 0}), shared->mCurrent2TrackerMeshIndexMap) << "the shared one unchanged";
  EXPECT_EQ((IndexList{0}), shape().mGTNode->mMeshTracker->mCurrent2TrackerMeshIndexMap);
  // Its middle face uses vertices 5, 6, 9, 10 of 16.
  const util::Mesh& kept = *shape().mGeometry->mMeshes[0];
  // A set is used because the order of the vertices in the kept mesh is not part of the check.
  // Vertex 5 of the second grid has the id 1100 + 5 = 1105.
  std::set<uint32_t> ids(kept.mVertexLayers.at(0).begin(), kept.mVertexLayers.at(0).end());
  EXPECT_EQ((std::set<uint32_t>{1105, 1106, 1109, 1110}), ids);
}

} // namespace
