//===- tests/core/massing/RoofBuildingEndToEndTest.cpp --------------------===//
//
// A 20 x 10 footprint made a roofed building through vrd::generate:
// extrude(9) comp(f) { top: roofHip(30) Roof | side: split(y) { ~3: Floor }*
// | bottom: Ground } from tests/data/srb/RoofBuilding.java (and the same with
// roofGable(30)), written by the OBJ encoder (linked into this executable,
// which runs the static core) and read back by libassimp. The roof's faces
// are measured against the closed forms of a hip or gable roof over a
// rectangle; the tolerances follow the written precision.
//
//===----------------------------------------------------------------------===//
#include "support/BuildingGeneration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using objtest::Face;
using objtest::Vec;

class RoofBuildingGenerateTest : public objtest::BuildingGenerateTest {
protected:
  RoofBuildingGenerateTest() : BuildingGenerateTest("RoofBuilding") {}
};

constexpr double kPi = 3.14159265358979323846;

/// The faces that reach above the extrusion's top: the roof without its
/// bottom.
std::vector<Face> roofFaces(const std::vector<Face>& faces) {
  std::vector<Face> out;
  for (const Face& face : faces)
    if (face.mHighY > 9.0 + 1e-3)
      out.push_back(face);
  return out;
}

/// The mesh holding the faces above the top, which is the roof's.
std::vector<Face> roofMesh(const std::vector<std::vector<Face>>& meshes) {
  for (const std::vector<Face>& mesh : meshes)
    if (!roofFaces(mesh).empty())
      return mesh;
  return {};
}

} // namespace

// Test the hip roof: 5 faces, the bottom (200 at y = 9 facing down), two
// trapezoids and two triangles whose normals make 30 degrees with up; a
// closed solid of volume tan 30 * 100 * 50 / 12 with its ridge, 10 long,
// at 9 + 5 tan 30. The floors and the ground are as without a roof.
TEST_F(RoofBuildingGenerateTest, HipRoof) {
  const Run run = generate(L"Default$Hip");
  const std::vector<Face> faces = objtest::allFaces(run.mMeshes);
  ASSERT_EQ(faces.size(), 12u + 1u + 5u);
  const std::vector<Face> roof = roofMesh(run.mMeshes);
  ASSERT_EQ(roof.size(), 5u);
  const double t = std::tan(30.0 * kPi / 180.0);
  size_t bottoms = 0, triangles = 0, trapezoids = 0;
  double slopeArea = 0.0, top = -1e300;
  std::vector<Vec> ridge;
  for (const Face& face : roof) {
    if (face.mNormal.y < -1.0 + 1e-9) {
      ++bottoms;
      EXPECT_NEAR(face.mArea, 200.0, 1e-3);
      EXPECT_NEAR(face.mLowY, 9.0, 1e-5);
      EXPECT_NEAR(face.mHighY, 9.0, 1e-5);
      continue;
    }
    EXPECT_NEAR(face.mNormal.y, std::cos(30.0 * kPi / 180.0), 1e-5);
    slopeArea += face.mArea;
    top = std::max(top, face.mHighY);
    (face.mCorners.size() == 3 ? triangles : trapezoids) += 1;
    for (const Vec& c : face.mCorners)
      if (c.y > 9.0 + 1e-3)
        ridge.push_back(c);
  }
  EXPECT_EQ(bottoms, 1u);
  EXPECT_EQ(triangles, 2u);
  EXPECT_EQ(trapezoids, 2u);
  EXPECT_NEAR(slopeArea, 200.0 / std::cos(30.0 * kPi / 180.0), 1e-3);
  EXPECT_NEAR(top, 9.0 + 5.0 * t, 1e-5);
  double ridgeLength = 0.0;
  for (const Vec& a : ridge)
    for (const Vec& b : ridge)
      ridgeLength = std::max(ridgeLength, std::sqrt(dot(a - b, a - b)));
  EXPECT_NEAR(ridgeLength, 10.0, 1e-4);
  EXPECT_NEAR(objtest::closedShellVolume(roof), t * 100.0 * 50.0 / 12.0, 1e-3);

  size_t grounds = 0, floors = 0;
  for (const Face& face : faces) {
    if (face.mNormal.y < -1.0 + 1e-9 && face.mHighY < 1e-5)
      ++grounds;
    else if (std::fabs(face.mNormal.y) < 1e-9 && face.mHighY <= 9.0 + 1e-5)
      ++floors;
  }
  EXPECT_EQ(grounds, 1u);
  EXPECT_EQ(floors, 12u);
}

// Test the gable roof: the bottom, 2 slopes and 2 vertical triangular gable
// walls of height 5 tan 30; still a closed solid, of the prism's volume
// tan 30 * 5 * 10 / 2 * 20.
TEST_F(RoofBuildingGenerateTest, GableRoof) {
  const Run run = generate(L"Default$Gable");
  const std::vector<Face> roof = roofMesh(run.mMeshes);
  ASSERT_EQ(roof.size(), 5u);
  const double t = std::tan(30.0 * kPi / 180.0);
  size_t walls = 0, slopes = 0;
  for (const Face& face : roof) {
    if (face.mNormal.y < -1.0 + 1e-9)
      continue;
    if (std::fabs(face.mNormal.y) < 1e-5) {
      ++walls;
      EXPECT_EQ(face.mCorners.size(), 3u);
      EXPECT_NEAR(face.mHighY - face.mLowY, 5.0 * t, 1e-5);
      EXPECT_NEAR(face.mArea, 0.5 * 10.0 * 5.0 * t, 1e-4);
    } else {
      ++slopes;
      EXPECT_NEAR(face.mNormal.y, std::cos(30.0 * kPi / 180.0), 1e-5);
    }
  }
  EXPECT_EQ(walls, 2u);
  EXPECT_EQ(slopes, 2u);
  EXPECT_NEAR(objtest::closedShellVolume(roof), 0.5 * 10.0 * 5.0 * t * 20.0, 1e-3);
}
