//===- util/envelope/EnvelopeTest.cpp - The kernel end to end -------------===//
#include "util/envelope/Envelope.h"

#include "support/TestLocales.h"
#include "util/envelope/EnvelopeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vrdtest::envelope;
using util::Vector3;

// An empty mesh yields the start value 1e300, which fails any comparison with a real height.
double lowestY(const util::Mesh& m) {
  double y = 1e300;
  for (const auto& p : m.mVertexCoords)
    y = std::min(y, p.y);
  return y;
}
double highestY(const util::Mesh& m) {
  double y = -1e300;
  for (const auto& p : m.mVertexCoords)
    y = std::max(y, p.y);
  return y;
}

TEST(Envelope, VerticalSidesGiveAClosedTaggedBox) {
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  const EnvelopeRun run = runEnvelope(lot, 10, {0, 0, 0, 0}, {90, 90, 90, 90});
  ASSERT_TRUE(run.mResult);
  const util::Mesh& box = *run.mResult;
  EXPECT_EQ(box.mName, "Lot");
  EXPECT_TRUE(isClosedAndConsistent(box));
  // 10 x 10 x 10, with the eight corners shared between the faces.
  EXPECT_NEAR(signedVolume(box), 1000.0, 1e-9);
  EXPECT_EQ(box.mFaces.size(), 6u);
  EXPECT_EQ(box.mVertexCoords.size(), 8u);
  bool ok = false;
  const auto counts = countAutoTags(box, ok);
  EXPECT_TRUE(ok);
  // Tag 20 is the bottom, 21 a vertical side and 24 the flat top at the maximum height; 22, used
  // below, marks a slope.
  EXPECT_EQ(counts, (std::map<int, int>{{20, 1}, {21, 4}, {24, 1}}));
  EXPECT_TRUE(run.mWarnings.empty());
}

struct SlopedCase {
  const char* mName;
  double mMaxHeight;
  double mVolume;
  double mTopHeight;
  std::map<int, int> mTags;
};

TEST(Envelope, SlopedSquaresGivePyramidAndFrustum) {
  // At 45 degrees the inset equals the height. The pyramid closes at 5, half the width, long
  // before 100: its volume is 100 * 5 / 3, and it has no face tagged 24. The frustum is cut at 2
  // with a 6 x 6 top: (100 + 36 + sqrt(100 * 36)) * 2 / 3 = 392 / 3.
  const SlopedCase cases[] = {
      {"pyramid", 100.0, 500.0 / 3.0, 5.0, {{20, 1}, {22, 4}}},
      {"frustum", 2.0, 392.0 / 3.0, 2.0, {{20, 1}, {22, 4}, {24, 1}}},
  };
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  for (const SlopedCase& c : cases) {
    SCOPED_TRACE(c.mName);
    const EnvelopeRun run = runEnvelope(lot, c.mMaxHeight, {0, 0, 0, 0}, {45, 45, 45, 45});
    ASSERT_TRUE(run.mResult);
    EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
    EXPECT_NEAR(signedVolume(*run.mResult), c.mVolume, 1e-9);
    EXPECT_NEAR(highestY(*run.mResult), c.mTopHeight, 1e-9);
    EXPECT_NEAR(lowestY(*run.mResult), 0.0, 1e-12);
    bool ok = false;
    // The call fills ok, so ok can only be checked in a later statement.
    EXPECT_EQ(countAutoTags(*run.mResult, ok), c.mTags);
    EXPECT_TRUE(ok);
  }
}

TEST(Envelope, FrustumTopIsSixBySix) {
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  const EnvelopeRun run = runEnvelope(lot, 2.0, {0, 0, 0, 0}, {45, 45, 45, 45});
  ASSERT_TRUE(run.mResult);
  for (const util::MeshFace& face : run.mResult->mFaces) {
    bool footprintTag = false;
    // Only the flat top is measured: 10 - 2 * 2 = 6 per side, hence the area of 36.
    if (autoTagOf(*run.mResult, face, footprintTag) != 24)
      continue;
    EXPECT_EQ(face.getCornerCount(), 4u);
    EXPECT_NEAR(util::computeFaceArea(run.mResult->mVertexCoords, face, face.mNormal), 36.0, 1e-9);
  }
}

TEST(Envelope, BaseHeightSplitsASideIntoBaseAndSlope) {
  // Edge 0 rises vertically to 3, then slopes at 45; the other edges stay vertical.
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  // The slope starts at 3 and has moved in by 3 at the top, height 6. The volume is 300 + 10 * (30
  // - 4.5) = 555.
  const EnvelopeRun run = runEnvelope(lot, 6, {3, 0, 0, 0}, {45, 90, 90, 90});
  ASSERT_TRUE(run.mResult);
  EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
  // The box to 3 and the prism of a 45-degree slope over 3 more.
  EXPECT_NEAR(signedVolume(*run.mResult), 300.0 + 10 * (10 * 3 - 0.5 * 3 * 3), 1e-9);
  bool ok = false;
  const auto counts = countAutoTags(*run.mResult, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(counts.at(22), 1);
  // Three full sides and the vertical strip of edge 0 below its slope.
  EXPECT_EQ(counts.at(21), 4);
}

TEST(Envelope, SlopeFromTheGroundIsOneSlopeFace) {
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  const EnvelopeRun run = runEnvelope(lot, 4, {0, 0, 0, 0}, {60, 90, 90, 90});
  ASSERT_TRUE(run.mResult);
  EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
  // The slope moves in by 4 / tan(60 degrees), about 2.31, over the height of 4. With base 0 there
  // is no vertical strip under it, so only the other three edges give a face tagged 21.
  const double run60 = 4.0 / std::tan(60.0 * 0.017453292519943295);
  EXPECT_NEAR(signedVolume(*run.mResult), 10 * (10 * 4 - 0.5 * 4 * run60), 1e-9);
  bool ok = false;
  EXPECT_EQ(countAutoTags(*run.mResult, ok), (std::map<int, int>{{20, 1}, {21, 3}, {22, 1}, {24, 1}}));
}

// Above its base height of 5 edge 0 goes on at 90 degrees, in the same plane. The side must stay
// one face: a split at 5 would give five faces tagged 21 instead of four.
TEST(Envelope, VerticalEdgeWithBaseHeightIsOneBaseFace) {
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  const EnvelopeRun run = runEnvelope(lot, 8, {5, 0, 0, 0}, {90, 90, 90, 90});
  ASSERT_TRUE(run.mResult);
  EXPECT_NEAR(signedVolume(*run.mResult), 800.0, 1e-9);
  bool ok = false;
  EXPECT_EQ(countAutoTags(*run.mResult, ok), (std::map<int, int>{{20, 1}, {21, 4}, {24, 1}}));
  EXPECT_TRUE(ok);
}

TEST(Envelope, TiltedFaceSlopesAgainstTheWorldVertical) {
  // The lot tilted by 30 degrees about x; sides along the world's y.
  std::vector<util::Vector3<double>> coords;
  // Rotating the plan point (x, z) to (x, z * s, -z * c) keeps lengths, so the lot remains a 10 x
  // 10 square; its far edge rises to y = 5.
  const double c = std::cos(30 * 0.017453292519943295), s = std::sin(30 * 0.017453292519943295);
  for (const auto& [x, z] : rectangle(10, 10))
    coords.emplace_back(x, z * s, -z * c);
  util::MeshFace face(util::IndexList{0, 1, 2, 3});
  util::Mesh lot("Lot", coords, std::vector<util::MeshFace>{face});
  lot.updateFaceNormals();
  // The lot is built by hand here, so it has to be given the footprint tag as well.
  lot.addTag(kFootprintTag, 1);
  // Angle 90 along the world vertical: edges 1 and 3 of the tilted face
  // rise at 60 degrees to it, edge 0 at 120 (an overhang) and edge 2 at 60.
  std::wstring warnings;
  const util::FaceHoleMap holes(lot.mHoles);
  const auto result =
      util::createEnvelope(lot, 0, holes, 3, buildHeightGroups({0, 0, 0, 0}, {90, 90, 90, 90}), {0, 0, 0, 0},
                           {90, 90, 90, 90}, {0, 1, 2, 3}, Vector3<double>(0, 1, 0), autoTags(), &warnings);
  ASSERT_TRUE(result);
  EXPECT_TRUE(isClosedAndConsistent(*result));
  // A vertical prism over the tilted lot, cut by the plane 3 above it along its normal.
  EXPECT_GT(signedVolume(*result), 0.0);
  // Every side face is vertical in the world.
  bool ok = false;
  countAutoTags(*result, ok);
  EXPECT_TRUE(ok);
  for (const util::MeshFace& f : result->mFaces) {
    bool footprintTag = false;
    if (autoTagOf(*result, f, footprintTag) == 21) {
      // A face is vertical exactly when its normal has no y component.
      EXPECT_NEAR(f.mNormal.y, 0.0, 1e-9);
    }
  }
}

TEST(Envelope, SlopeFlatterThanOneDegreeIsRaisedWithOneWarning) {
  // Direction (0, 1, 0) on a face tilted by 89.5 degrees: the vertical side
  // planes of two edges lie within half a degree of the face.
  std::vector<util::Vector3<double>> coords;
  // Edges 0 and 2 run along x, so their side planes hold both x and the world's y and stand only
  // 90 - 89.5 = 0.5 degrees off the lot, below the limit of 1.
  const double t = 89.5 * 0.017453292519943295;
  const double c = std::cos(t), s = std::sin(t);
  for (const auto& [x, z] : rectangle(10, 10))
    coords.emplace_back(x, z * s, -z * c);
  util::MeshFace face(util::IndexList{0, 1, 2, 3});
  util::Mesh lot("Lot", coords, std::vector<util::MeshFace>{face});
  lot.updateFaceNormals();
  std::wstring warnings;
  const util::FaceHoleMap holes(lot.mHoles);
  // The returned mesh is not examined; this test is about the warning text alone.
  util::createEnvelope(lot, 0, holes, 1, buildHeightGroups({0, 0, 0, 0}, {90, 90, 90, 90}), {0, 0, 0, 0},
                       {90, 90, 90, 90}, {0, 1, 2, 3}, Vector3<double>(0, 1, 0), autoTags(), &warnings);
  // The text is matched in two parts because the measured angle printed between them carries
  // rounding.
  EXPECT_NE(warnings.find(L"leads to a too small polygon angle"), std::wstring::npos);
  EXPECT_NE(warnings.find(L", using polygonAngle 1\n"), std::wstring::npos);
}

TEST(Envelope, AngleZeroWarningIgnoresTheGlobalLocale) {
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  const std::wstring expected = L"Edge 0: angle 0 leads to a too small polygon angle 0, using polygonAngle 1\n";
  // The grouping locale is used in every run. The German one joins when it can be loaded; without
  // it the test fails on CI and elsewhere goes on with the first locale alone.
  std::vector<std::locale> locales{vrdtest::makeGroupingLocale()};
  if (auto german = vrdtest::loadNamedLocale("de_DE.UTF-8"))
    locales.push_back(*german);
  else if (vrdtest::isCI())
    FAIL() << "locale de_DE.UTF-8 is missing (LOCPATH from scripts/make-test-locales.sh)";
  for (const std::locale& locale : locales) {
    vrdtest::ScopedGlobalLocale scoped(locale);
    std::wstring warnings;
    const util::Mesh piece = *lot.extractFaceTransformed(0, util::Matrix<double>());
    const auto planes =
        util::createSidePlanesMesh(piece, {0, 90, 90, 90}, {0, 1, 2, 3}, Vector3<double>(0, 1, 0), &warnings);
    ASSERT_TRUE(planes);
    // Comparing the whole string also proves that the three edges at 90 degrees add no line.
    EXPECT_EQ(warnings, expected);
    // 1.5 degrees stays: no line.
    warnings.clear();
    // An angle just above the limit of 1 degree is used as given. The text is emptied first so
    // that the line from the previous call does not count.
    util::createSidePlanesMesh(piece, {1.5, 90, 90, 90}, {0, 1, 2, 3}, Vector3<double>(0, 1, 0), &warnings);
    EXPECT_TRUE(warnings.empty());
  }
}

} // namespace
