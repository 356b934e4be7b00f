//===- tests/core/massing/EnvelopeEndToEndTest.cpp - envelope through vrd::generate ===//
//
// The rule of tests/data/srb/Envelope.java on a 20 x 10 lot: the OBJ
// encoder writes the volume into memory and libassimp reads it back.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/GeneratedFaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

class EnvelopeEndToEnd : public objtest::GeneratedFacesTest {
protected:
  EnvelopeEndToEnd() : GeneratedFacesTest("Envelope") {}
};

// Test envelope(12, 3, 45): one closed volume of 2400 - 20 * 9^2 / 2, its
// front (the +z side) sloping from height 3, the others straight to 12.
TEST_F(EnvelopeEndToEnd, SlopedFrontCutsItsWedgeFromThePrism) {
  objtest::Footprint lot = objtest::rectangle(0, 0, 20, 10);
  lot.ruleKey = ruleKey();
  const std::vector<std::vector<aiVector3D>> faces = generateFaces(lot);
  ASSERT_FALSE(faces.empty());
  double six = 0;
  // Every edge, by its rounded end points, is run once each way.
  std::map<std::tuple<long, long, long, long, long, long>, int> edges;
  auto key = [](const aiVector3D& p) {
    return std::tuple<long, long, long>(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
  };
  for (const std::vector<aiVector3D>& face : faces) {
    for (size_t k = 1; k + 1 < face.size(); ++k)
      six += face[0] * (face[k] ^ face[k + 1]);
    for (size_t k = 0; k < face.size(); ++k) {
      const auto [ax, ay, az] = key(face[k]);
      const auto [bx, by, bz] = key(face[(k + 1) % face.size()]);
      ++edges[{ax, ay, az, bx, by, bz}];
    }
    for (const aiVector3D& p : face) {
      EXPECT_GE(p.y, -1e-4);
      EXPECT_LE(p.y, 12 + 1e-4);
    }
  }
  EXPECT_NEAR(std::abs(six) / 6, 1590.0, 1e-2);
  for (const auto& [edge, count] : edges) {
    const auto [ax, ay, az, bx, by, bz] = edge;
    const auto back = edges.find({bx, by, bz, ax, ay, az});
    EXPECT_TRUE(back != edges.end() && back->second == count);
  }
}

} // namespace
