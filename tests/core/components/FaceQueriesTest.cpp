//===- tests/core/components/FaceQueriesTest.cpp --------------------------===//
//
// The face queries behind geometry$area(selector) and geometry$isOriented:
// holes taken out, frames, empty geometry, the rows the components install,
// and the area of random polygons with holes against shapely.
//
//===----------------------------------------------------------------------===//
#include "core/components/FaceQueries.h"

#include "core/components/ComponentRows.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/shapes/Shape.h"
#include "support/PythonOracle.h"
#include "support/RandomSimpleRegions.h"
#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

using util::kNoIndex;
using util::MeshFace;
using Vec = util::Vector3<double>;

/// An upward 4 x 4 square (face 0) with a 2 x 2 hole (face 1), in the
/// xz-plane.
util::Mesh* holedSquare() {
  // The outer ring runs along z first, and (0,0,4) x (4,0,0) points to +y, so face 0 looks up. The
  // hole ring runs along x first and so winds the other way. The area left is 16 - 4 = 12.
  std::vector<Vec> coords{{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}, {1, 0, 1}, {3, 0, 1}, {3, 0, 3}, {1, 0, 3}};
  auto* mesh = new util::Mesh("holed", coords, std::vector<MeshFace>{MeshFace({0, 1, 2, 3}), MeshFace({4, 5, 6, 7})});
  // One run of face indices: the outer face, then its holes, closed by kNoIndex.
  mesh->mHoles = {0, 1, kNoIndex};
  mesh->updateFaceNormals();
  return mesh;
}

class FaceQueryFixture : public ::testing::Test {
protected:
  FaceQueryFixture() : mProcessor(vrdproc::makeContext(), nullptr) {
    // GoogleTest builds the fixture anew for each test, so the flag is static and the rows go in
    // once per process.
    static std::once_flag installed;
    std::call_once(installed, [] { components::installComponentRows(); });
    mProcessor.mShapeStack.push(std::make_unique<Shape>());
  }

  Shape& shape() { return *mProcessor.mShapeStack.top(false); }

  // Replaces the geometry of the current shape, then fits the scope to it; the fit has to come
  // second to see the new meshes.
  void setMeshes(std::vector<util::Mesh*> meshes) {
    shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", meshes)));
    shape().fitScopeToGeometry(false);
  }

  /// Calls builtin \p name with one enumeration constant.
  void callWithEnum(const char* name, const char* types, int32_t value) {
    // The constant goes onto the operand stack as the builtin's argument, and the result is left
    // on that stack for the caller to pop.
    auto constant = std::make_shared<SRB::Enum>();
    constant->mValue = value;
    mProcessor.mOperandStack.pushObject(StackObject(constant));
    mProcessor.callBuiltin(mProcessor.mOperandStack, BuiltinDispatch::findRow(name, types));
  }

  vrdproc::TestProcessor mProcessor;
};

// Selector numbers as the queries take them. The enumerations of the builtins number differently:
// AreaSelector 22 and OrientationSelector 20 both arrive as 5.
constexpr int32_t kTop = 5, kBottom = 6, kAll = 12, kWorldUp = 34, kWorldDown = 35, kObjectTop = 23;

TEST_F(FaceQueryFixture, AreaTakesHolesOutPerSelector) {
  setMeshes({holedSquare()});
  EXPECT_DOUBLE_EQ(12.0, getSelectedFaceArea(mProcessor, kAll));
  EXPECT_DOUBLE_EQ(12.0, getSelectedFaceArea(mProcessor, kTop));
  // The hole's ring winds downward, yet it must not count as a bottom face of its own.
  EXPECT_EQ(0.0, getSelectedFaceArea(mProcessor, kBottom));
  EXPECT_TRUE(hasSelectedFace(mProcessor, kTop));
  EXPECT_FALSE(hasSelectedFace(mProcessor, kBottom));

  // The rows map their selectors first: AreaSelector 22 and
  // OrientationSelector 20 are top.
  callWithEnum("geometry$area", "AreaSelector", 22);
  EXPECT_DOUBLE_EQ(12.0, mProcessor.mOperandStack.popDouble());
  callWithEnum("geometry$isOriented", "OrientationSelector", 20);
  EXPECT_EQ(1, mProcessor.mOperandStack.popInt());
}

TEST_F(FaceQueryFixture, ObjectAndWorldFrames) {
  setMeshes({holedSquare()});
  // Neither pivot setting has been touched yet, so world and object frame agree that the square
  // looks up.
  EXPECT_DOUBLE_EQ(12.0, getSelectedFaceArea(mProcessor, kWorldUp));
  EXPECT_DOUBLE_EQ(12.0, getSelectedFaceArea(mProcessor, kObjectTop));
  // Turned over in the world only: world$down, object$top stays.
  util::rotationMatrixXYZ(mProcessor.mDerivationContext->mPivotTransform, 180, 0, 0);
  // 180 degrees about x takes +y to -y, so the same area of 12 moves from up to down.
  EXPECT_EQ(0.0, getSelectedFaceArea(mProcessor, kWorldUp));
  EXPECT_DOUBLE_EQ(12.0, getSelectedFaceArea(mProcessor, kWorldDown));
  EXPECT_DOUBLE_EQ(12.0, getSelectedFaceArea(mProcessor, kObjectTop));
  EXPECT_TRUE(hasSelectedFace(mProcessor, kWorldDown));
  // Turned over by the pivot: object$top no more.
  shape().mPivotOrientation = {180, 0, 0};
  // The object frame follows mPivotOrientation, not the pivot transform changed above; the scope
  // frame follows neither.
  EXPECT_EQ(0.0, getSelectedFaceArea(mProcessor, kObjectTop));
  EXPECT_DOUBLE_EQ(12.0, getSelectedFaceArea(mProcessor, kTop)) << "the scope frame is not turned";
}

TEST_F(FaceQueryFixture, EmptyGeometryAndPointsOnly) {
  setMeshes({});
  EXPECT_EQ(0.0, getSelectedFaceArea(mProcessor, kAll));
  EXPECT_FALSE(hasSelectedFace(mProcessor, kAll));

  auto* points = new util::Mesh("p", std::vector<Vec>{{0, 0, 0}, {1, 2, 3}}, std::vector<MeshFace>{});
  // A point has no ring to derive a direction from, so each one is given its normal, here +y.
  points->mPoints = {MeshFace(0u, Vec(0, 1, 0)), MeshFace(1u, Vec(0, 1, 0))};
  setMeshes({points});
  EXPECT_EQ(0.0, getSelectedFaceArea(mProcessor, kAll)) << "points have no area";
  // Having a selected face is therefore not the same as having a selected area above 0.
  EXPECT_TRUE(hasSelectedFace(mProcessor, kTop)) << "points answer orientation";
  EXPECT_FALSE(hasSelectedFace(mProcessor, kBottom));
}

// On random polygons (star-shaped with holes and the other families) in
// the xy-plane, the area of all faces equals shapely's polygon area.
TEST_F(FaceQueryFixture, AreaOfRandomPolygonsMatchesShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  // The fixed seed keeps the sequence the same, so a failing polygon number can be found again.
  std::mt19937 random(20261229);
  std::string input;
  std::vector<double> ours;
  for (int k = 0; k < 300; ++k) {
    // Even k take holes, 150 in all; odd k step through the five families: k = 1 gives index 0, k
    // = 9 index 4, k = 11 index 0 again.
    const vrdtest::RegionFamily family = k % 2 == 0 ? vrdtest::RegionFamily::WithHoles
                                                    : vrdtest::kRegionFamilies[(k / 2) % 5];
    const vrdtest::SimpleRegion region = vrdtest::randomSimpleRegion(random, family);
    std::vector<Vec> coords;
    std::vector<MeshFace> faces;
    // Feeds both sides from the same ring: a face for the mesh, and "n x y x y ..." for the
    // script. Corner numbers run on over the rings, so after an outer ring of 4 the first hole
    // starts at 4.
    auto addRing = [&](const vrdtest::SimpleRing& ring) {
      util::IndexList corners;
      for (const auto& p : ring) {
        corners.push_back(static_cast<uint32_t>(coords.size()));
        coords.emplace_back(p.x, p.y, 0.0);
      }
      faces.emplace_back(corners);
      input += std::to_string(ring.size()) + " ";
      for (const auto& p : ring) {
        const double xy[2] = {p.x, p.y};
        vrdtest::appendOracleNumbers(input, xy, 2);
      }
    };
    // The hole count leads the line because the script reads it first. The outer ring must come
    // before the holes: it becomes face 0 of the mesh and rings[0] of the script.
    input += std::to_string(region.holes.size()) + " ";
    addRing(region.outer);
    for (const auto& hole : region.holes)
      addRing(hole);
    auto* mesh = new util::Mesh("r", coords, faces);
    if (!region.holes.empty()) {
      // Two holes give {0, 1, 2, kNoIndex}; without holes the list stays empty.
      mesh->mHoles.push_back(0);
      for (uint32_t h = 1; h <= region.holes.size(); ++h)
        mesh->mHoles.push_back(h);
      mesh->mHoles.push_back(kNoIndex);
    }
    mesh->updateFaceNormals();
    setMeshes({mesh});
    ours.push_back(getSelectedFaceArea(mProcessor, kAll));
    input += "\n";
  }
  // Reads one polygon per line and answers one area for each, in the same order. repr writes
  // enough digits to read back the same double.
  const std::string script = R"(
import sys
from shapely.geometry import Polygon
out = []
for line in sys.stdin:
    v = line.split()
    if not v:
        continue
    holes = int(v[0]); i = 1; rings = []
    for r in range(holes + 1):
        n = int(v[i]); i += 1
        rings.append([(float(v[i + 2 * j]), float(v[i + 2 * j + 1])) for j in range(n)])
        i += 2 * n
    out.append(repr(Polygon(rings[0], rings[1:]).area))
print(' '.join(out))
)";
  const std::vector<double> theirs = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  // Fatal on a mismatch, because the loop below indexes both lists by the size of ours.
  ASSERT_EQ(ours.size(), theirs.size());
  // The tolerance scales with the area: an area of 50 may differ by 5e-8.
  for (size_t k = 0; k < ours.size(); ++k)
    EXPECT_NEAR(theirs[k], ours[k], 1e-9 * theirs[k]) << "polygon " << k;
}

} // namespace
