//===- tests/core/splits/SplitPatternEndToEndTest.cpp - Split patterns through vrd::generate ===//
//
// tests/data/srb/SplitPattern.java builds its patterns in compiled code and
// calls split(x, pattern). The split operation itself is not in this folder,
// so the test puts a stand-in into its row: it lays the pattern out over
// the scope's x size, gives each part's child the part's x interval as its
// scope and runs the part's successor on it. The OBJ encoder (linked into
// this executable, which runs the static core) writes the leaves and
// libassimp reads them back.
//
//===----------------------------------------------------------------------===//
#include "core/entrypoints/Runtime.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"

#include "codecs/registration/FactoryRows.h"
#include "support/ObjGeneration.h"

#include "vrd/Init.h"
#include "vrdx/ExtensionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

void bindOBJCodecs(codecs::FactoryRows& rows);

namespace {

/// split(SplitAxis, SplitNode) along x, as far as this test needs it.
void standInSplit(Processor& processor, BuiltinArguments& arguments, BuiltinResult&) {
  const auto node = arguments.as<GC::SplitNode>(1);
  auto* pattern = dynamic_cast<GC::SSplitNode*>(node.get());
  if (pattern == nullptr)
    return;
  Shape& current = *processor.mShapeStack.top(true);
  const std::shared_ptr<GC::SSplitNode> replacement =
      GC::layoutSplitPattern(processor, *pattern, std::abs(current.mScopeSize.x));
  std::vector<SplitLeafRecord> records;
  SplitTracking tracking;
  SRTracker* tracker = processor.mSRTracker.get();
  if (tracker) {
    tracking.mProcessor = &processor;
    tracking.mTracker = tracker;
    tracking.mCurrentShape = &current;
  }
  (replacement ? *replacement : *pattern).collectLeaves(records, tracker ? &tracking : nullptr);
  double start = 0.0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const SplitLeafRecord& record = records[i];
    Shape& source = tracker ? *tracking.mShapes[i] : current;
    auto child = std::make_unique<Shape>(source, false);
    child->translateScopeLocal({start, 0.0, 0.0});
    child->mScopeSize.x = record.mSize;
    start += record.mSize;
    if (record.mOpSeq == -1)
      continue;
    SRTrackerNode* const before = tracker ? tracker->mCurrent : nullptr;
    if (tracker)
      tracker->mCurrent = tracking.mTrackerNodes[i];
    processor.deriveChildShape(*child, record.mOpSeq);
    if (tracker)
      tracker->mCurrent = before;
  }
}

/// The static core with the OBJ and MTL encoders registered.
class SplitPatternGenerateTest : public ::testing::Test {
protected:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>(vrd::init(nullptr, 0, vrd::LOG_WARNING, &status));
    ASSERT_EQ(status, vrd::STATUS_OK);
    codecs::FactoryRows rows;
    bindOBJCodecs(rows);
    for (const codecs::FactoryRows::Binding& binding : rows.sorted())
      if (binding.factory != nullptr)
        vrd::getExtensionManager()->addFactory(binding.factory());
    mGeneration = std::make_unique<objtest::ObjGeneration>(std::vector<std::pair<std::wstring, std::string>>{
        {L"bin/SplitPattern.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/SplitPattern.srb"}});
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

  /// Derives the 10 x 10 lot from \p startRule with the stand-in split and
  /// the host's \p attributes.
  Run generate(const wchar_t* startRule, const std::function<void(vrd::AttributeMapBuilder&)>& attributes = {}) {
    const ScopedBuiltinHandler split(BuiltinDispatch::findRow("split", "SplitAxis,SplitNode"), &standInSplit);
    objtest::Footprint lot = objtest::rectangle(0, 0, 10, 10);
    lot.ruleKey = L"bin/SplitPattern.srb";
    lot.startRule = startRule;
    lot.attributes = attributes;
    const objtest::FixedClock clock;
    const std::vector<objtest::Block> blocks = mGeneration->generateBlocks(
        {lot},
        [](vrd::AttributeMapBuilder& o) {
          (void)o.setString(L"meshGranularity", L"AS_GENERATED");
          (void)o.setBool(L"mergeVertices", false);
          (void)o.setFloat(L"vertexPrecision", 0.00001);
        },
        nullptr, {L"com.ostrell.vrd.core.SRLPrintEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"});
    Run run;
    std::wstring objName;
    for (const objtest::Block& block : blocks) {
      if (block.name.size() > 4 && block.name.compare(block.name.size() - 4, 4, L".obj") == 0)
        objName = block.name;
      if (block.name == L"SRLPrint.txt")
        run.mPrinted = block.text;
      if (block.name == L"SRLError.txt")
        run.mErrors = block.text;
    }
    EXPECT_FALSE(objName.empty());
    run.mModel = objtest::readObj(blocks, objName);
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
