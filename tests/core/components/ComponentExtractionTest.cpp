//===- tests/core/components/ComponentExtractionTest.cpp ------------------===//
#include "core/components/ComponentExtraction.h"
#include "core/components/ComponentGeometry.h"
#include "core/components/SetbackGeometry.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "util/RuntimeErrorST.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using util::MeshFace;
using util::Vector3;
using Sources = std::vector<std::unique_ptr<ComponentSource>>;
using Components = std::vector<std::unique_ptr<Component>>;

// Each source owns a copy of its mesh, so an extraction may change what it works on without
// touching the caller's meshes. The position in the list is handed on as the source's number: the
// second mesh gets 1.
Sources sourcesOf(const std::vector<util::Mesh>& meshes) {
  Sources sources;
  for (size_t i = 0; i < meshes.size(); ++i)
    sources.push_back(std::make_unique<ComponentSource>(std::make_unique<util::Mesh>(meshes[i]), uint32_t(i)));
  return sources;
}

// The components point back to their source through mSource, so the caller keeps the sources alive
// for as long as it reads the result. Several calls on one list work on the same meshes, and a
// change made by one extraction is still there for the next.
Components extract(int32_t selector, Sources& sources, bool classify, bool roof) {
  Components components;
  extractComponents(selector, sources, components, classify, roof);
  return components;
}

// The cast is unchecked. It holds for selectors that yield one element per component, such as
// faces, edges, vertices and holes; groups and materials yield GroupedComponent objects and must
// not come through here.
const SingleComponent& single(const Components& list, size_t i) {
  return static_cast<const SingleComponent&>(*list[i]);
}

// The corner order decides which way the quad faces: counterclockwise as seen from the front.
// (0,0,0), (0,0,1), (1,0,1), (1,0,0) therefore faces +y, and the reverse order faces -y.
util::Mesh quad(const std::vector<Vector3<double>>& corners) {
  util::Mesh mesh("quad", corners, std::vector<MeshFace>{MeshFace({0, 1, 2, 3})});
  mesh.updateFaceNormals();
  return mesh;
}

/// A 4 x 4 square facing up with a 2 x 2 hole in its middle.
util::Mesh squareWithHole() {
  // Corners 0 to 3 run round the square so that it faces +y; corners 4 to 7 run the other way
  // round, so the hole's own normal is -y.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0},
                                      {1, 0, 1}, {3, 0, 1}, {3, 0, 3}, {1, 0, 3}};
  std::vector<MeshFace> faces{MeshFace({0, 1, 2, 3}), MeshFace({4, 5, 6, 7})};
  // The index list ties the two faces together: face 0 has face 1 as its hole, and kNoIndex ends
  // the entry. Without it the mesh would be two separate overlapping faces.
  util::Mesh mesh("holed", coords, faces, util::IndexList{0, 1, util::kNoIndex});
  mesh.updateFaceNormals();
  return mesh;
}

// Neighbouring faces of the box share corners and edges, so these count once each: 8 and 12. The
// per-face selectors count them again for each face, 6 faces times 4 corners making 24.
TEST(ComponentExtraction, UnitBoxCountsAndClasses) {
  Sources sources = sourcesOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})});
  EXPECT_EQ(6u, extract(COMP_SELECTOR_FACES, sources, true, false).size());
  EXPECT_EQ(8u, extract(COMP_SELECTOR_VERTICES, sources, true, false).size());
  EXPECT_EQ(24u, extract(COMP_SELECTOR_FACE_EDGES, sources, true, false).size());
  EXPECT_EQ(24u, extract(COMP_SELECTOR_FACE_VERTICES, sources, true, false).size());

  const Components edges = extract(COMP_SELECTOR_EDGES, sources, true, true);
  ASSERT_EQ(12u, edges.size());
  int ridges = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    const SingleComponent& edge = single(edges, i);
    const MeshFace& line = edge.getFace();
    ASSERT_EQ(2u, line.getCornerCount());
    const util::Mesh& mesh = *sources[0]->mMesh;
    const bool vertical = mesh.mVertexCoords[line.mVertexIndices[0]].y != mesh.mVertexCoords[line.mVertexIndices[1]].y;
    // Two faces meet at each box edge, hence INSIDE. The roof classes add RIDGE to the horizontal
    // edges, round the bottom as well as the top, and nothing to the vertical ones.
    EXPECT_EQ(COMPONENT_INSIDE | (vertical ? 0u : uint32_t(COMPONENT_RIDGE)), edge.mFlags) << i;
    ridges += vertical ? 0 : 1;
    // The edge normal halves the angle between the two faces.
    EXPECT_NEAR(1.0, line.mNormal.length(), 1e-12);
  }
  // Four edges round the top and four round the bottom; the remaining four of the twelve are
  // vertical.
  EXPECT_EQ(8, ridges);
  // With the roof argument off, the same horizontal edges keep INSIDE alone.
  const Components plain = extract(COMP_SELECTOR_EDGES, sources, true, false);
  for (const auto& edge : plain)
    EXPECT_EQ(uint32_t(COMPONENT_INSIDE), edge->mFlags);
}

TEST(ComponentExtraction, FaceWithOneHole) {
  const util::Mesh mesh = squareWithHole();
  Shape shape;
  shape.mScopeSize = Vector3<double>(4, 0, 4);
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", new util::Mesh(mesh))));
  Sources sources;
  applyComponentGeometry(shape, sources);
  ASSERT_EQ(1u, sources.size());

  // The mesh holds two faces, but the one listed as a hole is not a face component, so only face 0
  // comes out.
  const Components faces = extract(COMP_SELECTOR_FACES, sources, true, false);
  ASSERT_EQ(1u, faces.size());
  EXPECT_EQ(0u, single(faces, 0).mIndex);
  EXPECT_EQ(uint32_t(COMPONENT_BORDER), faces[0]->mFlags);

  // Copied by value before the holes are extracted, because that extraction changes the source's
  // mesh.
  const Vector3<double> outerNormal = sources[0]->mMesh->mFaces[0].mNormal;
  const Components holes = extract(COMP_SELECTOR_HOLES, sources, true, false);
  ASSERT_EQ(1u, holes.size());
  EXPECT_EQ(1u, single(holes, 0).mIndex);
  // The ring was built facing -y, so its normal can equal the outer one only if the extraction
  // reversed it.
  EXPECT_NEAR(0.0, (single(holes, 0).getFace().mNormal - outerNormal).length(), 1e-12);
  // Only the private copy turned round.
  const util::Mesh& own = *shape.mGeometry->mMeshes[0];
  EXPECT_EQ(mesh.mFaces[1].mVertexIndices, own.mFaces[1].mVertexIndices);
  EXPECT_EQ(mesh.mFaces[0].mVertexIndices, own.mFaces[0].mVertexIndices);
}

// A lone quad has one face at each edge, so all four edges are BORDER and only the roof class can
// differ. EAVE needs a face that looks up: the same square facing down gets none, nor does an
// upright one.
TEST(ComponentExtraction, RoofClassesOfSingleQuads) {
  struct Case {
    const char* name;
    std::vector<Vector3<double>> corners;
    uint32_t flags;
  };
  const std::vector<Case> cases{
      {"horizontal, up", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, COMPONENT_BORDER | COMPONENT_EAVE},
      {"vertical", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, COMPONENT_BORDER},
      {"horizontal, down", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, COMPONENT_BORDER},
  };
  for (const Case& c : cases) {
    Sources sources = sourcesOf({quad(c.corners)});
    const Components edges = extract(COMP_SELECTOR_EDGES, sources, true, true);
    ASSERT_EQ(4u, edges.size()) << c.name;
    for (const auto& edge : edges)
      EXPECT_EQ(c.flags, edge->mFlags) << c.name;
  }
}

TEST(ComponentExtraction, EdgeNormalPointingDownGetsNoRoofClass) {
  // Two faces meeting at a bottom edge, both nearly facing down (within 10
  // degrees of -y): the edge is inside, its normal points down, no class.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {1, 0, 0}, {1, 0.05, 1}, {0, 0.05, 1}, {1, 0.05, -1}, {0, 0.05, -1}};
  // The second face runs 1 to 0 where the first runs 0 to 1, so both wind consistently and share
  // that edge. Each rises 0.05 over a depth of 1, about 2.9 degrees from level, which gives a
  // normal y of about -0.9988.
  std::vector<MeshFace> faces{MeshFace({0, 1, 2, 3}), MeshFace({1, 0, 5, 4})};
  util::Mesh mesh("v", coords, faces);
  mesh.updateFaceNormals();
  ASSERT_LT(mesh.mFaces[0].mNormal.y, -0.98);
  Sources sources = sourcesOf({mesh});
  const Components edges = extract(COMP_SELECTOR_EDGES, sources, true, true);
  // Two quads have 4 + 4 edges, and the shared one counts once.
  ASSERT_EQ(7u, edges.size());
  bool found = false;
  for (const auto& edge : edges)
    if (edge->mFlags & COMPONENT_INSIDE) {
      found = true;
      EXPECT_EQ(uint32_t(COMPONENT_INSIDE), edge->mFlags);
    }
  // Without this check the test would pass even if no edge had been classed as inside.
  EXPECT_TRUE(found);
}

// Two faces on the same four corners with opposite winding share all four edges, so each edge is
// INSIDE. Their normals, +z and -z, add up to zero, which leaves no half-angle direction to
// normalise; the first face's normal stands in.
TEST(ComponentExtraction, BackToBackSheetUsesTheFirstFaceNormal) {
  std::vector<Vector3<double>> coords{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<MeshFace> faces{MeshFace({0, 1, 2, 3}), MeshFace({3, 2, 1, 0})};
  util::Mesh mesh("sheet", coords, faces);
  mesh.updateFaceNormals();
  Sources sources = sourcesOf({mesh});
  const Components edges = extract(COMP_SELECTOR_EDGES, sources, false, false);
  ASSERT_EQ(4u, edges.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    const MeshFace& line = single(edges, i).getFace();
    // The first face faces +z; across every edge it stays +z.
    EXPECT_NEAR(0.0, (line.mNormal - Vector3<double>(0, 0, 1)).length(), 1e-12) << i;
    EXPECT_EQ(uint32_t(COMPONENT_INSIDE), edges[i]->mFlags);
  }
}

TEST(ComponentExtraction, VerticesIncludeUnusedCoordinates) {
  util::Mesh mesh = quad({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  // Index 4 is used by no face. It still yields a component, with +y as its normal since there is
  // no face to take one from, and INSIDE because no border edge touches it.
  mesh.mVertexCoords.push_back(Vector3<double>(5, 5, 5));
  Sources sources = sourcesOf({mesh});
  const Components vertices = extract(COMP_SELECTOR_VERTICES, sources, true, false);
  ASSERT_EQ(5u, vertices.size());
  EXPECT_EQ(4u, single(vertices, 4).getFace().mVertexIndices[0]);
  EXPECT_EQ(Vector3<double>(0, 1, 0), single(vertices, 4).getFace().mNormal);
  EXPECT_EQ(uint32_t(COMPONENT_BORDER), vertices[0]->mFlags);
  EXPECT_EQ(uint32_t(COMPONENT_INSIDE), vertices[4]->mFlags);
}

// The expected direction is the sum of the unit vectors along the incoming and the outgoing edge.
// At corner 0 these are (-1,0,0) and (0,0,1), giving about (-0.707, 0, 0.707). The sides have
// unequal lengths, so leaving out the normalising would tilt the result and fail.
TEST(ComponentExtraction, FaceVerticesOfATriangleCarryTheBisector) {
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 0, 2}, {3, 0, 0}};
  util::Mesh mesh("tri", coords, std::vector<MeshFace>{MeshFace({0, 1, 2})});
  mesh.updateFaceNormals();
  Sources sources = sourcesOf({mesh});
  const Components corners = extract(COMP_SELECTOR_FACE_VERTICES, sources, false, false);
  ASSERT_EQ(3u, corners.size());
  for (uint32_t j = 0; j < 3; ++j) {
    // Adding 2 modulo 3 steps back one corner without going below zero: corner 0 is preceded by
    // corner 2.
    const Vector3<double>& p = coords[(j + 2) % 3];
    const Vector3<double>& c = coords[j];
    const Vector3<double>& q = coords[(j + 1) % 3];
    Vector3<double> d1 = c - p, d2 = q - c;
    d1.normalize();
    d2.normalize();
    Vector3<double> b = d1 + d2;
    b.normalize();
    const SingleComponent& corner = single(corners, j);
    ASSERT_TRUE(corner.mDirection);
    EXPECT_NEAR(0.0, (*corner.mDirection - b).length(), 1e-12) << j;
    EXPECT_EQ(j, corner.getFace().mVertexIndices[0]);
    // A face vertex's normal lies in the plane of the face, unlike that of a plain vertex.
    EXPECT_NEAR(0.0, corner.getFace().mNormal.dot(mesh.mFaces[0].mNormal), 1e-12);
  }
}

TEST(ComponentExtraction, MaterialGroupsJoinEqualValuesAcrossMeshes) {
  util::Mesh a = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
  const util::Material plain = a.mMaterial;
  util::Material red = plain;
  red.setFloat(0, 0.5);
  util::Material redAgain = plain;
  redAgain.setFloat(0, 0.5);
  // The index list gives the first face of each material: faces 0 to 2 are plain and 3 to 5 red.
  a.setMaterials({plain, red}, util::IndexList{0, 3});
  util::Mesh b = vrdtest::boxMesh({2, 0, 0}, {3, 1, 1});
  // This material is a separate object with the same values as red, so joining the groups must
  // compare contents and not identity.
  b.setMaterial(redAgain);
  Sources sources = sourcesOf({a, b});
  const Components groups = extract(COMP_SELECTOR_MATERIALS, sources, false, false);
  ASSERT_EQ(2u, groups.size());
  const auto& first = static_cast<const GroupedComponent&>(*groups[0]);
  const auto& second = static_cast<const GroupedComponent&>(*groups[1]);
  EXPECT_EQ(3u, first.mChildren.size());
  // Three red faces of the first box and all six of the second, in source order: child 0 comes
  // from the first mesh and child 8 from the second.
  ASSERT_EQ(9u, second.mChildren.size());
  EXPECT_EQ(sources[0].get(), static_cast<const SingleComponent&>(*second.mChildren[0]).mSource);
  EXPECT_EQ(sources[1].get(), static_cast<const SingleComponent&>(*second.mChildren[8]).mSource);

  std::vector<SingleComponent*> flat;
  flattenComponents(*groups[1], flat);
  EXPECT_EQ(9u, flat.size());
}

TEST(ComponentExtraction, GroupsAndSelectorBounds) {
  // A mesh with a point but no faces still makes a group of its own, so the two meshes give two
  // groups.
  util::Mesh faceless("none");
  faceless.mVertexCoords.push_back(Vector3<double>(0, 0, 0));
  faceless.mPoints.push_back(MeshFace(0u, Vector3<double>(0, 1, 0)));
  Sources sources = sourcesOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}), faceless});
  const Components groups = extract(COMP_SELECTOR_GROUPS, sources, true, false);
  ASSERT_EQ(2u, groups.size());
  EXPECT_EQ(6u, static_cast<const GroupedComponent&>(*groups[0]).mChildren.size());
  EXPECT_EQ(uint32_t(COMPONENT_INSIDE), groups[0]->mFlags);

  Components components;
  for (const int32_t bad : {8, -1}) {
    try {
      extractComponents(bad, sources, components, false, false);
      ADD_FAILURE() << bad;
    } catch (const util::RuntimeErrorST& e) {
      EXPECT_STREQ("Unknown comp set selector.", e.what());
    }
  }
  Sources none;
  // The selector is only rejected when there is a source to apply it to; with an empty list even 8
  // passes without a throw.
  EXPECT_NO_THROW(extractComponents(8, none, components, false, false));
}

TEST(ComponentExtraction, ZeroLengthEdgeIsSkippedWithADebugRecord) {
  // Corners 1 and 2 lie 0.0001 apart, below the limit of 0.0008, so that edge is dropped and three
  // of the four remain.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {1, 0, 0}, {1, 0.0001, 0}, {0, 1, 0}};
  util::Mesh mesh("short", coords, std::vector<MeshFace>{MeshFace({0, 1, 2, 3})});
  mesh.updateFaceNormals();
  Sources sources = sourcesOf({mesh});
  vrdtest::RecordingLogHandler handler;
  // The handler has to be in place at debug level before the extraction runs, or the record is
  // missed.
  const vrdtest::ScopedLogHandler scope(handler, vrd::LOG_DEBUG);
  const Components edges = extract(COMP_SELECTOR_EDGES, sources, false, false);
  EXPECT_EQ(3u, edges.size());
  const std::vector<std::wstring> texts = handler.textsStartingWith(L"extractEdgeComponents()");
  ASSERT_EQ(1u, texts.size());
  EXPECT_NE(std::wstring::npos, texts[0].find(L"edge with zero length [0.000000, limit = 0.000800] encountered"));
}

TEST(ComponentExtraction, CollectFacesWalksEveryCornerInGlobalEdgeOrder) {
  Sources sources = sourcesOf({squareWithHole(), vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})});
  // The list starts with a leftover entry. The count of 32 and the match at position 0 show that
  // collectFaces replaces the contents and does not append.
  std::vector<FaceEdgeRef> edges{FaceEdgeRef{}};
  SetbackGeometry::collectFaces(sources, 3, edges);
  // The hole's ring is walked like any other face: 2 faces of 4 corners, then the box's 6 of 4.
  ASSERT_EQ(8u + 24u, edges.size());
  size_t k = 0;
  for (const auto& source : sources)
    for (uint32_t f = 0; f < source->mMesh->mFaces.size(); ++f)
      for (uint32_t c = 0; c < source->mMesh->mFaces[f].getCornerCount(); ++c, ++k) {
        EXPECT_EQ(source.get(), edges[k].mSource);
        EXPECT_EQ(f, edges[k].mFace);
        EXPECT_EQ(c, edges[k].mCorner);
        EXPECT_EQ(3u, edges[k].mUVSet);
      }
}

TEST(ComponentExtraction, SignedAngleTurnsCounterclockwise) {
  const Vector3<double> x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // The axis is three units long, and the angle must not depend on that.
  EXPECT_NEAR(M_PI / 2, signedAngle(x, y, z * 3.0), 1e-12);
  EXPECT_NEAR(-M_PI / 2, signedAngle(y, x, z), 1e-12);
  // Parts along the axis do not count.
  EXPECT_NEAR(M_PI / 2, signedAngle(x + z * 5.0, y - z, z), 1e-12);
}

} // namespace
