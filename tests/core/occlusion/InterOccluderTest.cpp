//===- tests/core/occlusion/InterOccluderTest.cpp - Registered trees ------===//
#include "core/occlusion/InterOccluder.h"

#include "OccluderMeshes.h"
#include "core/logging/RecordingLogHandler.h"

#include "util/StringConversion.h"
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;
using M = util::Matrix<double>;

using occluder_meshes::kTolerance;
using occluder_meshes::translation;

std::unique_ptr<util::TriangleMesh> cubeQuery(const V& lo) {
  return occluder_meshes::boxQuery(lo, V(lo.x + 1, lo.y + 1, lo.z + 1));
}

// A tree of one unit cube (labelled "a", area 1) at \p place, whose box is
// the cube itself.
uint64_t addCube(InterOccluder& occluder, const util::Mesh& cube, const V& place, const V& origin,
                 const std::string& name = "lot") {
  const M t = translation(place.x, place.y, place.z);
  return occluder.addShapeTree({{&cube}}, {t}, {t}, {1.0}, {std::make_shared<const std::wstring>(L"a")}, origin, name);
}

std::string xmlOf(const InterOccluder& occluder) {
  std::ostringstream os;
  occluder.writeXML(os);
  return os.str();
}

// Test that two occluders never answer one handle and that a tree without
// shapes answers 0 without drawing one.
TEST(InterOccluder, HandlesAreProcessWideAndNeverDrawnForNothing) {
  InterOccluder first, second;
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  const uint64_t a = addCube(first, cube, V(), V());
  EXPECT_EQ(first.addShapeTree({}, {}, {}, {}, {}, V(), "empty"), 0u);
  const uint64_t b = addCube(second, cube, V(), V());
  const uint64_t c = addCube(first, cube, V(), V());
  EXPECT_NE(a, 0u);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  EXPECT_EQ(first.getShapeTrees().size(), 2u);
}

// Test that every query skips the tree of the own handle, that handle 0
// skips nothing, and that another initial shape's tree at the same place is
// still found.
TEST(InterOccluder, TheOwnTreeIsSkippedByAllSevenQueries) {
  InterOccluder occluder;
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  const uint64_t own = addCube(occluder, cube, V(), V());
  const auto query = cubeQuery(V());
  const auto a = std::make_shared<const std::wstring>(L"a");
  struct Answers {
    bool inside, overlaps, touches;
    double distance;
    size_t areas, values;
    int64_t count;
  };
  const auto ask = [&](uint64_t handle) {
    Answers r{};
    r.inside = occluder.inside(*query, V(), kTolerance, handle, a);
    r.overlaps = occluder.overlaps(*query, true, V(), kTolerance, handle, a);
    r.touches = occluder.touches(*query, V(), kTolerance, handle, a);
    r.distance = occluder.minimumDistance(M(), V(), handle, a);
    std::vector<double> list;
    occluder.collectContextShapes(list, handle, a);
    r.areas = list.size();
    list.clear();
    occluder.getContextValues(list, 0, false, V(), handle, a);
    r.values = list.size();
    r.count = occluder.contextCount(handle, a);
    return r;
  };
  const Answers skipped = ask(own);
  EXPECT_FALSE(skipped.inside || skipped.overlaps || skipped.touches);
  EXPECT_EQ(skipped.distance, 1.7976931348623157e308);
  EXPECT_EQ(skipped.areas + skipped.values, 0u);
  EXPECT_EQ(skipped.count, 0);
  const Answers all = ask(0);
  EXPECT_TRUE(all.inside && all.overlaps && all.touches);
  EXPECT_EQ(all.distance, 0.0);
  EXPECT_EQ(all.count, 1);

  addCube(occluder, cube, V(), V());
  const Answers other = ask(own);
  EXPECT_TRUE(other.inside && other.overlaps && other.touches);
  EXPECT_EQ(other.count, 1);
  EXPECT_EQ(other.values, 1u);
}

// Test that trees registered with different origins are compared in world
// coordinates: the same local cube at origins 1000 and 1001.0005 lies a gap
// of 0.0005 away, and context values come back relative to the query origin.
TEST(InterOccluder, OriginsPlaceTreesInTheWorld) {
  InterOccluder occluder;
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  const uint64_t first = addCube(occluder, cube, V(), V(1000, 0, 0));
  addCube(occluder, cube, V(), V(1001.0005, 0, 0));
  const auto query = cubeQuery(V());
  const auto any = std::make_shared<const std::wstring>();
  EXPECT_TRUE(occluder.touches(*query, V(1000, 0, 0), kTolerance, first, any));
  EXPECT_FALSE(occluder.inside(*query, V(1000, 0, 0), kTolerance, first, any));
  EXPECT_FALSE(occluder.overlaps(*query, true, V(1000, 0, 0), kTolerance, first, any));
  EXPECT_NEAR(occluder.minimumDistance(M(), V(1000, 0, 0), first, any), 0.0005, 1e-4);

  std::vector<double> values;
  occluder.getContextValues(values, 0, false, V(1000, 0, 0), 0, any);
  occluder.getContextValues(values, 0, true, V(1000, 0, 0), 0, any);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_DOUBLE_EQ(values[0], 0.0);
  EXPECT_NEAR(values[1], 1.0005, 1e-9);
  EXPECT_DOUBLE_EQ(values[2], 1.0);
  EXPECT_NEAR(values[3], 2.0005, 1e-9);
}

// Test dispose: 0 skipped, the tree removed, the repeated handle logged
// once at the error level (a handle of 2^40 printed in full), unknown
// handles changing only the log, the removed tree's triangle meshes freed
// and the last removal resetting the tree index.
TEST(InterOccluder, DisposeRemovesLogsAndRefits) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scope(log);
  InterOccluder occluder;
  const util::Mesh cube = occluder_meshes::unitCubeMesh(), square = occluder_meshes::unitSquareMesh();
  const uint64_t kept = addCube(occluder, cube, V(), V(50, 0, 0));
  const uint64_t gone = occluder.addShapeTree({{&square}}, {M()}, {M()}, {0.0}, {nullptr}, V(), "square");
  std::weak_ptr<const util::TriangleMesh> squareTriangles =
      occluder.getShapeTrees().at(gone)->mShapes[0]->mMeshes[0].first;
  ASSERT_FALSE(squareTriangles.expired());
  EXPECT_EQ(occluder.getTriangleMeshCount(), 2u);

  occluder.dispose({0, gone, gone});
  EXPECT_EQ(occluder.getShapeTrees().count(gone), 0u);
  EXPECT_EQ(occluder.getShapeTrees().count(kept), 1u);
  EXPECT_TRUE(squareTriangles.expired());
  EXPECT_EQ(occluder.getTriangleMeshCount(), 1u);
  const std::wstring line = L"InterOccluder::dispose() : illegal handle " + std::to_wstring(gone) + L"!";
  EXPECT_EQ(log.textsStartingWith(L"InterOccluder"), std::vector<std::wstring>{line});
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].level, vrd::LOG_ERROR);

  log.clear();
  const std::string before = xmlOf(occluder);
  occluder.dispose({uint64_t(1) << 40, 0, 999999999999ull});
  EXPECT_EQ(log.texts(), (std::vector<std::wstring>{L"InterOccluder::dispose() : illegal handle 1099511627776!",
                                                    L"InterOccluder::dispose() : illegal handle 999999999999!"}));
  EXPECT_EQ(xmlOf(occluder), before);
  EXPECT_EQ(occluder.contextCount(0, std::make_shared<const std::wstring>()), 1);

  occluder.dispose({kept});
  EXPECT_TRUE(occluder.getShapeTrees().empty());
  EXPECT_EQ(occluder.getTreeIndexCenter().x, 0.0);
  EXPECT_EQ(occluder.getTreeIndexCenter().y, 0.0);
  EXPECT_EQ(occluder.getTreeIndexCenter().z, 0.0);
  EXPECT_EQ(occluder.getTreeIndexHalfSize(), 32.0);
}

// Test the shape index depth at the powers of 8 where a careless cube root
// would round up and add a level.
TEST(InterOccluder, ShapeIndexDepthTable) {
  const struct {
    size_t shapes;
    uint32_t levels;
  } rows[] = {{1, 1}, {2, 2}, {9, 2}, {10, 3}, {73, 3}, {74, 4}, {100, 4}, {100000, 4}};
  for (const auto& row : rows)
    EXPECT_EQ(InterOccluder::shapeIndexDepth(row.shapes), row.levels) << row.shapes;
}

// Test the XML: only the count for an empty occluder; then per tree, in the
// tree index's order, its name (UTF-8, escaped) and its handle.
TEST(InterOccluder, WriteXML) {
  InterOccluder occluder;
  EXPECT_EQ(xmlOf(occluder), "\n\t<attribute key=\"entriesCount\" value=\"0\" type=\"int\"/>");
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  const uint64_t a = addCube(occluder, cube, V(), V(), util::toOSNarrowFromUTF16(L"Lot \u00fc & <1>"));
  const uint64_t b = addCube(occluder, cube, V(), V(), "second");
  // Both trees share one box, so they sit in one node in registration order.
  EXPECT_EQ(xmlOf(occluder), "\n\t<attribute key=\"entriesCount\" value=\"2\" type=\"int\"/>"
                             "\n<entry>"
                             "\n\t<attribute key=\"name\" value=\"Lot \xc3\xbc &amp; &lt;1&gt;\" type=\"str\"/>"
                             "\n\t<attribute key=\"handle\" value=\"" +
                                 std::to_string(a) +
                                 "\" type=\"int64\"/>"
                                 "\n</entry>"
                                 "\n<entry>"
                                 "\n\t<attribute key=\"name\" value=\"second\" type=\"str\"/>"
                                 "\n\t<attribute key=\"handle\" value=\"" +
                                 std::to_string(b) + "\" type=\"int64\"/>\n</entry>");
}

// Test that a registration whose third mesh fails to triangulate passes the
// failure on and leaves nothing: the context answers and the XML are as
// before, and the next registration succeeds (so the lock was released).
TEST(InterOccluder, FailedRegistrationLeavesNothing) {
  int calls = 0;
  InterOccluder occluder([&calls](util::Triangulator& triangulator, const util::Mesh& mesh) {
    if (++calls == 3)
      throw std::runtime_error("triangulator failed");
    return util::createTriangleMesh(triangulator, mesh, 0);
  });
  const util::Mesh kept = occluder_meshes::unitCubeMesh();
  addCube(occluder, kept, V(), V());
  const auto any = std::make_shared<const std::wstring>();
  const std::string xml = xmlOf(occluder);
  const double distance = occluder.minimumDistance(translation(5, 0, 0), V(), 0, any);

  const util::Mesh one = occluder_meshes::unitCubeMesh(), two = occluder_meshes::unitCubeMesh(),
                   three = occluder_meshes::unitCubeMesh();
  const M near = translation(3, 0, 0);
  EXPECT_THROW(occluder.addShapeTree({{&one}, {&two}, {&three}}, {near, near, near}, {near, near, near},
                                     {1.0, 1.0, 1.0}, {nullptr, nullptr, nullptr}, V(), "failing"),
               std::runtime_error);
  EXPECT_EQ(occluder.contextCount(0, any), 1);
  EXPECT_EQ(occluder.minimumDistance(translation(5, 0, 0), V(), 0, any), distance);
  EXPECT_EQ(xmlOf(occluder), xml);
  EXPECT_EQ(occluder.getShapeTrees().size(), 1u);

  EXPECT_NE(addCube(occluder, three, V(3, 0, 0), V()), 0u);
  EXPECT_EQ(occluder.contextCount(0, any), 2);
}

// Test that parallel lists of unequal length are refused before anything
// is drawn or stored.
TEST(InterOccluder, UnequalListsAreRefused) {
  InterOccluder occluder;
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  EXPECT_THROW(occluder.addShapeTree({{&cube}}, {M()}, {}, {1.0}, {nullptr}, V(), "x"), std::invalid_argument);
  EXPECT_TRUE(occluder.getShapeTrees().empty());
}

} // namespace
