//===- tests/core/shapeops/OffsetEndToEndTest.cpp - offset through vrd::generate ===//
//
// The rules of tests/data/srb/Offset.java over rectangular lots: the codecs
// plug-in's OBJ encoder writes the leaves into memory, libassimp reads them
// back and the faces are measured in the ground plane.
//
//===----------------------------------------------------------------------===//
#include "GeneratedFaces.h"

#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Face = std::vector<aiVector3D>;

/// The area of a face projected along y.
double groundArea(const Face& corners) {
  double twice = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const aiVector3D& a = corners[i];
    const aiVector3D& b = corners[(i + 1) % corners.size()];
    twice += a.z * b.x - a.x * b.z;
  }
  return std::abs(twice) / 2;
}

double totalArea(const std::vector<Face>& faces) {
  double sum = 0;
  for (const Face& face : faces)
    sum += groundArea(face);
  return sum;
}

struct Box {
  double x0 = 1e300, z0 = 1e300, x1 = -1e300, z1 = -1e300, y0 = 1e300, y1 = -1e300;
};

Box boxOf(const Face& face) {
  Box b;
  for (const aiVector3D& c : face) {
    b.x0 = std::min(b.x0, double(c.x));
    b.x1 = std::max(b.x1, double(c.x));
    b.z0 = std::min(b.z0, double(c.z));
    b.z1 = std::max(b.z1, double(c.z));
    b.y0 = std::min(b.y0, double(c.y));
    b.y1 = std::max(b.y1, double(c.y));
  }
  return b;
}

class OffsetEndToEnd : public objtest::GeneratedFacesTest {
protected:
  OffsetEndToEnd() : GeneratedFacesTest("Offset") {}

  /// The faces \p startRule derives from the lot [0, x] x [0, z].
  std::vector<Face> generate(const wchar_t* startRule, double x = 20, double z = 10) {
    objtest::Footprint lot = objtest::rectangle(0, 0, x, z);
    lot.ruleKey = ruleKey();
    lot.startRule = startRule;
    return generateFaces(lot);
  }
};

// Test offset(-2, inside) on the 20 x 10 lot: one 16 x 6 face, 2 in from
// every side, on the ground.
TEST_F(OffsetEndToEnd, InsideOfAnInwardOffsetIsTheShrunkRectangle) {
  const std::vector<Face> faces = generate(L"Default$Inside");
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].size(), 4u);
  EXPECT_NEAR(groundArea(faces[0]), 96.0, 1e-4);
  const Box b = boxOf(faces[0]);
  EXPECT_NEAR(b.x0, 2.0, 1e-4);
  EXPECT_NEAR(b.x1, 18.0, 1e-4);
  EXPECT_NEAR(b.z0, 2.0, 1e-4);
  EXPECT_NEAR(b.z1, 8.0, 1e-4);
  EXPECT_NEAR(b.y0, 0.0, 1e-6);
  EXPECT_NEAR(b.y1, 0.0, 1e-6);
}

// Test the border and all forms and the outward offset: the border faces are
// one per side and fill the rest of the lot; outward by 1 the inside face is
// the mitred 22 x 12 rectangle and the border the ring of 64 around the lot.
TEST_F(OffsetEndToEnd, BorderAllAndOutwardFacesTileTheirRings) {
  const std::vector<Face> border = generate(L"Default$Border");
  EXPECT_EQ(border.size(), 4u);
  EXPECT_NEAR(totalArea(border), 200.0 - 96.0, 1e-4);

  const std::vector<Face> all = generate(L"Default$All");
  EXPECT_EQ(all.size(), 5u);
  EXPECT_NEAR(totalArea(all), 200.0, 1e-4);

  const std::vector<Face> out = generate(L"Default$Out");
  ASSERT_EQ(out.size(), 5u);
  std::vector<double> areas;
  for (const Face& face : out)
    areas.push_back(groundArea(face));
  std::sort(areas.begin(), areas.end());
  EXPECT_NEAR(areas.back(), 22.0 * 12.0, 1e-3);
  EXPECT_NEAR(areas[0] + areas[1] + areas[2] + areas[3], 22.0 * 12.0 - 200.0, 1e-3);
  const Box b = boxOf(*std::max_element(out.begin(), out.end(), [](const Face& l, const Face& r) {
    return groundArea(l) < groundArea(r);
  }));
  EXPECT_NEAR(b.x0, -1.0, 1e-4);
  EXPECT_NEAR(b.x1, 21.0, 1e-4);
}

// Test a distance below the threshold and a selection that keeps nothing:
// both leave the lot exactly as it was, corners, scope and all (with the old
// scope the restored lot would not be stretched into the offset's box).
TEST_F(OffsetEndToEnd, NothingDoneOrNothingKeptLeavesTheLot) {
  for (const auto& [rule, x, z] : {std::tuple{L"Default$Tiny", 20.0, 10.0}, std::tuple{L"Default$Narrow", 4.0, 2.0}}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(rule));
    const std::vector<Face> faces = generate(rule, x, z);
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_EQ(faces[0].size(), 4u);
    const Box b = boxOf(faces[0]);
    EXPECT_DOUBLE_EQ(b.x0, 0.0);
    EXPECT_DOUBLE_EQ(b.x1, x);
    EXPECT_DOUBLE_EQ(b.z0, 0.0);
    EXPECT_DOUBLE_EQ(b.z1, z);
  }
}

} // namespace
