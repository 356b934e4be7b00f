//===- tests/core/massing/RoofOracleTest.cpp - Hip roofs against CGAL ----===//
//
// roofHip on random convex, star-shaped and holed footprints (fixed seed,
// coordinates up to 10^3, slopes between 10 and 70 degrees) against CGAL's
// exact straight skeleton of the same polygon: the roof's height is tan a
// times the skeleton's last event time; every slope makes the angle a with
// the footprint; the slopes' plan areas sum to the footprint's area.
// The skeleton kernel's slopes hold the angle to 1e-9 on most footprints
// but are off by up to 1.3e-7 (and the plan area by 1e-7 relative) on a
// few near-degenerate ones of this seed, so those two checks allow 1e-6.
//
//===----------------------------------------------------------------------===//
#include "CgalRoofOracle.h"
#include "RoofFixture.h"

#include "support/RandomSimpleRegions.h"
#include "support/ShapeOpsFixture.h"

#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using util::Vector3;

constexpr double kPi = 3.14159265358979323846;

class RoofOracle : public massingtest::RoofShapeTest {};

/// The ring in the xz plane, turned so that its face looks up +y when
/// \p outer and down when not.
std::vector<Vector3<double>> lifted(const vrdtest::SimpleRing& ring) {
  std::vector<Vector3<double>> out;
  for (const auto& p : ring)
    out.emplace_back(p.x, 0.0, -p.y);
  return out;
}

double signedArea(const vrdtest::SimpleRing& ring) {
  double a = 0.0;
  for (size_t k = 0; k < ring.size(); ++k) {
    const auto& p = ring[k];
    const auto& q = ring[(k + 1) % ring.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5 * a;
}

double faceArea(const util::Mesh& m, const util::MeshFace& face) {
  Vector3<double> sum(0, 0, 0);
  for (size_t k = 0; k < face.mVertexIndices.size(); ++k)
    sum = sum + m.mVertexCoords[face.mVertexIndices[k]].cross(
                    m.mVertexCoords[face.mVertexIndices[(k + 1) % face.mVertexIndices.size()]]);
  return 0.5 * sum.length();
}

TEST_F(RoofOracle, HipHeightSlopesAndAreaOnRandomFootprints) {
  std::mt19937 random(105);
  std::uniform_real_distribution<double> angle(10.0, 70.0), scale(1.0, 10.0);
  const vrdtest::RegionFamily families[] = {vrdtest::RegionFamily::Convex, vrdtest::RegionFamily::StarShaped,
                                            vrdtest::RegionFamily::WithHoles};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    vrdtest::SimpleRegion region = vrdtest::randomSimpleRegion(random, families[round % 3]);
    const double s = scale(random);
    auto grow = [s](vrdtest::SimpleRing& ring) {
      for (auto& p : ring)
        p = {p.x * s, p.y * s};
    };
    grow(region.outer);
    for (auto& hole : region.holes)
      grow(hole);
    if (signedArea(region.outer) < 0)
      std::reverse(region.outer.begin(), region.outer.end());
    double area = signedArea(region.outer);
    std::vector<std::vector<Vector3<double>>> faces{lifted(region.outer)};
    util::IndexList holes;
    if (!region.holes.empty())
      holes.push_back(0);
    for (auto& hole : region.holes) {
      if (signedArea(hole) > 0)
        std::reverse(hole.begin(), hole.end());
      area += signedArea(hole);
      holes.push_back(static_cast<uint32_t>(faces.size()));
      faces.push_back(lifted(hole));
    }
    if (!holes.empty())
      holes.push_back(util::kNoIndex);

    const double a = angle(random);
    setGeometry(massingtest::footprint(faces, holes));
    mOps.call("roofHip", "float", a);
    const util::Mesh& m = result();
    const double c = std::cos(a * kPi / 180.0);
    double plan = 0.0;
    for (size_t k = faces.size(); k < m.mFaces.size(); ++k) {
      EXPECT_NEAR(m.mFaces[k].mNormal.y, c, 1e-6);
      plan += faceArea(m, m.mFaces[k]) * c;
    }
    EXPECT_NEAR(plan, area, 1e-6 * area);
    const double time = roof_oracle::lastEventTime(region.outer, region.holes);
    ASSERT_GT(time, 0.0);
    EXPECT_NEAR(massingtest::highestY(m), std::tan(a * kPi / 180.0) * time, 1e-9 * time);
  }
}

} // namespace
