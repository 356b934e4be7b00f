//===- tests/core/shapeops/ShapeCutsEndToEndTest.cpp - footprint and convexify through vrd::generate ===//
//
// The rules of tests/data/srb/ShapeCuts.java over an L and a U footprint:
// Lot extrudes by 10 and takes the footprint of the solid, Convex splits
// the footprint into convex faces, Inner lifts the footprint's inner
// rectangle by 5 and keeps the remainder on the ground. The codecs plug-in's OBJ encoder writes
// the leaves into memory; libassimp reads them back.
//
//===----------------------------------------------------------------------===//
#include "GeneratedFaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Outline {
  const char* name;
  std::vector<double> xz;
  double area;
  /// Of the largest axis-parallel rectangle inside.
  double rectangle;
};

/// Rings counter-clockwise seen from above (+y), as setGeometry takes them.
const Outline kL{"L", {0, 0, 0, 10, 4, 10, 4, 4, 10, 4, 10, 0}, 64.0, 40.0};
const Outline kU{"U", {0, 0, 0, 10, 3, 10, 3, 3, 7, 3, 7, 10, 10, 10, 10, 0}, 72.0, 30.0};

objtest::Footprint footprintOf(const Outline& outline, const wchar_t* startRule) {
  objtest::Footprint f;
  const size_t n = outline.xz.size() / 2;
  // The list walks clockwise in (x, z); reversed it faces up.
  for (size_t i = n; i-- > 0;) {
    f.vertices.insert(f.vertices.end(), {outline.xz[2 * i], 0.0, outline.xz[2 * i + 1]});
    f.indices.push_back(static_cast<uint32_t>(n - 1 - i));
  }
  f.faceCounts = {static_cast<uint32_t>(n)};
  f.ruleKey = L"bin/ShapeCuts.srb";
  f.startRule = startRule;
  return f;
}

/// Twice the signed area of a face projected along y, and its extent in y.
double projectedArea(const std::vector<aiVector3D>& corners, double& minY, double& maxY) {
  double twice = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const aiVector3D& a = corners[i];
    const aiVector3D& b = corners[(i + 1) % corners.size()];
    twice += a.z * b.x - a.x * b.z;
    minY = std::min(minY, static_cast<double>(a.y));
    maxY = std::max(maxY, static_cast<double>(a.y));
  }
  return twice / 2;
}

/// Whether every corner of the face turns the same way (projected along y).
bool isConvex(const std::vector<aiVector3D>& corners) {
  int sign = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const aiVector3D& a = corners[i];
    const aiVector3D& b = corners[(i + 1) % corners.size()];
    const aiVector3D& c = corners[(i + 2) % corners.size()];
    const double turn = (b.x - a.x) * (c.z - b.z) - (b.z - a.z) * (c.x - b.x);
    if (std::abs(turn) < 1e-9)
      continue;
    const int s = turn > 0 ? 1 : -1;
    if (sign != 0 && s != sign)
      return false;
    sign = s;
  }
  return true;
}

class ShapeCutsEndToEnd : public objtest::GeneratedFacesTest {
protected:
  ShapeCutsEndToEnd() : GeneratedFacesTest("ShapeCuts") {}

  /// The faces of the model \p startRule derives from \p outline.
  std::vector<std::vector<aiVector3D>> generate(const Outline& outline, const wchar_t* startRule) {
    return generateFaces(footprintOf(outline, startRule));
  }
};

TEST_F(ShapeCutsEndToEnd, FootprintOfTheSolidIsTheOutlineOnce) {
  for (const Outline* outline : {&kL, &kU}) {
    SCOPED_TRACE(outline->name);
    double area = 0, minY = 1e300, maxY = -1e300;
    for (const std::vector<aiVector3D>& face : generate(*outline, L"Default$Lot"))
      area += std::abs(projectedArea(face, minY, maxY));
    EXPECT_NEAR(area, outline->area, 1e-3);
    // The footprint lies in one plane: the ground of the solid's scope.
    EXPECT_NEAR(maxY - minY, 0.0, 1e-6);
  }
}

TEST_F(ShapeCutsEndToEnd, ConvexifySplitsTheOutlineIntoConvexFaces) {
  for (const Outline* outline : {&kL, &kU}) {
    SCOPED_TRACE(outline->name);
    double area = 0, minY = 1e300, maxY = -1e300;
    const std::vector<std::vector<aiVector3D>> faces = generate(*outline, L"Default$Convex");
    EXPECT_GE(faces.size(), 2u);
    for (const std::vector<aiVector3D>& face : faces) {
      EXPECT_TRUE(isConvex(face));
      area += std::abs(projectedArea(face, minY, maxY));
    }
    EXPECT_NEAR(area, outline->area, 1e-3);
  }
}

TEST_F(ShapeCutsEndToEnd, InnerRectangleAndRemainderGoToTheirSuccessors) {
  for (const Outline* outline : {&kL, &kU}) {
    SCOPED_TRACE(outline->name);
    double lifted = 0, ground = 0;
    for (const std::vector<aiVector3D>& face : generate(*outline, L"Default$Inner")) {
      double minY = 1e300, maxY = -1e300;
      const double area = std::abs(projectedArea(face, minY, maxY));
      EXPECT_NEAR(maxY - minY, 0.0, 1e-6);
      if (std::abs(minY - 5.0) < 1e-6) {
        EXPECT_EQ(face.size(), 4u);
        lifted += area;
      } else {
        EXPECT_NEAR(minY, 0.0, 1e-6);
        ground += area;
      }
    }
    // The search counts corners within 8e-4 of a side as touching it.
    EXPECT_NEAR(lifted, outline->rectangle, 5e-3);
    EXPECT_NEAR(ground, outline->area - outline->rectangle, 5e-3);
  }
}

} // namespace
