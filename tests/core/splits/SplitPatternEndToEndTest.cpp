//===- tests/core/splits/SplitPatternEndToEndTest.cpp - Split patterns through vrd::generate ===//
//
// tests/data/srb/SplitPattern.java builds its patterns in compiled code and
// calls split(x, pattern); tests/data/srb/SplitAxes.java splits an extruded
// lot into floors and a lot into parts with noAdjust. The OBJ encoder
// (linked into this executable, which runs the static core) writes the
// leaves and libassimp reads them back.
//
//===----------------------------------------------------------------------===//
#include "core/entrypoints/Runtime.h"

#include "support/ObjGeneration.h"
#include "support/StaticObjRuntime.h"

#include "vrd/Init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

/// The static core with the OBJ and MTL encoders registered.
class SplitPatternGenerateTest : public ::testing::Test {
protected:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = objtest::initStaticCoreWithObj(status);
    ASSERT_EQ(status, vrd::STATUS_OK);
    mGeneration = std::make_unique<objtest::ObjGeneration>(std::vector<std::pair<std::wstring, std::string>>{
        {L"bin/SplitPattern.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/SplitPattern.srb"},
        {L"bin/SplitAxes.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/SplitAxes.srb"}});
  }
  void TearDown() override {
    mGeneration.reset();
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>();
  }

  struct Run {
    objtest::ReadModel mModel;
    std::string mPrinted;
    std::string mErrors;
  };

  /// Derives \p lot (10 x 10 by default) from \p startRule of \p ruleKey
  /// with the host's \p attributes.
  Run generate(const wchar_t* startRule, const std::function<void(vrd::AttributeMapBuilder&)>& attributes = {},
               const wchar_t* ruleKey = L"bin/SplitPattern.srb",
               objtest::Footprint lot = objtest::rectangle(0, 0, 10, 10)) {
    lot.ruleKey = ruleKey;
    lot.startRule = startRule;
    lot.attributes = attributes;
    objtest::PrintedModel out = objtest::generatePrintedObj(*mGeneration, lot);
    Run run{std::move(out.model), std::move(out.printed), std::move(out.errors)};
    EXPECT_TRUE(run.mModel.valid) << run.mModel.error;
    EXPECT_EQ(run.mErrors, "");
    return run;
  }

  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mRuntime;
  std::unique_ptr<objtest::ObjGeneration> mGeneration;
};

struct Extent {
  double mLow = 1e300;
  double mHigh = -1e300;
};

/// Per face in file order, its extent along \p axis.
std::vector<Extent> extents(const objtest::ReadModel& model, int axis) {
  std::vector<Extent> out;
  for (const objtest::ReadMesh& mesh : model.meshes)
    for (const auto& face : mesh.faces) {
      Extent e;
      for (const aiVector3D& corner : face) {
        e.mLow = std::min<double>(e.mLow, corner[static_cast<unsigned>(axis)]);
        e.mHigh = std::max<double>(e.mHigh, corner[static_cast<unsigned>(axis)]);
      }
      out.push_back(e);
    }
  return out;
}

/// |The divergence-theorem volume of one mesh's faces|, fanned from each
/// face's first corner.
double volumeOf(const objtest::ReadMesh& mesh) {
  double sum = 0.0;
  for (const auto& face : mesh.faces)
    for (std::size_t k = 1; k + 1 < face.size(); ++k) {
      const aiVector3D& a = face[0];
      const aiVector3D& b = face[k];
      const aiVector3D& c = face[k + 1];
      sum += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) + double(a.y) * (double(b.z) * c.x - double(b.x) * c.z) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    }
  return std::abs(sum);
}

std::vector<std::size_t> cornerCounts(const objtest::ReadModel& model) {
  std::vector<std::size_t> out;
  for (const objtest::ReadMesh& mesh : model.meshes)
    for (const auto& face : mesh.faces)
      out.push_back(face.size());
  return out;
}

} // namespace

// Test {2: A | ~1: B | 2: C} over the 10-wide lot: three quads over x [0, 2],
// [2, 8], [8, 10], each the lot's depth, in derivation order; every op-seq
// method got the rule's argument.
TEST_F(SplitPatternGenerateTest, FixedAndFloatingParts) {
  const Run run = generate(L"Default$Lot");
  EXPECT_EQ(cornerCounts(run.mModel), std::vector<std::size_t>(3, 4));
  const std::vector<Extent> x = extents(run.mModel, 0);
  const std::vector<Extent> z = extents(run.mModel, 2);
  ASSERT_EQ(x.size(), 3u);
  const double bounds[][2] = {{0, 2}, {2, 8}, {8, 10}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i].mLow, bounds[i][0], 1e-5) << i;
    EXPECT_NEAR(x[i].mHigh, bounds[i][1], 1e-5) << i;
    EXPECT_NEAR(z[i].mLow, 0.0, 1e-5) << i;
    EXPECT_NEAR(z[i].mHigh, 10.0, 1e-5) << i;
  }
  EXPECT_EQ(run.mPrinted, "A5\nB5\nC5\n");
}

// Test {~floorW: Floor}* (floorW = 3) over 10: three quads of width 10/3;
// with a host edit of floorW on repetition 1 that repetition is unrolled
// and its quad takes the edited width: floating parts 3, 5, 3 share one
// factor 10/11.
TEST_F(SplitPatternGenerateTest, RepeatAndLocalEdit) {
  const Run plain = generate(L"Default$Facade");
  std::vector<Extent> x = extents(plain.mModel, 0);
  ASSERT_EQ(x.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i].mHigh - x[i].mLow, 10.0 / 3.0, 1e-5) << i;
    EXPECT_NEAR(x[i].mLow, 10.0 * static_cast<double>(i) / 3.0, 1e-5) << i;
  }
  EXPECT_EQ(plain.mPrinted, "Floor7\nFloor7\nFloor7\n");

  const Run edited = generate(L"Default$Facade", [](vrd::AttributeMapBuilder& a) {
    EXPECT_EQ(a.setFloat(L"/shapeTree/localEdits/0.0;(0.0.1);Default$floorW", 5.0), vrd::STATUS_OK);
  });
  x = extents(edited.mModel, 0);
  ASSERT_EQ(x.size(), 3u);
  const double widths[] = {30.0 / 11.0, 50.0 / 11.0, 30.0 / 11.0};
  double start = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i].mLow, start, 1e-5) << i;
    EXPECT_NEAR(x[i].mHigh - x[i].mLow, widths[i], 1e-5) << i;
    start += widths[i];
  }
  EXPECT_EQ(edited.mPrinted, "Floor7\nFloor7\nFloor7\n");
}

// Test Lot --> extrude(9) split(y) { ~3: Floor }* on a 20 x 10 lot: three
// closed boxes of 6 faces over y [0, 3], [3, 6], [6, 9], each of volume
// 600; the floors print split index 0, 1, 2 and total 3.
TEST_F(SplitPatternGenerateTest, FloorsOfAnExtrudedLot) {
  const Run run = generate(L"Default$Lot", {}, L"bin/SplitAxes.srb", objtest::rectangle(0, 0, 20, 10));
  ASSERT_EQ(run.mModel.meshes.size(), 3u);
  double total = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    const objtest::ReadMesh& mesh = run.mModel.meshes[i];
    EXPECT_EQ(mesh.faces.size(), 6u) << i;
    double low = 1e300, high = -1e300;
    for (const auto& face : mesh.faces)
      for (const aiVector3D& corner : face) {
        low = std::min<double>(low, corner.y);
        high = std::max<double>(high, corner.y);
      }
    EXPECT_NEAR(low, 3.0 * static_cast<double>(i), 1e-5) << i;
    EXPECT_NEAR(high, 3.0 * static_cast<double>(i + 1), 1e-5) << i;
    EXPECT_NEAR(volumeOf(mesh), 600.0, 1e-3) << i;
    total += volumeOf(mesh);
  }
  EXPECT_NEAR(total, 1800.0, 1e-3);
  EXPECT_EQ(run.mPrinted, "Floor03\nFloor13\nFloor23\n");
}

// Test split(x, noAdjust) { 2 | ~1 | 2 } on the 10 x 10 lot: the quads are
// cut at 2 and 8, the parts numbered 0, 1, 2 of 3.
TEST_F(SplitPatternGenerateTest, PartsWithoutAdjust) {
  const Run run = generate(L"Default$Parts", {}, L"bin/SplitAxes.srb");
  const std::vector<Extent> x = extents(run.mModel, 0);
  ASSERT_EQ(x.size(), 3u);
  const double bounds[][2] = {{0, 2}, {2, 8}, {8, 10}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i].mLow, bounds[i][0], 1e-5) << i;
    EXPECT_NEAR(x[i].mHigh, bounds[i][1], 1e-5) << i;
  }
  EXPECT_EQ(run.mPrinted, "Part03\nPart13\nPart23\n");
}
