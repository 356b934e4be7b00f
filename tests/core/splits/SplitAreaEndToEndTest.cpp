//===- tests/core/splits/SplitAreaEndToEndTest.cpp - splitArea generated ===//
//
// The rule of tests/data/srb/SplitArea.java on a 20 x 10 lot: the OBJ
// encoder writes the parts into memory and libassimp reads them back.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/GeneratedFaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class SplitAreaEndToEnd : public objtest::GeneratedFacesTest {
protected:
  SplitAreaEndToEnd() : GeneratedFacesTest("SplitArea") {}
};

double areaOf(const std::vector<aiVector3D>& face) {
  aiVector3D sum(0, 0, 0);
  for (size_t k = 1; k + 1 < face.size(); ++k)
    sum += (face[k] - face[0]) ^ (face[k + 1] - face[0]);
  return sum.Length() / 2;
}

// Test splitArea(x){50: Part | 50: Part | ~1: Part}: three flat faces of
// areas 50, 50 and 100 tiling the footprint from x 0 to 20.
TEST_F(SplitAreaEndToEnd, ThreePartsTileTheFootprint) {
  objtest::Footprint lot = objtest::rectangle(0, 0, 20, 10);
  lot.ruleKey = ruleKey();
  std::vector<std::vector<aiVector3D>> faces = generateFaces(lot);
  ASSERT_EQ(faces.size(), 3u);
  const auto minX = [](const std::vector<aiVector3D>& face) {
    float x = face[0].x;
    for (const aiVector3D& p : face)
      x = std::min(x, p.x);
    return x;
  };
  std::sort(faces.begin(), faces.end(), [&](const auto& a, const auto& b) { return minX(a) < minX(b); });
  const double areas[] = {50, 50, 100}, starts[] = {0, 5, 10}, ends[] = {5, 10, 20};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(areaOf(faces[i]), areas[i], 1e-3);
    float lo = 1e30f, hi = -1e30f;
    for (const aiVector3D& p : faces[i]) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
      EXPECT_NEAR(p.y, 0, 1e-4);
    }
    EXPECT_NEAR(lo, starts[i], 1e-4);
    EXPECT_NEAR(hi, ends[i], 1e-4);
  }
}

} // namespace
