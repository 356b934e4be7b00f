//===- util/cutting/HoleSplitHelperTest.cpp -------------------------------===//
#include "util/cutting/HoleSplitHelper.h"

#include "CutTestSupport.h"
#include "util/console/StandardError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using util::HoleSplitHelper;
using util::IndexList;
using util::kNoIndex;
using util::MeshFace;
using util::Vector3;

/// Captures the standard-error lines while it lives.
class CapturedLines {
public:
  CapturedLines() {
    mPrevious = util::setStandardErrorWriter([this](std::string_view line) { mLines.emplace_back(line); });
  }
  ~CapturedLines() { util::setStandardErrorWriter(mPrevious); }
  std::vector<std::string> mLines;

private:
  util::StandardErrorWriter mPrevious;
};

std::vector<Vector3<double>> points(const std::vector<cuttest::Point2>& xy) {
  std::vector<Vector3<double>> out;
  for (const auto& p : xy)
    out.emplace_back(p.first, p.second, 0.0);
  return out;
}

/// The worked configuration: the outer square (0,0) (10,0) (10,5) (0,5)
/// below a cut at y = 5 and the lower half of a hole, stored clockwise
/// (4,3) (4,5) (6,5) (6,3). Vertices 4 on are the ones the cut made.
struct WorkedExample {
  std::vector<Vector3<double>> coords = points({{0, 0}, {10, 0}, {4, 3}, {6, 3}, {10, 5}, {0, 5}, {4, 5}, {6, 5}});
  std::vector<MeshFace> faces{MeshFace(IndexList{0, 1, 4, 5}), MeshFace(IndexList{2, 6, 7, 3})};
  boost::dynamic_bitset<uint32_t> onCut{8, 0};
  WorkedExample() {
    for (uint32_t v = 4; v < 8; ++v)
      onCut.set(v);
  }
};

// Test that the worked walk opens the hole onto the cut: one face without a
// hole, corner by corner.
TEST(HoleSplitHelperTest, WorkedExampleYieldsOneFaceOpenedOntoTheCut) {
  WorkedExample ex;
  HoleSplitHelper helper(IndexList{0, 1, kNoIndex});
  IndexList holes{0, 1, kNoIndex};
  IndexList cutFaces{0, 1};
  uint64_t kept = 0;
  helper.splitHoleGroups(ex.coords, 4, ex.onCut, ex.faces, cutFaces, holes, &kept);
  EXPECT_EQ(kept, 0u);
  EXPECT_TRUE(holes.empty());
  ASSERT_EQ(ex.faces.size(), 3u);
  EXPECT_EQ(ex.faces[0].getCornerCount(), 0u);
  EXPECT_EQ(ex.faces[1].getCornerCount(), 0u);
  std::vector<cuttest::Point2> got;
  for (uint32_t v : ex.faces[2].mVertexIndices)
    got.emplace_back(ex.coords[v].x, ex.coords[v].y);
  EXPECT_TRUE(cuttest::sameOutline(got, {{10, 5}, {6, 5}, {6, 3}, {4, 3}, {4, 5}, {0, 5}, {0, 0}, {10, 0}}));
  EXPECT_NEAR(ex.faces[2].mNormal.z, 1.0, 1e-12);
  EXPECT_EQ(cutFaces, (IndexList{1, 2}));
}

// Test that the start points follow the boundary turning off the cut
// forwards and backwards.
TEST(HoleSplitHelperTest, StartPointsForwardAndReverse) {
  WorkedExample ex;
  EXPECT_EQ(util::findStartPoints(ex.faces[0], ex.onCut, false), (std::vector<uint64_t>{2}));
  EXPECT_EQ(util::findStartPoints(ex.faces[1], ex.onCut, true), (std::vector<uint64_t>{2}));
  const boost::dynamic_bitset<uint32_t> none(8, 0);
  EXPECT_TRUE(util::findStartPoints(ex.faces[0], none, false).empty());
}

// Test the rewriting of hole groups for one side: unchanged groups, one and
// several outer pieces, faces without pieces, new faces without holes.
TEST(HoleSplitHelperTest, RemapAndSplitEdgeCases) {
  // Outer squares 0 (0..10) and 3 (20..30), holes 1 (2..3) and 2 (6..7) in
  // the first, hole 4 (22..23) in the second; all in z = 0.
  std::vector<Vector3<double>> coords;
  std::vector<MeshFace> faces;
  const auto square = [&](double x0, double x1, bool clockwise) {
    const uint32_t b = static_cast<uint32_t>(coords.size());
    for (const auto& p : std::vector<cuttest::Point2>{{x0, x0}, {x1, x0}, {x1, x1}, {x0, x1}})
      coords.emplace_back(p.first, p.second, 0.0);
    faces.push_back(clockwise ? MeshFace(IndexList{b, b + 3, b + 2, b + 1})
                              : MeshFace(IndexList{b, b + 1, b + 2, b + 3}));
    faces.back().mNormal = Vector3<double>(0, 0, clockwise ? -1 : 1);
  };
  square(0, 10, false);
  square(2, 3, true);
  square(6, 7, true);
  square(20, 30, false);
  square(22, 23, true);
  const IndexList holeList{0, 1, 2, kNoIndex, 3, 4, kNoIndex};

  struct Case {
    const char* name;
    HoleSplitHelper::PieceMap pieces;
    IndexList expected;
  };
  const std::vector<Case> cases{
      {"every face its own piece", {{0, {0}}, {1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}}, holeList},
      // One outer piece keeps every hole piece without an inside test: hole
      // 4 is listed under outer 0 though it lies elsewhere; outer 3 without
      // a hole piece makes no group.
      {"one outer piece, no inside test", {{0, {0}}, {1, {1, 4}}, {3, {3}}}, {0, 1, 4, kNoIndex}},
      // Several outer pieces: each hole piece under the pieces holding it.
      {"several outer pieces", {{0, {0, 3}}, {1, {1}}, {2, {4}}}, {0, 1, kNoIndex, 3, 4, kNoIndex}},
      {"outer without piece drops its group", {{1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}}, {3, 4, kNoIndex}},
      {"hole without piece is left out", {{0, {0}}, {2, {2}}, {3, {3}}}, {0, 2, kNoIndex}},
  };
  HoleSplitHelper helper(holeList);
  for (const Case& c : cases) {
    IndexList out;
    helper.remapHoleList(coords, faces, c.pieces, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }

  // Groups whose outer face or holes have no new vertex come out unchanged.
  const boost::dynamic_bitset<uint32_t> onCut(coords.size(), 0);
  IndexList holes = holeList;
  IndexList cutFaces;
  std::vector<MeshFace> work = faces;
  helper.splitHoleGroups(coords, 16, onCut, work, cutFaces, holes);
  EXPECT_EQ(holes, holeList);
  EXPECT_EQ(work.size(), faces.size());
}

// Test that two cut-line corners at one position share one entry, the later
// one winning: the hole's start corner moved onto the outer start point.
TEST(HoleSplitHelperTest, CoincidentCutPointsShareAnEntry) {
  WorkedExample ex;
  ex.coords[7] = ex.coords[4];
  util::HoleSplitHelper::OverlappingEdgesIterator walk(ex.coords, ex.onCut, 0, IndexList{1}, ex.faces);
  ASSERT_FALSE(walk.isEmpty());
  MeshFace face;
  ASSERT_TRUE(walk.getNextFace(face));
  // The walk starts at the hole's corner, not the outer face's vertex 4;
  // the outer boundary then finds no entry for its replaced corner and the
  // face ends there.
  EXPECT_EQ(face.mVertexIndices, (IndexList{7, 3, 2, 6, 5, 0, 1}));
  EXPECT_TRUE(walk.isExhausted());
}

// Test that a group the walk cannot rebuild is written back as it came,
// nothing emptied, counted, with its line on standard error: an outer face
// without a start point, and a walk running off the end of the cut line.
TEST(HoleSplitHelperTest, FailedWalkKeepsTheGroup) {
  struct Case {
    const char* name;
    void (*setUp)(WorkedExample&);
    const char* line;
  };
  const Case cases[] = {
      // Every vertex of the outer face on the cut: no corner turns off it.
      {"no start point", [](WorkedExample& ex) { ex.onCut.set(); },
       "OverlappingEdgesIterator: did not find any startpoints!"},
      // The hole's cut corners lie beyond the outer partner (positions 12
      // and 14): the walk from the hole's partner steps past the last entry.
      {"walk off the end",
       [](WorkedExample& ex) {
         ex.coords[6] = Vector3<double>(-4, 5, 0);
         ex.coords[7] = Vector3<double>(-2, 5, 0);
       },
       "util::HoleSplitHelper::OverlappingEdgesIterator::getNextFace: mCutPointDataMap.end() reached, unexpected!"},
  };
  for (const Case& c : cases) {
    WorkedExample ex;
    c.setUp(ex);
    HoleSplitHelper helper(IndexList{0, 1, kNoIndex});
    IndexList holes{0, 1, kNoIndex};
    IndexList cutFaces{0, 1};
    uint64_t kept = 0;
    CapturedLines lines;
    helper.splitHoleGroups(ex.coords, 4, ex.onCut, ex.faces, cutFaces, holes, &kept);
    EXPECT_EQ(kept, 1u) << c.name;
    EXPECT_EQ(holes, (IndexList{0, 1, kNoIndex})) << c.name;
    ASSERT_EQ(ex.faces.size(), 2u) << c.name;
    EXPECT_EQ(ex.faces[0].getCornerCount(), 4u) << c.name;
    EXPECT_EQ(ex.faces[1].getCornerCount(), 4u) << c.name;
    EXPECT_EQ(cutFaces, (IndexList{0, 1})) << c.name;
    EXPECT_EQ(lines.mLines, (std::vector<std::string>{c.line})) << c.name;
  }
}

} // namespace
