//===- tests/core/nested/NestedEndToEndTest.cpp - inline and booleans through vrd::generate ===//
//
// tests/data/srb/Inline.java and Bool.java run through the static core with
// the OBJ encoder linked in; libassimp reads the file back. Meshes are
// welded by position to check that solids are closed (every edge used by
// exactly two faces) and to measure their volume.
//
//===----------------------------------------------------------------------===//
#include "core/entrypoints/Runtime.h"

#include "support/ObjGeneration.h"
#include "support/StaticObjRuntime.h"

#include "util/threads/ThreadedExecutorPool.h"
#include "vrd/Init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class NestedGenerateTest : public ::testing::Test {
protected:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = objtest::initStaticCoreWithObj(status);
    ASSERT_EQ(status, vrd::STATUS_OK);
    mGeneration = std::make_unique<objtest::ObjGeneration>(std::vector<std::pair<std::wstring, std::string>>{
        {L"bin/Inline.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Inline.srb"},
        {L"bin/Bool.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Bool.srb"}});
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

  /// Derives a 20 x 10 lot from \p startRule of \p ruleKey with the
  /// initial shape's \p attributes.
  Run generate(const wchar_t* startRule, const wchar_t* ruleKey = L"bin/Inline.srb",
               const std::function<void(vrd::AttributeMapBuilder&)>& attributes = {}) {
    objtest::Footprint lot = objtest::rectangle(0, 0, 20, 10);
    lot.ruleKey = ruleKey;
    lot.startRule = startRule;
    lot.attributes = attributes;
    objtest::PrintedModel out = objtest::generatePrintedObj(*mGeneration, lot);
    // A run whose rule leaves no geometry writes no OBJ block.
    const bool written = out.model.error != "no OBJ block";
    Run run{written ? std::move(out.model) : objtest::ReadModel(), std::move(out.printed), std::move(out.errors)};
    if (written) {
      EXPECT_TRUE(run.mModel.valid) << run.mModel.error;
    }
    return run;
  }

  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mRuntime;
  std::unique_ptr<objtest::ObjGeneration> mGeneration;
};

using Key = std::array<long long, 3>;

Key keyOf(const aiVector3D& v) {
  return {std::llround(double(v.x) * 1e4), std::llround(double(v.y) * 1e4), std::llround(double(v.z) * 1e4)};
}

/// Whether every undirected edge of the welded faces is used exactly twice,
/// once in each direction.
bool isClosed(const std::vector<std::vector<aiVector3D>>& faces) {
  std::map<std::pair<Key, Key>, int> directed;
  for (const auto& face : faces)
    for (std::size_t k = 0; k < face.size(); ++k) {
      const Key a = keyOf(face[k]), b = keyOf(face[(k + 1) % face.size()]);
      if (a != b)
        ++directed[{a, b}];
    }
  if (directed.empty())
    return false;
  for (const auto& [edge, count] : directed) {
    auto back = directed.find({edge.second, edge.first});
    if (count != 1 || back == directed.end() || back->second != 1)
      return false;
  }
  return true;
}

/// The signed divergence-theorem volume of faces, fanned from each first
/// corner.
double volumeOf(const std::vector<std::vector<aiVector3D>>& faces) {
  double sum = 0.0;
  for (const auto& face : faces)
    for (std::size_t k = 1; k + 1 < face.size(); ++k) {
      const aiVector3D& a = face[0];
      const aiVector3D& b = face[k];
      const aiVector3D& c = face[k + 1];
      sum += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) + double(a.y) * (double(b.z) * c.x - double(b.x) * c.z) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    }
  return sum;
}

/// The welded faces grouped into connected pieces (faces sharing a corner).
std::vector<std::vector<std::vector<aiVector3D>>> pieces(const std::vector<std::vector<aiVector3D>>& faces) {
  std::vector<int> parent(faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i)
    parent[i] = static_cast<int>(i);
  auto find = [&](int i) {
    while (parent[i] != i)
      i = parent[i] = parent[parent[i]];
    return i;
  };
  std::map<Key, int> owner;
  for (std::size_t i = 0; i < faces.size(); ++i)
    for (const aiVector3D& corner : faces[i]) {
      auto [it, fresh] = owner.emplace(keyOf(corner), static_cast<int>(i));
      if (!fresh)
        parent[find(static_cast<int>(i))] = find(it->second);
    }
  std::map<int, std::vector<std::vector<aiVector3D>>> groups;
  for (std::size_t i = 0; i < faces.size(); ++i)
    groups[find(static_cast<int>(i))].push_back(faces[i]);
  std::vector<std::vector<std::vector<aiVector3D>>> out;
  for (auto& [root, group] : groups)
    out.push_back(std::move(group));
  return out;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

// Test extrude(3) inline(unify) { split(x) { ~5: P }* } on the 20 x 10 lot:
// the four pieces fuse into one closed solid of volume 600 in one mesh, and
// the pieces' prints reach the caller.
TEST_F(NestedGenerateTest, UnifyFusesTheSplitPieces) {
  const Run run = generate(L"Default$Unify");
  ASSERT_EQ(run.mModel.meshes.size(), 1u) << run.mErrors;
  const auto& faces = run.mModel.meshes[0].faces;
  EXPECT_TRUE(isClosed(faces));
  EXPECT_EQ(pieces(faces).size(), 1u);
  EXPECT_NEAR(std::abs(volumeOf(faces)), 600.0, 1e-3);
  EXPECT_EQ(run.mPrinted, "P\nP\nP\nP\n");
  EXPECT_EQ(run.mErrors, "");
}

// Test inline(append) of the same pieces: one mesh of four closed boxes of
// volume 150 each, side by side along x.
TEST_F(NestedGenerateTest, AppendKeepsThePiecesApart) {
  const Run run = generate(L"Default$Append");
  ASSERT_EQ(run.mModel.meshes.size(), 1u) << run.mErrors;
  const auto& faces = run.mModel.meshes[0].faces;
  EXPECT_EQ(faces.size(), 24u);
  // Boxes touching at a cut share corners, so each face is given to its box
  // by its x range, and a cap in a cut plane by the side it faces.
  std::vector<std::vector<std::vector<aiVector3D>>> boxes(4);
  for (const auto& face : faces) {
    double low = 1e300, high = -1e300, normalX = 0.0;
    for (std::size_t k = 0; k < face.size(); ++k) {
      const aiVector3D& a = face[k];
      const aiVector3D& b = face[(k + 1) % face.size()];
      low = std::min<double>(low, a.x);
      high = std::max<double>(high, a.x);
      normalX += (double(a.y) - b.y) * (double(a.z) + b.z);
    }
    long box = high - low > 1e-4 ? std::lround(std::floor((low + 1e-4) / 5.0)) : std::lround(low / 5.0) - (normalX > 0 ? 1 : 0);
    ASSERT_GE(box, 0);
    ASSERT_LT(box, 4);
    boxes[static_cast<std::size_t>(box)].push_back(face);
  }
  for (std::size_t box = 0; box < 4; ++box) {
    EXPECT_EQ(boxes[box].size(), 6u) << box;
    EXPECT_TRUE(isClosed(boxes[box])) << box;
    EXPECT_NEAR(std::abs(volumeOf(boxes[box])), 150.0, 1e-3) << box;
  }
  EXPECT_NEAR(std::abs(volumeOf(faces)), 600.0, 1e-3);
  EXPECT_EQ(run.mPrinted, "P\nP\nP\nP\n");
}

// Test a rule that inlines itself: 20 nestings (levels 0 to 19) derive, the
// 21st reports the limit once, and every level's print reaches the caller.
// Every nesting gives its executor back: a second call makes none.
TEST_F(NestedGenerateTest, RecursionStopsAtTwentyLevels) {
  const Run run = generate(L"Default$Rec");
  EXPECT_EQ(count(run.mPrinted, "R\n"), 21u);
  EXPECT_EQ(count(run.mErrors, "Rule 'Default$Rec()V': recursive inline aborted, limit is 20 recursions."), 1u)
      << run.mErrors;
  util::ThreadedExecutorPool* pool = vrd::getExecutorPool();
  ASSERT_NE(pool, nullptr);
  const std::size_t created = pool->getCreatedCount();
  const std::size_t idle = pool->getIdleCount(0);
  EXPECT_GE(idle, 20u);
  (void)generate(L"Default$Rec");
  EXPECT_EQ(pool->getCreatedCount(), created);
  EXPECT_EQ(pool->getIdleCount(0), idle);
}

// Test the depth of nested trees counting on top of their callers': with
// maxDerivationDepth 10 the nesting at level k (offset k) stops once its
// tree is deeper than 10 - k, long before the nesting limit; the error
// reaches the caller's records.
TEST_F(NestedGenerateTest, NestedDepthAddsToTheCallers) {
  const Run run = generate(L"Default$Rec", L"bin/Inline.srb",
                           [](vrd::AttributeMapBuilder& a) { (void)a.setInt(L"/srlenv/maxDerivationDepth", 10); });
  EXPECT_EQ(count(run.mPrinted, "R\n"), 10u);
  EXPECT_GE(count(run.mErrors, "Maximum derivation depth reached (10), aborting generate()!"), 1u) << run.mErrors;
  EXPECT_EQ(count(run.mErrors, "recursive inline aborted"), 0u) << run.mErrors;
}

// Test the random sequence through an inline: three draws inside the
// inlined rule leave the caller where three draws of its own would; an
// inline that draws nothing leaves it where it was.
TEST_F(NestedGenerateTest, RandomSequenceRunsThroughTheInline) {
  const Run inlined = generate(L"Default$Draw");
  const Run self = generate(L"Default$DrawSelf");
  EXPECT_FALSE(inlined.mPrinted.empty());
  EXPECT_EQ(inlined.mPrinted, self.mPrinted);
  const Run still = generate(L"Default$Still");
  const Run plain = generate(L"Default$Plain");
  EXPECT_EQ(still.mPrinted, plain.mPrinted);
  EXPECT_NE(still.mPrinted, self.mPrinted);
}

// Test an inline whose tree keeps no geometry: the warning, the nested
// print before the caller's, and the lot left as it was.
TEST_F(NestedGenerateTest, TreeWithoutGeometryKeepsTheShape) {
  const Run run = generate(L"Default$Empty");
  EXPECT_EQ(run.mPrinted, "in\nout\n");
  EXPECT_EQ(count(run.mErrors, "Rule 'Default$Empty()V': inline failed (no geometry)."), 1u) << run.mErrors;
  ASSERT_EQ(run.mModel.meshes.size(), 1u);
  EXPECT_NEAR(std::abs(volumeOf(run.mModel.meshes[0].faces)), 0.0, 1e-9);
}

/// Distinct corner positions of \p faces, and whether two lie within 0.0008.
std::vector<aiVector3D> distinctCorners(const std::vector<std::vector<aiVector3D>>& faces, bool& close) {
  std::vector<aiVector3D> out;
  close = false;
  for (const auto& face : faces)
    for (const aiVector3D& c : face) {
      bool known = false;
      for (const aiVector3D& o : out) {
        const double d = (c - o).Length();
        known = known || d == 0.0;
        close = close || (d > 0.0 && d < 0.0008);
      }
      if (!known)
        out.push_back(c);
    }
  return out;
}

double areaOf(const std::vector<aiVector3D>& face) {
  aiVector3D sum(0, 0, 0);
  for (std::size_t k = 1; k + 1 < face.size(); ++k)
    sum += (face[k] - face[0]) ^ (face[k + 1] - face[0]);
  return 0.5 * double(sum.Length());
}

/// Whether \p corners are exactly the points of the grid xs × ys × zs.
::testing::AssertionResult cornersAreGrid(const std::vector<aiVector3D>& corners, const std::vector<double>& xs,
                                          const std::vector<double>& ys, const std::vector<double>& zs) {
  std::vector<Key> got, want;
  for (const aiVector3D& c : corners)
    got.push_back(keyOf(c));
  for (double x : xs)
    for (double y : ys)
      for (double z : zs)
        want.push_back(keyOf(aiVector3D(float(x), float(y), float(z))));
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  if (got == want)
    return ::testing::AssertionSuccess();
  std::string text;
  for (const aiVector3D& c : corners)
    text += std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z) + "\n";
  return ::testing::AssertionFailure() << "corners:\n" << text;
}

/// The area of the faces that do not lie in one of the planes x = \p cuts.
double areaOffCuts(const std::vector<std::vector<aiVector3D>>& faces, const std::vector<double>& cuts) {
  double area = 0.0;
  for (const auto& face : faces) {
    bool inCut = false;
    for (double x : cuts)
      inCut = inCut || std::all_of(face.begin(), face.end(), [x](const aiVector3D& c) { return std::abs(c.x - x) < 1e-4; });
    if (!inCut)
      area += areaOf(face);
  }
  return area;
}

// Test inline(modify) and inline(recompose) of a 20 x 3 x 10 box split
// along x into four untouched pieces: the restored geometry has the split
// root's vertices, each split vertex once and no two within 0.0008, and
// the box's surface outside the cut planes.
TEST_F(NestedGenerateTest, TrackedInlineRestoresTheSplitBox) {
  for (const wchar_t* rule : {L"Default$Modify", L"Default$Recompose"}) {
    const Run run = generate(rule);
    ASSERT_EQ(run.mModel.meshes.size(), 1u) << run.mErrors;
    const auto& faces = run.mModel.meshes[0].faces;
    bool close = false;
    const std::vector<aiVector3D> corners = distinctCorners(faces, close);
    EXPECT_FALSE(close);
    EXPECT_TRUE(cornersAreGrid(corners, {0, 5, 10, 15, 20}, {0, 3}, {0, 10}));
    EXPECT_NEAR(areaOffCuts(faces, {5, 10, 15}), 2 * (20.0 * 10.0 + 20.0 * 3.0 + 10.0 * 3.0), 1e-3);
    EXPECT_EQ(run.mErrors, "");
  }
}

// Test split(x) { 5: P | 5: Up | ~5: P } inside inline(modify), Up moving
// its piece by t(0, 1, 0): the split vertices of the moved piece, shared
// with its neighbours, are there once, moved by that translation.
TEST_F(NestedGenerateTest, TrackedInlineMovesSharedSplitVerticesOnce) {
  const Run run = generate(L"Default$Moved");
  ASSERT_EQ(run.mModel.meshes.size(), 1u) << run.mErrors;
  bool close = false;
  std::vector<aiVector3D> corners = distinctCorners(run.mModel.meshes[0].faces, close);
  EXPECT_FALSE(close);
  std::vector<aiVector3D> still, moved;
  for (const aiVector3D& c : corners)
    (std::abs(c.x - 5.0) < 1e-4 || std::abs(c.x - 10.0) < 1e-4 ? moved : still).push_back(c);
  EXPECT_TRUE(cornersAreGrid(still, {0, 20}, {0, 3}, {0, 10}));
  EXPECT_TRUE(cornersAreGrid(moved, {5, 10}, {1, 4}, {0, 10}));
  EXPECT_EQ(run.mErrors, "");
}

// Test inline(append) and union on a shape that tracks geometry (inside
// inline(modify)): each warns once that tracking stops and still derives.
TEST_F(NestedGenerateTest, TrackedShapesStopTracking) {
  const Run append = generate(L"Default$TrackedAppend");
  EXPECT_EQ(count(append.mErrors, "Rule 'Default$TrackedAppend$0()V': inline(append|unify) with geometry tracking not "
                                  "supported yet! Treating result geometry as new geometry asset - stopping all "
                                  "tracking."),
            1u)
      << append.mErrors;
  ASSERT_EQ(append.mModel.meshes.size(), 1u);
  EXPECT_NEAR(std::abs(volumeOf(append.mModel.meshes[0].faces)), 600.0, 1e-3);
  const Run unite = generate(L"Default$TrackedUnion", L"bin/Bool.srb");
  EXPECT_EQ(count(unite.mErrors, "Rule 'Default$TrackedUnion$0()V': Boolean operations with geometry tracking not "
                                 "supported yet! Treating result geometry as new geometry asset - stopping all "
                                 "tracking."),
            1u)
      << unite.mErrors;
  ASSERT_EQ(unite.mModel.meshes.size(), 1u);
  EXPECT_NEAR(std::abs(volumeOf(unite.mModel.meshes[0].faces)), 3625.0, 1e-3);
}

// Test Lot --> extrude(10) subtract(-1, Cutter) with Cutter --> t(5, 5, 5):
// a closed solid of 2000 - 15 * 5 * 5 = 1625; _$boolOp(subtract, noSwap)
// gives the same, swap the cutter minus the lot (2000 - 375), union 3625
// and intersect 375.
TEST_F(NestedGenerateTest, BooleansOfTheLotAndAMovedCopy) {
  const struct {
    const wchar_t* mRule;
    double mVolume;
  } cases[] = {{L"Default$Lot", 1625.0},   {L"Default$LotOp", 1625.0},    {L"Default$LotSwap", 1625.0},
               {L"Default$Union", 3625.0}, {L"Default$Intersect", 375.0}};
  for (const auto& c : cases) {
    const Run run = generate(c.mRule, L"bin/Bool.srb");
    ASSERT_EQ(run.mModel.meshes.size(), 1u) << run.mErrors;
    const auto& faces = run.mModel.meshes[0].faces;
    EXPECT_TRUE(isClosed(faces)) << c.mRule;
    EXPECT_NEAR(std::abs(volumeOf(faces)), c.mVolume, 1e-3) << c.mRule;
    EXPECT_EQ(run.mErrors, "") << c.mRule;
  }
}

// Test the random sequence under booleans: a rule-derived operand is seeded
// like a child (one draw of the current shape's generator), the current
// shape as operand draws nothing.
TEST_F(NestedGenerateTest, RuleOperandsAdvanceTheGeneratorOnce) {
  const Run derived = generate(L"Default$DrawAfterUnion", L"bin/Bool.srb");
  const Run second = generate(L"Default$DrawSecond", L"bin/Bool.srb");
  EXPECT_FALSE(derived.mPrinted.empty());
  EXPECT_EQ(derived.mPrinted, second.mPrinted);
  const Run self = generate(L"Default$DrawAfterSelfUnion", L"bin/Bool.srb");
  const Run first = generate(L"Default$DrawFirst", L"bin/Bool.srb");
  EXPECT_EQ(self.mPrinted, first.mPrinted);
  EXPECT_NE(first.mPrinted, second.mPrinted);
}

// Test operands of different materials: the result carries each side's
// own material on its faces, two material groups in the file.
TEST_F(NestedGenerateTest, DifferentMaterialsStayOnTheirFaces) {
  const Run run = generate(L"Default$Colored", L"bin/Bool.srb");
  EXPECT_EQ(run.mErrors, "");
  double volume = 0.0;
  std::size_t faces = 0;
  for (const objtest::ReadMesh& mesh : run.mModel.meshes) {
    volume += volumeOf(mesh.faces);
    faces += mesh.faces.size();
  }
  EXPECT_NEAR(std::abs(volume), 1625.0, 1e-3);
  EXPECT_EQ(run.mModel.meshes.size(), 2u);
  EXPECT_GE(run.mModel.materials.size(), 2u);
  EXPECT_GT(faces, 0u);
}

// Test a subtract whose B rule leaves nothing: the operand message, and the
// lot itself as the result; an intersect with it fails on an empty result.
TEST_F(NestedGenerateTest, MissingOperandB) {
  const Run subtract = generate(L"Default$NoB", L"bin/Bool.srb");
  EXPECT_EQ(count(subtract.mErrors, "Rule 'Default$NoB()V': subtract: operand B has no faces."), 1u)
      << subtract.mErrors;
  ASSERT_EQ(subtract.mModel.meshes.size(), 1u);
  EXPECT_NEAR(std::abs(volumeOf(subtract.mModel.meshes[0].faces)), 2000.0, 1e-3);
  const Run intersect = generate(L"Default$NoBIntersect", L"bin/Bool.srb");
  EXPECT_EQ(count(intersect.mErrors, "operand B has no faces."), 1u) << intersect.mErrors;
  EXPECT_EQ(count(intersect.mErrors, "Rule 'Default$NoBIntersect()V': intersect failed (empty result)."), 1u)
      << intersect.mErrors;
  ASSERT_EQ(intersect.mModel.meshes.size(), 1u);
  EXPECT_NEAR(std::abs(volumeOf(intersect.mModel.meshes[0].faces)), 2000.0, 1e-3);
}

} // namespace
