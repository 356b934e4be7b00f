//===- tests/core/massing/EnvelopeTest.cpp --------------------------------===//
#include "core/massing/Envelope.h"
#include "core/massing/MassingRows.h"
#include "core/materials/PlenwickShader.h"
#include "core/shapeops/FlatFaces.h"
#include "core/processor/ProcessorFixtures.h"
#include "support/ShapeOpsFixture.h"
#include "support/StreetWidthRules.h"
#include "util/FaceHoleMap.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using flatfaces::flatMesh;
using flatfaces::Ring;
using flatfaces::setMeshes;
using util::Vector3;
using vrdtest::ShapeOpsFixture;

// The edge at z = 10 (20 long) faces +z: the front without street widths.
const Ring kLot{{0, 0}, {0, 10}, {20, 10}, {20, 0}};

/// A context whose rules have a hidden street-width function: without
/// street widths the shape's style has no street selectors.
std::shared_ptr<DerivationContext> context() {
  return vrdproc::makeContext(vrdtest::streetWidthRules(L"", false));
}

class Envelope : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static std::once_flag installed;
    std::call_once(installed, [] {
      vrd::definePlenwickShader();
      massing::installMassingRows();
    });
  }
};

/// The enclosed volume of the closed faces of \p mesh (fans per face, holes
/// subtracted through their reversed turn).
double enclosedVolume(const util::Mesh& mesh) {
  double six = 0;
  for (const util::MeshFace& face : mesh.mFaces) {
    const Vector3<double>& a = mesh.mVertexCoords[face.mVertexIndices[0]];
    for (size_t k = 1; k + 1 < face.mVertexIndices.size(); ++k) {
      const Vector3<double>& b = mesh.mVertexCoords[face.mVertexIndices[k]];
      const Vector3<double>& c = mesh.mVertexCoords[face.mVertexIndices[k + 1]];
      six += a.dot(b.cross(c));
    }
  }
  return std::abs(six) / 6;
}

double shapeVolume(const Shape& shape) {
  double volume = 0;
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
    volume += enclosedVolume(*mesh);
  return volume;
}

// Test the argument checks: each clamp warns and goes on; 90 and -10 pass.
TEST_F(Envelope, ClampsWarnAndGoOn) {
  ShapeOpsFixture f(context());
  setMeshes(f.shape(), {flatMesh({{kLot, {}}})});
  f.call("envelope", "float,float,float", 10.0, -2.0, 95.0);
  EXPECT_EQ(f.messages(), (std::vector<std::wstring>{
                              L"frontBaseHeight is -2.00, heights < 0 not supported! Using 0.",
                              L"frontAngle is 95.00 deg, angles > 90 deg not supported! Using 90 deg."}));
  EXPECT_EQ(f.shape().mGeometry->mName, "ZoningVolume");

  ShapeOpsFixture g(context());
  double angle = 90, negative = -10, nan = std::numeric_limits<double>::quiet_NaN();
  massing::clampEnvelopeAngle(g.processor(), L"frontAngle", angle, -1);
  massing::clampEnvelopeAngle(g.processor(), L"frontAngle", negative, -1);
  massing::clampEnvelopeAngle(g.processor(), L"frontAngle", nan, -1);
  massing::clampEnvelopeHeight(g.processor(), L"frontBaseHeight", nan, -1);
  EXPECT_TRUE(g.messages().empty());
  EXPECT_EQ(angle, 90);
  EXPECT_EQ(negative, -10);

  ShapeOpsFixture h(context());
  setMeshes(h.shape(), {flatMesh({{kLot, {}}})});
  massing::envelopeArrays(h.processor(), 10, {1, 2, -1}, {120, 45, 45, 45, 45}, 0);
  EXPECT_EQ(h.messages(), (std::vector<std::wstring>{
                              L"less number of heights (3) than angles (5) provided, filling up with 0.",
                              L"Angle element 0 is 120.00 deg, angles > 90 deg not supported! Using 90 deg.",
                              L"Height element 2 is -1.00, heights < 0 not supported! Using 0."}));
  ShapeOpsFixture k(context());
  setMeshes(k.shape(), {flatMesh({{kLot, {}}})});
  massing::envelopeArrays(k.processor(), 10, {1, 2, 3}, {45}, 0);
  ASSERT_FALSE(k.messages().empty());
  EXPECT_EQ(k.messages()[0], L"less number of angles (1) than heights (3) provided, filling up with 90 deg.");
}

// Test the levels: heights within 8e-4 share one; slots use their angle
// from their base height on and 90 below.
TEST_F(Envelope, LevelsStartAtDistinctBaseHeights) {
  std::vector<util::EnvelopeHeightGroup> levels;
  massing::buildEnvelopeLevels({3, 3.0005, -1, 6}, {45, 30, 60, 20}, levels);
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].mHeight, 0);
  EXPECT_EQ(levels[0].mAngles, (std::vector<double>{90, 90, 60, 90}));
  EXPECT_EQ(levels[1].mHeight, 3);
  EXPECT_EQ(levels[1].mAngles, (std::vector<double>{45, 30, 60, 90}));
  EXPECT_EQ(levels[2].mHeight, 6);
  EXPECT_EQ(levels[2].mAngles, (std::vector<double>{45, 30, 60, 20}));
}

// Test the volumes on the 20 x 10 lot: all sides vertical give the prism;
// the front (+z) sloping at 45 degrees from 3 cuts a wedge of 20 * 9^2 / 2
// below 12, the other sides rising straight.
TEST_F(Envelope, VolumesOfVerticalAndSlopedFronts) {
  struct Case {
    double maxHeight, base, angle, volume;
  };
  for (const Case& c : {Case{10, 3, 90, 2000}, Case{12, 3, 45, 2400 - 20 * 81 / 2.0}}) {
    SCOPED_TRACE(c.volume);
    ShapeOpsFixture f(context());
    setMeshes(f.shape(), {flatMesh({{kLot, {}}})});
    f.call("envelope", "float,float,float", c.maxHeight, c.base, c.angle);
    EXPECT_TRUE(f.messages().empty());
    EXPECT_NEAR(shapeVolume(f.shape()), c.volume, 1e-9 * c.volume);
    EXPECT_NEAR(f.shape().mScopeSize.y, c.maxHeight, 1e-9);
  }
}

/// The least and greatest x of the corners at height \p y.
std::pair<double, double> extentAt(const Shape& shape, double y) {
  double low = 1e300, high = -1e300;
  for (const Vector3<double>& v : vrdtest::placedVertices(shape))
    if (std::abs(v.y - y) < 1e-9) {
      low = std::min(low, v.x);
      high = std::max(high, v.x);
    }
  return {low, high};
}

// Test which slot each form fills: a side sloping at 45 degrees from 3
// below 12 cuts a wedge of 9^2 / 2 times its length; 100 at 90 is vertical.
// The 9-argument form takes front, back, right, left and checks front,
// right, back, left.
TEST_F(Envelope, FormsFillTheirSlots) {
  struct Case {
    const char* types;
    std::vector<double> values;
    double volume, low, high;
  };
  const Case cases[] = {
      {"float,float,float,float,float", {12, 100, 90, 3, 45}, 2400 - 20 * 40.5, 0, 20},
      {"float,float,float,float,float,float,float", {12, 100, 90, 100, 90, 3, 45}, 2400 - 2 * 10 * 40.5, 9, 11},
      {"float,float,float,float,float,float,float,float,float", {12, 100, 90, 100, 90, 3, 45, 100, 90}, 2400 - 405,
       0, 11},
      {"float,float,float,float,float,float,float,float,float", {12, 100, 90, 100, 90, 100, 90, 3, 45}, 2400 - 405,
       9, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.size());
    ShapeOpsFixture f(context());
    setMeshes(f.shape(), {flatMesh({{kLot, {}}})});
    const std::vector<double>& v = c.values;
    if (v.size() == 5)
      f.call("envelope", c.types, v[0], v[1], v[2], v[3], v[4]);
    else if (v.size() == 7)
      f.call("envelope", c.types, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    else
      f.call("envelope", c.types, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    EXPECT_TRUE(f.messages().empty());
    EXPECT_NEAR(shapeVolume(f.shape()), c.volume, 1e-9 * c.volume);
    const auto [low, high] = extentAt(f.shape(), 12);
    EXPECT_NEAR(low, c.low, 1e-9);
    EXPECT_NEAR(high, c.high, 1e-9);
  }
  ShapeOpsFixture f(context());
  setMeshes(f.shape(), {flatMesh({{kLot, {}}})});
  f.call("envelope", "float,float,float,float,float,float,float,float,float", 12.0, -1.0, 91.0, -2.0, 92.0, -3.0,
         93.0, -4.0, 94.0);
  EXPECT_EQ(f.messages(), (std::vector<std::wstring>{
                              L"frontBaseHeight is -1.00, heights < 0 not supported! Using 0.",
                              L"frontAngle is 91.00 deg, angles > 90 deg not supported! Using 90 deg.",
                              L"rightBaseHeight is -3.00, heights < 0 not supported! Using 0.",
                              L"rightAngle is 93.00 deg, angles > 90 deg not supported! Using 90 deg.",
                              L"backBaseHeight is -2.00, heights < 0 not supported! Using 0.",
                              L"backAngle is 92.00 deg, angles > 90 deg not supported! Using 90 deg.",
                              L"leftBaseHeight is -4.00, heights < 0 not supported! Using 0.",
                              L"leftAngle is 94.00 deg, angles > 90 deg not supported! Using 90 deg."}));
}

// Test a shape without meshes: an empty "ZoningVolume" and success.
TEST_F(Envelope, NoMeshesGiveAnEmptyZoningVolume) {
  ShapeOpsFixture f(context());
  setMeshes(f.shape(), {});
  f.call("envelope", "float,float,float", 10.0, 3.0, 45.0);
  EXPECT_TRUE(f.messages().empty());
  EXPECT_EQ(f.shape().mGeometry->mName, "ZoningVolume");
  EXPECT_TRUE(f.shape().mGeometry->mMeshes.empty());
}

} // namespace
