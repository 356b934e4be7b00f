//===- tests/core/shapeops/InnerRectangleTest.cpp -------------------------===//
#include "FlatFaces.h"
#include "core/shapeops/ShapeOps.h"
#include "support/PythonOracle.h"
#include "support/ShapeOpsFixture.h"
#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using ShapeOps::ALIGN_EDGE;
using ShapeOps::ALIGN_SCOPE;
using ShapeOps::InnerRectangleFrame;
using ShapeOps::InnerRectangleSearch;
using util::IndexList;
using util::MeshFace;
using util::Vector2;
using util::Vector3;
using flatfaces::flatMesh;
using flatfaces::netArea;
using flatfaces::Ring;
using flatfaces::setMeshes;
using vrdtest::ShapeOpsFixture;
using MeshList = std::vector<std::unique_ptr<util::Mesh>>;

// Rings hold ground coordinates, the second of which becomes z in the mesh. This square has an
// area of 100.
const Ring kSquare{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// The hole leaves a margin of 3 on each side, so the largest rectangle beside it is 3 by 10, which
// is the 30 expected below.
const Ring kSquareHole{{3, 3}, {7, 3}, {7, 7}, {3, 7}};
// Arms of 12 x 4 and 4 x 10: the long arm is the largest rectangle.
const Ring kL{{0, 0}, {0, 10}, {4, 10}, {4, 4}, {12, 4}, {12, 0}};
// A 10 x 4 base and two 3 x 10 arms.
const Ring kU{{0, 0}, {0, 10}, {3, 10}, {3, 4}, {7, 4}, {7, 10}, {10, 10}, {10, 0}};

/// A 10 x 4 rectangle turned by 30 degrees about (20, 20).
Ring turnedRectangle() {
  // The area stays 40 under rotation. A search along the rectangle's edges can recover all of it,
  // while one along the scope axes cannot.
  Ring ring;
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  for (const Vector2<double>& p : Ring{{-5, -2}, {-5, 2}, {5, 2}, {5, -2}})
    ring.push_back({20 + c * p.x - s * p.y, 20 + s * p.x + c * p.y});
  return ring;
}

// Holds everything the checks need after the fixture that ran the kernel is gone; the output
// meshes are owned by the lists.
struct KernelRun {
  bool mSucceeded = false;
  MeshList mRectangles;
  MeshList mRemainders;
  std::vector<std::wstring> mMessages;
  /// The input faces in scope coordinates.
  util::Mesh mInput{"input"};
};

/// The kernel of innerRectangle (or, with \p legacy, of innerRect) over
/// \p meshes.
KernelRun innerRectangles(const std::vector<util::Mesh>& meshes, ShapeOps::AlignmentMode alignment, bool rectangles,
                    bool remainders, bool merge = false, bool legacy = false) {
  ShapeOpsFixture f;
  setMeshes(f.shape(), meshes);
  KernelRun run;
  // The kernel's output is in scope coordinates, so the input is put through the same transform
  // before areas or polygons are compared. This is done for the first mesh alone, so mInput does
  // not cover the second mesh of a merging run.
  const util::Matrix<double> toScope = f.shape().mGeometry->computeScopeTransform(f.shape().mScopeSize);
  run.mInput = util::Mesh(meshes.front(), toScope);
  // The legacy flag switches the search and the frame together. A null list pointer tells the
  // kernel that this output is not wanted, and merge applies to rectangles and remainders alike.
  run.mSucceeded = ShapeOps::computeInnerRectangles(
      f.processor(), f.shape(), legacy ? InnerRectangleSearch::kLegacy : InnerRectangleSearch::kLargestAxisRectangle,
      alignment, legacy ? InnerRectangleFrame::kFaceNormal : InnerRectangleFrame::kDominantAxis,
      rectangles ? &run.mRectangles : nullptr, merge, remainders ? &run.mRemainders : nullptr, merge);
  run.mMessages = f.messages();
  return run;
}

// Null entries are skipped, and an empty list gives 0, which lets the area balance hold when there
// is no remainder.
double totalArea(const MeshList& list) {
  double area = 0;
  for (const std::unique_ptr<util::Mesh>& mesh : list)
    if (mesh != nullptr)
      area += netArea(*mesh);
  return area;
}

TEST(InnerRectangle, LargestRectangleAndRemainderOfFlatFaces) {
  struct Case {
    const char* name;
    Ring outer;
    std::vector<Ring> holes;
    ShapeOps::AlignmentMode alignment;
    // The L offers 12 by 4 = 48 against 4 by 10 = 40, and the U offers 10 by 4 = 40 against 3 by
    // 10 = 30. For a 0 the rectangle has to stay below 0.9 of the face, so below 36 for the turned
    // one.
    double rectangle; ///< expected area; 0: only smaller than the face
    bool remainder;
  };
  const Case cases[] = {
      {"square", kSquare, {}, ALIGN_SCOPE, 100.0, false},
      {"L", kL, {}, ALIGN_SCOPE, 48.0, true},
      {"L along its edges", kL, {}, ALIGN_EDGE, 48.0, true},
      {"U", kU, {}, ALIGN_SCOPE, 40.0, true},
      {"square with hole", kSquare, {kSquareHole}, ALIGN_SCOPE, 30.0, true},
      {"turned, scope", turnedRectangle(), {}, ALIGN_SCOPE, 0.0, true},
      {"turned, edge", turnedRectangle(), {}, ALIGN_EDGE, 40.0, false},
  };
  std::string input;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelRun run = innerRectangles({flatMesh({{c.outer, c.holes}})}, c.alignment, true, true);
    EXPECT_TRUE(run.mSucceeded);
    EXPECT_TRUE(run.mMessages.empty());
    ASSERT_EQ(run.mRectangles.size(), 1u);
    const util::Mesh& rectangle = *run.mRectangles[0];
    ASSERT_EQ(rectangle.mFaces.size(), 1u);
    EXPECT_EQ(rectangle.mFaces[0].getCornerCount(), 4u);
    const double faceArea = netArea(run.mInput);
    // The search takes corners within 8e-4 of a side for contacts, and the
    // cut snaps to 0.005: the areas agree to about that times the outline.
    if (c.rectangle > 0)
      EXPECT_NEAR(netArea(rectangle), c.rectangle, 5e-3);
    else
      EXPECT_LT(netArea(rectangle), 0.9 * faceArea);
    // A remainder is expected except where the rectangle fills the whole face, as in the plain
    // square.
    EXPECT_EQ(!run.mRemainders.empty(), c.remainder);
    // Rectangle and remainder together must make up the face. Equal areas do not prove that the
    // pieces lie in the right places, which is what the shapely comparison adds.
    EXPECT_NEAR(netArea(rectangle) + totalArea(run.mRemainders), faceArea, 5e-3);
    std::vector<const util::Mesh*> remainders;
    for (const std::unique_ptr<util::Mesh>& mesh : run.mRemainders)
      remainders.push_back(mesh.get());
    // Each case writes one line with face, rectangle and remainder in this order, and the script
    // reads its three polygons in the same order.
    flatfaces::appendGroundPolygons(input, {&run.mInput});
    flatfaces::appendGroundPolygons(input, {&rectangle});
    flatfaces::appendGroundPolygons(input, remainders);
    input += "\n";
  }
  if (!vrdtest::hasPythonModule("shapely"))
    GTEST_SKIP() << "shapely is not installed";
  // Per case: the rectangle's area outside the face, and the area where the
  // remainder and the face minus the rectangle differ.
  const std::string script = std::string(flatfaces::kGroundPolygonReader) + R"(
for it in lines():
    face, rectangle, remainder = polygons(it), polygons(it), polygons(it)
    print(repr(rectangle.difference(face).area), repr(remainder.symmetric_difference(face.difference(rectangle)).area))
)";
  const std::vector<double> out = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  // The script prints two numbers per case, so case k is found at 2k and 2k + 1.
  ASSERT_EQ(out.size(), 2 * std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_LT(out[2 * k], 1e-3) << cases[k].name;
    EXPECT_LT(out[2 * k + 1], 5e-3) << cases[k].name;
  }
}

TEST(InnerRectangle, RectangleCarriesTheSourceFaceTagMaterialAndUVs) {
  util::Mesh mesh = flatMesh({{kL, {}}});
  util::Material red = mesh.mMaterial;
  // The changed value makes the material differ from the one flatMesh supplied, so an output mesh
  // that merely kept that one would fail.
  red.setFloat(0, 0.5);
  mesh.setMaterial(red);
  mesh.addTag(util::Tag{0, 7}, 1);
  const KernelRun run = innerRectangles({mesh}, ALIGN_SCOPE, true, true);
  ASSERT_EQ(run.mRectangles.size(), 1u);
  ASSERT_EQ(run.mRemainders.size(), 1u);
  // The rectangle and the remainder are cut from the same face, so both have to inherit its
  // attributes.
  for (const util::Mesh* out : {run.mRectangles[0].get(), run.mRemainders[0].get()}) {
    EXPECT_EQ(out->mMaterial, red);
    EXPECT_EQ(out->mTagSets.size(), mesh.mTagSets.size());
    for (const MeshFace& face : out->mFaces) {
      EXPECT_NE(face.mTagSet, util::kNoIndex);
      EXPECT_FALSE(face.hasIndexLayer10());
      ASSERT_TRUE(face.mIndexLayers.hasLayer(0));
      // The footprint starts at the origin: scope and source coordinates
      // agree, and the source's uvs are its ground coordinates over ten.
      for (uint32_t i = 0; i < face.getCornerCount(); ++i) {
        const Vector3<double>& p = out->mVertexCoords[face.mVertexIndices[i]];
        // UVs are looked up per corner through layer 0, not by vertex index. Cutting the L adds a
        // corner at (0, 4), between (0, 0) and (0, 10), whose uv has to come out as (0, 0.4).
        const Vector2<double>& uv = out->mUVSets[0][face.mIndexLayers.at(0, i)];
        EXPECT_NEAR(uv.x, p.x / 10, 1e-9);
        EXPECT_NEAR(uv.y, p.z / 10, 1e-9);
        EXPECT_NEAR(p.y, 0.0, 1e-9);
      }
    }
  }
}

TEST(InnerRectangle, FacesWithoutARectangle) {
  {
    // Narrower than the smallest side: the face itself stands in.
    const KernelRun run = innerRectangles({flatMesh({{Ring{{0, 0}, {0, 0.004}, {10, 0.004}, {10, 0}}, {}}})}, ALIGN_SCOPE,
                                    true, true);
    // The strip is 0.004 wide and 10 long. The kernel reports failure yet still returns the face,
    // with its area of 0.04, as the rectangle and leaves no remainder.
    EXPECT_FALSE(run.mSucceeded);
    ASSERT_EQ(run.mRectangles.size(), 1u);
    EXPECT_NEAR(netArea(*run.mRectangles[0]), 0.04, 1e-9);
    EXPECT_TRUE(run.mRemainders.empty());
  }
  {
    util::Mesh mesh = flatMesh({{kSquare, {}}});
    // A face of two corners is reported in a message and yields no rectangle, but it does not fail
    // the run: the square in the same mesh still gives its 100.
    mesh.mFaces.push_back(MeshFace(IndexList{0, 1}));
    const KernelRun run = innerRectangles({mesh}, ALIGN_SCOPE, true, false);
    EXPECT_TRUE(run.mSucceeded);
    EXPECT_EQ(run.mMessages, std::vector<std::wstring>{L"innerRectangle() failed (invalid Polygon - only 2 vertices)."});
    ASSERT_EQ(run.mRectangles.size(), 1u);
    EXPECT_NEAR(netArea(*run.mRectangles[0]), 100.0, 1e-6);
  }
}

TEST(InnerRectangle, MergingCollectsOneMeshPerSourceMesh) {
  const Ring square2{{20, 0}, {20, 2}, {22, 2}, {22, 0}};
  const util::Mesh first = flatMesh({{kL, {}}, {square2, {}}});
  const util::Mesh second = flatMesh({{kU, {}}});
  const KernelRun merged = innerRectangles({first, second}, ALIGN_SCOPE, true, true, true);
  // Merging gives one output mesh per source mesh. The first holds two faces, 48 from the L and 4
  // from the small square, and the second holds the U's 40.
  ASSERT_EQ(merged.mRectangles.size(), 2u);
  EXPECT_EQ(merged.mRectangles[0]->mFaces.size(), 2u);
  EXPECT_NEAR(netArea(*merged.mRectangles[0]), 48.0 + 4.0, 5e-3);
  EXPECT_NEAR(netArea(*merged.mRectangles[1]), 40.0, 5e-3);
  const KernelRun separate = innerRectangles({first, second}, ALIGN_SCOPE, true, false, false);
  // Without merging, each face's rectangle is a mesh of its own: two from the first source and one
  // from the second.
  EXPECT_EQ(separate.mRectangles.size(), 3u);
}

// The square's rectangle starts at the scope origin and runs up the
// frame's y axis first: it must not be taken for the searches' "nothing".
TEST(InnerRectangle, LegacySearchFindsARectangleInEveryConvexPiece) {
  for (const Ring* ring : {&kSquare, &kL, &kU}) {
    // Merging is on so that the rectangles of all convex pieces arrive in one mesh and their areas
    // can be summed.
    const KernelRun run = innerRectangles({flatMesh({{*ring, {}}})}, ALIGN_SCOPE, true, false, true, true);
    EXPECT_TRUE(run.mSucceeded);
    ASSERT_EQ(run.mRectangles.size(), 1u);
    const double area = netArea(*run.mRectangles[0]);
    // The bounds are loose because the legacy search need not find the largest rectangle: more
    // than 50 for the square and more than 15 for the L and the U, but not more than the face
    // itself. The ring is recognised by its address, which works because the loop runs over
    // pointers to the constants.
    EXPECT_GT(area, 0.5 * (ring == &kSquare ? 100.0 : 30.0));
    EXPECT_LE(area, netArea(run.mInput) + 1e-6);
  }
}

} // namespace
