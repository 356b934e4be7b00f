//===- tests/core/components/CompBuildingEndToEndTest.cpp -----------------===//
//
// A 20 x 10 footprint made a building through vrd::generate:
// extrude(9) comp(f) { top: Top | side: split(y) { ~3: Floor }* | bottom:
// Ground } from tests/data/srb/CompBuilding.java, written by the OBJ
// encoder (linked into this executable, which runs the static core) and
// read back by libassimp; areas, normals, the closed shell and its volume
// are measured here.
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

class CompBuildingGenerateTest : public objtest::BuildingGenerateTest {
protected:
  CompBuildingGenerateTest() : BuildingGenerateTest("CompBuilding") {}
};

} // namespace

// Test the building: one top (200 at y = 9, facing up), twelve floor quads
// (60 or 30, in bands [0, 3], [3, 6], [6, 9], four each, facing sideways)
// and one ground (200, facing down); 940 in all, a closed shell of volume
// 1800. The floors print their side's comp.index and comp.total and their
// own split.index.
TEST_F(CompBuildingGenerateTest, TopFloorsAndGround) {
  const Run run = generate(L"Default$Lot");
  const std::vector<Face> faces = objtest::allFaces(run.mMeshes);
  ASSERT_EQ(faces.size(), 14u);
  size_t tops = 0, grounds = 0;
  std::map<int, int> bands, widths;
  double total = 0.0;
  for (const Face& face : faces) {
    EXPECT_EQ(face.mCorners.size(), 4u);
    total += face.mArea;
    if (face.mNormal.y > 1.0 - 1e-9) {
      ++tops;
      EXPECT_NEAR(face.mArea, 200.0, 1e-3);
      EXPECT_NEAR(face.mLowY, 9.0, 1e-5);
      EXPECT_NEAR(face.mHighY, 9.0, 1e-5);
    } else if (face.mNormal.y < -1.0 + 1e-9) {
      ++grounds;
      EXPECT_NEAR(face.mArea, 200.0, 1e-3);
      EXPECT_NEAR(face.mHighY, 0.0, 1e-5);
    } else {
      EXPECT_NEAR(face.mNormal.y, 0.0, 1e-9);
      EXPECT_NEAR(face.mHighY - face.mLowY, 3.0, 1e-5);
      ++bands[static_cast<int>(std::lround(face.mLowY))];
      ++widths[static_cast<int>(std::lround(face.mArea))];
    }
  }
  EXPECT_EQ(tops, 1u);
  EXPECT_EQ(grounds, 1u);
  EXPECT_EQ(bands, (std::map<int, int>{{0, 4}, {3, 4}, {6, 4}}));
  EXPECT_EQ(widths, (std::map<int, int>{{30, 6}, {60, 6}}));
  EXPECT_NEAR(total, 940.0, 1e-3);
  EXPECT_NEAR(objtest::closedShellVolume(faces), 1800.0, 1e-3);

  std::string expected;
  for (int side = 0; side < 4; ++side)
    for (int floor = 0; floor < 3; ++floor)
      expected += "Floor " + std::to_string(side) + " 4 " + std::to_string(floor) + "\n";
  EXPECT_EQ(run.mPrinted, expected);
}

// Test side= (COMBINE): one child holds all four walls, numbered 0 of 1;
// with the top and the ground still its own leaves, the shell stays closed.
TEST_F(CompBuildingGenerateTest, CombinedSides) {
  const Run run = generate(L"Default$Combined");
  ASSERT_EQ(run.mMeshes.size(), 3u);
  std::vector<size_t> faceCounts;
  for (const std::vector<Face>& mesh : run.mMeshes)
    faceCounts.push_back(mesh.size());
  std::sort(faceCounts.begin(), faceCounts.end());
  EXPECT_EQ(faceCounts, (std::vector<size_t>{1, 1, 4}));
  for (const std::vector<Face>& mesh : run.mMeshes)
    if (mesh.size() == 4) {
      double area = 0.0;
      for (const Face& face : mesh) {
        area += face.mArea;
        EXPECT_NEAR(face.mHighY - face.mLowY, 9.0, 1e-5);
      }
      EXPECT_NEAR(area, 540.0, 1e-3);
    }
  EXPECT_NEAR(objtest::closedShellVolume(objtest::allFaces(run.mMeshes)), 1800.0, 1e-3);
  EXPECT_EQ(run.mPrinted, "Sides 0 1\n");
}
