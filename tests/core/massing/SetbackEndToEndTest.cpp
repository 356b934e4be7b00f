//===- tests/core/massing/SetbackEndToEndTest.cpp -------------------------===//
//
// setback, setbackToArea and shapeL/U/O on a 20 x 10 footprint through vrd::generate,
// with the rules of tests/data/srb/Setback.java: every successor prints
// its name and area, the OBJ encoder writes the leaves and libassimp reads
// them back; shapely checks that the pieces tile the footprint.
//
//===----------------------------------------------------------------------===//
#include "core/entrypoints/Runtime.h"

#include "support/ObjGeneration.h"
#include "support/PythonOracle.h"
#include "support/StaticObjRuntime.h"

#include "vrd/Init.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

/// One printed successor: its rule's name and its area.
struct Printed {
  std::string mName;
  double mArea = 0.0;
};

/// Newell area of a planar polygon.
double faceArea(const std::vector<aiVector3D>& corners) {
  double x = 0, y = 0, z = 0;
  for (size_t k = 0; k < corners.size(); ++k) {
    const aiVector3D& a = corners[k];
    const aiVector3D& b = corners[(k + 1) % corners.size()];
    x += static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y;
    y += static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z;
    z += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
  }
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

class SetbackGenerateTest : public ::testing::Test {
protected:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = objtest::initStaticCoreWithObj(status);
    ASSERT_EQ(status, vrd::STATUS_OK);
    mGeneration = std::make_unique<objtest::ObjGeneration>(std::vector<std::pair<std::wstring, std::string>>{
        {L"bin/Setback.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Setback.srb"}});
  }
  void TearDown() override {
    mGeneration.reset();
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>();
  }

  struct Run {
    std::vector<Printed> mPrinted;
    std::string mErrors;
    /// Per mesh read back the sum of its face areas.
    std::vector<double> mMeshAreas;
    objtest::ReadModel mModel;
  };

  Run generate(const wchar_t* startRule, bool twoFaces = false) {
    objtest::Footprint lot = objtest::rectangle(0, 0, 20, 10);
    if (twoFaces) {
      // A second face of 10 x 10 beside the first.
      lot.vertices.insert(lot.vertices.end(), {30, 0, 0, 30, 0, 10, 40, 0, 10, 40, 0, 0});
      lot.indices.insert(lot.indices.end(), {4, 5, 6, 7});
      lot.faceCounts.push_back(4);
    }
    lot.ruleKey = L"bin/Setback.srb";
    lot.startRule = std::wstring(L"Default$") + startRule;
    const objtest::PrintedModel generated = objtest::generatePrintedObj(*mGeneration, lot);
    Run run;
    run.mErrors = generated.errors;
    run.mModel = generated.model;
    EXPECT_TRUE(generated.model.valid) << generated.model.error;
    std::istringstream lines(generated.printed);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      Printed printed;
      if (words >> printed.mName >> printed.mArea)
        run.mPrinted.push_back(printed);
    }
    for (const objtest::ReadMesh& mesh : generated.model.meshes) {
      double sum = 0.0;
      for (const auto& corners : mesh.faces)
        sum += faceArea(corners);
      run.mMeshAreas.push_back(sum);
    }
    return run;
  }

  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mRuntime;
  std::unique_ptr<objtest::ObjGeneration> mGeneration;
};

/// The grid tolerance of an area on the 1/8192 grid, for a 20 x 10 piece.
constexpr double kAreaTolerance = 60.0 * 2.0 / 8192.0;

std::string namesOf(const std::vector<Printed>& printed) {
  std::string out;
  for (const Printed& p : printed)
    out += p.mName + " ";
  return out;
}

TEST_F(SetbackGenerateTest, EntriesGetTheirStripsAndTheFirstRemainderTheRest) {
  struct Case {
    const wchar_t* mRule;
    std::vector<Printed> mExpected;
  };
  const Case cases[] = {
      {L"Lot", {{"Yard", 40}, {"Building", 160}}},
      // Only the first remainder entry receives geometry.
      {L"TwoRemainders", {{"Yard", 40}, {"Building", 160}}},
      // all takes every edge: the ring; front then finds nothing left.
      {L"AllFirst", {{"Ring", 104}, {"Building", 96}}},
      {L"Sides", {{"Yard", 104}, {"Building", 96}}},
      // The pred function asks _$componentIsOriented(front) per edge.
      {L"Pred", {{"Yard", 40}, {"Building", 160}}},
      // Distances 1 to 5 on four edges: the fifth is dropped.
      {L"Long", {{"Yard", 136}, {"Building", 64}}},
      // The maxima 1 to 4 stop the growth before the area of 50.
      {L"Capped", {{"Yard", 136}, {"Building", 64}}},
      // The L band: 3 along the front, 2 along the left, the corner once.
      {L"ShapeL", {{"Band", 74}, {"Building", 126}}},
      {L"ShapeO", {{"Band", 56}, {"Building", 144}}},
      // Width 0 on the right: no strip there.
      {L"ShapeU", {{"Band", 48}, {"Building", 152}}},
      // Only the first shape entry, and no remainder without its entry.
      {L"ShapeOnly", {{"Band", 74}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mRule, c.mRule + std::wcslen(c.mRule)));
    const Run run = generate(c.mRule);
    EXPECT_EQ(run.mPrinted.size(), c.mExpected.size()) << namesOf(run.mPrinted) << run.mErrors;
    if (run.mPrinted.size() != c.mExpected.size())
      continue;
    double total = 0.0;
    for (size_t k = 0; k < c.mExpected.size(); ++k) {
      EXPECT_EQ(run.mPrinted[k].mName, c.mExpected[k].mName);
      EXPECT_NEAR(run.mPrinted[k].mArea, c.mExpected[k].mArea, kAreaTolerance);
      total += c.mExpected[k].mArea;
    }
    EXPECT_EQ(run.mMeshAreas.size(), c.mExpected.size());
    double read = 0.0;
    for (double area : run.mMeshAreas)
      read += area;
    EXPECT_NEAR(read, total, kAreaTolerance);
  }
}

TEST_F(SetbackGenerateTest, PerimeterPartsAreStripsAroundTheRemainder) {
  // Six parts of 10 set back by 3 on the 60 long perimeter: every strip is
  // 10 x 3 with or without one corner square of 3 x 3, no square is shared
  // (the tiling test checks overlaps), and the remainder is 14 x 4.
  for (const wchar_t* rule : {L"Perimeter", L"PerimeterOffset"}) {
    SCOPED_TRACE(std::string(rule, rule + std::wcslen(rule)));
    const Run run = generate(rule);
    ASSERT_EQ(run.mPrinted.size(), 7u) << namesOf(run.mPrinted) << run.mErrors;
    double strips = 0.0;
    for (size_t k = 0; k < 6; ++k) {
      EXPECT_EQ(run.mPrinted[k].mName, "Yard");
      const double area = run.mPrinted[k].mArea;
      if (std::wcscmp(rule, L"Perimeter") == 0) {
        EXPECT_TRUE(std::fabs(area - 30.0) < kAreaTolerance || std::fabs(area - 21.0) < kAreaTolerance) << area;
      }
      strips += area;
    }
    EXPECT_NEAR(strips, 144.0, kAreaTolerance);
    EXPECT_EQ(run.mPrinted[6].mName, "Building");
    EXPECT_NEAR(run.mPrinted[6].mArea, 56.0, kAreaTolerance);
    EXPECT_EQ(run.mMeshAreas.size(), 7u);
  }
}

// Test that a face without selected edges goes to the remainder once and
// alone, not as a copy of the whole shape with the other face's strips.
TEST_F(SetbackGenerateTest, AnUnselectedFaceIsItsOwnRemainder) {
  const Run run = generate(L"PerimeterMasked", true);
  ASSERT_EQ(run.mPrinted.size(), 8u) << namesOf(run.mPrinted) << run.mErrors;
  double total = 0.0;
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(run.mPrinted[k].mName, "Yard");
    total += run.mPrinted[k].mArea;
  }
  EXPECT_NEAR(total, 144.0, kAreaTolerance);
  EXPECT_EQ(run.mPrinted[6].mName, "Building");
  EXPECT_NEAR(run.mPrinted[6].mArea, 56.0, kAreaTolerance);
  EXPECT_EQ(run.mPrinted[7].mName, "Building");
  EXPECT_NEAR(run.mPrinted[7].mArea, 100.0, kAreaTolerance);
  double read = 0.0;
  for (double area : run.mMeshAreas)
    read += area;
  EXPECT_NEAR(read, 300.0, 2 * kAreaTolerance);
}

TEST_F(SetbackGenerateTest, ArrayTextsWarnAndMissingEdgesStay) {
  const Run shortArray = generate(L"Short");
  EXPECT_NE(shortArray.mErrors.find("Provided array size smaller than face edge count, using default value (0)."),
            std::string::npos)
      << shortArray.mErrors;
  // Only edge 0, a short side, is set back by 3.
  ASSERT_EQ(shortArray.mPrinted.size(), 2u) << namesOf(shortArray.mPrinted);
  EXPECT_NEAR(shortArray.mPrinted[0].mArea, 30.0, kAreaTolerance);
  EXPECT_NEAR(shortArray.mPrinted[1].mArea, 170.0, kAreaTolerance);

  const Run longArray = generate(L"Long");
  EXPECT_NE(longArray.mErrors.find("Provided array size larger than face edge count, ignoring some values."),
            std::string::npos)
      << longArray.mErrors;
}

TEST_F(SetbackGenerateTest, InvalidAreaAndUVSetKeepTheShape) {
  const struct {
    const wchar_t* mRule;
    const char* mText;
  } cases[] = {
      {L"TinyArea", "Provided area 0.005 too small (<0.008). Keeping original geometry."},
      {L"BadUV", "Illegal uvset 10! Keeping original geometry."},
      {L"NegativeUV", "Illegal uvset -1! Keeping original geometry."},
      // Beyond int32 the text saturates.
      {L"HugeUV", "Illegal uvset 2147483647! Keeping original geometry."},
  };
  for (const auto& c : cases) {
    const Run run = generate(c.mRule);
    EXPECT_NE(run.mErrors.find(c.mText), std::string::npos) << run.mErrors;
    EXPECT_TRUE(run.mPrinted.empty()) << namesOf(run.mPrinted);
    // The lot stays a leaf with its whole geometry.
    ASSERT_EQ(run.mMeshAreas.size(), 1u);
    EXPECT_NEAR(run.mMeshAreas[0], 200.0, 1e-6);
  }
}

TEST_F(SetbackGenerateTest, ANaNUVSetIsZeroUnderFloatChecks) {
  const Run run = generate(L"NaNUV");
  EXPECT_NE(run.mErrors.find("parameter 2 is NaN, replacing it with 0."), std::string::npos) << run.mErrors;
  EXPECT_EQ(run.mErrors.find("Illegal uvset"), std::string::npos) << run.mErrors;
  EXPECT_EQ(namesOf(run.mPrinted), "Yard Building ");
}

TEST_F(SetbackGenerateTest, SetbackToAreaReachesTheAreaWithinTolerance) {
  const Run run = generate(L"ToArea");
  ASSERT_EQ(run.mPrinted.size(), 2u) << namesOf(run.mPrinted);
  EXPECT_EQ(run.mPrinted[1].mName, "Building");
  EXPECT_LE(std::fabs(run.mPrinted[1].mArea - 100.0), 0.00034526698300124393 * 10.0 + 1e-6);
  EXPECT_NEAR(run.mPrinted[0].mArea + run.mPrinted[1].mArea, 200.0, kAreaTolerance);
}

TEST_F(SetbackGenerateTest, PiecesTileTheFootprint) {
  if (!vrdtest::hasPythonModule("shapely"))
    GTEST_SKIP() << "shapely is not installed";
  // One line per rule, one "P" group per mesh: its faces dropped along y.
  std::string input;
  for (const wchar_t* rule : {L"Lot", L"AllFirst", L"ToArea", L"ShapeL", L"ShapeO", L"Perimeter", L"PerimeterOffset"}) {
    const Run run = generate(rule);
    std::ostringstream line;
    line.precision(17);
    for (const objtest::ReadMesh& mesh : run.mModel.meshes) {
      line << "P";
      for (const auto& corners : mesh.faces) {
        line << " F";
        for (const aiVector3D& c : corners)
          line << " " << c.x << " " << c.z;
      }
      line << " ";
    }
    input += line.str() + "\n";
  }
  const std::string script = R"(
import sys
from shapely.geometry import Polygon, box
from shapely.ops import unary_union
for line in sys.stdin:
    pieces = []
    for group in line.split("P")[1:]:
        faces = [f.split() for f in group.split("F")[1:]]
        polys = [Polygon([(float(t[i]), float(t[i + 1])) for i in range(0, len(t), 2)]).buffer(0) for t in faces]
        pieces.append(unary_union(polys))
    union = unary_union(pieces)
    overlap = max([pieces[i].intersection(pieces[j]).area for i in range(len(pieces)) for j in range(i + 1, len(pieces))] + [0.0])
    print(repr(union.symmetric_difference(box(0, 0, 20, 10)).area), repr(overlap))
)";
  const std::vector<double> numbers = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  ASSERT_EQ(numbers.size(), 14u);
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_LT(numbers[2 * k], 1e-6) << k;
    EXPECT_LT(numbers[2 * k + 1], 1e-9) << k;
  }
}

} // namespace
