//===- tests/core/derivation/InitialShapeSelectorsTest.cpp ----------------===//
//
// Street classes of the initial shape's edges and the street kinds, with
// widths injected through the width function; the per-style construction
// of the derivation context: once, shared, nested requests, failures.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/InitialShapeSelectors.h"

#include "core/derivation/DerivationContext.h"
#include "core/shapes/Shape.h"
#include "support/StreetWidthRules.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using util::MeshFace;
using Vec = util::Vector3<double>;

/// A shape whose faces (rings of xz corners at y = 0, facing up) are given.
std::unique_ptr<Shape> lot(const std::vector<std::vector<Vec>>& rings) {
  std::vector<Vec> coords;
  std::vector<MeshFace> faces;
  for (const auto& ring : rings) {
    util::IndexList corners;
    for (const Vec& p : ring) {
      corners.push_back(static_cast<uint32_t>(coords.size()));
      coords.push_back(p);
    }
    faces.emplace_back(corners);
  }
  auto* mesh = new util::Mesh("lot", coords, faces);
  mesh->updateFaceNormals();
  auto shape = std::make_unique<Shape>();
  shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("lot", std::vector<util::Mesh*>{mesh})));
  shape->fitScopeToGeometry(false);
  return shape;
}

/// Edges out along +z (0), +x (1), -z (2), -x (3).
const std::vector<Vec> kRectangle{{0, 0, 0}, {4, 0, 0}, {4, 0, -2}, {0, 0, -2}};

StreetWidthFunction widths(std::vector<double> values) {
  return [values](uint32_t edge) { return edge < values.size() ? values[edge] : 0.0; };
}

std::vector<uint32_t> classes(const InitialShapeSelectors& selectors, size_t face = 0) {
  std::vector<uint32_t> out;
  for (const StreetEdge& edge : selectors.mFaceEdges[face])
    out.push_back(edge.mStreetClass);
  return out;
}

const Vec kOut[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};

TEST(InitialShapeSelectors, OneFrontEdge) {
  auto shape = lot({kRectangle});
  InitialShapeSelectors selectors(shape.get(), widths({10, 0, 0, 0}));
  EXPECT_EQ((std::vector<uint32_t>{3, 6, 4, 5}), classes(selectors));
  const Vec back = kOut[2];
  EXPECT_TRUE(selectors.matches(4, back));
  EXPECT_TRUE(selectors.matches(2, back));
  EXPECT_FALSE(selectors.matches(1, back));
  EXPECT_TRUE(selectors.matches(1, kOut[0]));
  EXPECT_TRUE(selectors.matches(3, kOut[0]));
  EXPECT_TRUE(selectors.matches(5, kOut[3]));
  EXPECT_TRUE(selectors.matches(6, kOut[1]));
  EXPECT_TRUE(selectors.matches(7, kOut[1]));
  EXPECT_TRUE(selectors.matches(7, kOut[3]));
  EXPECT_FALSE(selectors.matches(7, kOut[0]));
}

TEST(InitialShapeSelectors, TwoFrontEdgesAndNone) {
  auto shape = lot({kRectangle});
  InitialShapeSelectors two(shape.get(), widths({10, 0, 3, 0}));
  EXPECT_EQ((std::vector<uint32_t>{3, 6, 3, 5}), classes(two));
  for (const Vec& d : kOut)
    EXPECT_FALSE(two.matches(4, d));

  InitialShapeSelectors none(shape.get(), widths({0, -1, std::numeric_limits<double>::quiet_NaN(), 0}));
  EXPECT_EQ((std::vector<uint32_t>{4, 4, 4, 4}), classes(none)) << "NaN is not front";
  const double degree = std::acos(-1.0) / 180.0;
  for (double turn : {0.0, 12.0, -12.0, 12.6, 45.0}) {
    const Vec d(std::sin(turn * degree), 0, std::cos(turn * degree));
    EXPECT_FALSE(none.matches(1, d));
    EXPECT_EQ(std::fabs(turn) < 12.5, none.matches(2, d)) << turn;
    EXPECT_TRUE(none.matches(4, d)) << "the nearest edge is back";
  }
}

TEST(InitialShapeSelectors, SteepAndNaNDirectionsMatchNoKind) {
  auto shape = lot({kRectangle});
  InitialShapeSelectors selectors(shape.get(), widths({10, 0, 0, 0}));
  const double y = 0.9807852804032304;
  const Vec steep(0, std::nextafter(y, 2.0), std::sqrt(1 - y * y));
  for (int32_t kind : {1, 2, 3, 4, 5, 6, 7, 0, 99}) {
    EXPECT_FALSE(selectors.matches(kind, steep)) << kind;
    EXPECT_FALSE(selectors.matches(kind, Vec(0, -1, 0))) << kind;
    EXPECT_FALSE(selectors.matches(kind, Vec(0, std::numeric_limits<double>::quiet_NaN(), 1))) << kind;
  }
  EXPECT_TRUE(selectors.matches(3, Vec(0, y, std::sqrt(1 - y * y))));
  for (int32_t kind : {0, 8, -1}) {
    try {
      selectors.matches(kind, kOut[0]);
      ADD_FAILURE() << kind;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("Illegal street selector!", e.what());
    }
  }
}

TEST(InitialShapeSelectors, SideWalkStopsAtTurnsOf135Degrees) {
  const double degree = std::acos(-1.0) / 180.0;
  // Front edges 0 (along +x) and 3; the right walk from edge 0 passes edge
  // 1 (along -z) and reaches edge 2, turned by `turn` degrees from +x.
  // Where it stops, edge 2 is left to edge 3's left walk.
  for (const auto& [turn, side] : {std::pair<double, uint32_t>{130.0, 6}, {135.0, 5}}) {
    const Vec a(0, 0, 0), b(4, 0, 0), c(4, 0, -4);
    const Vec d = c + Vec(std::cos(turn * degree), 0, -std::sin(turn * degree)) * 2.0;
    auto shape = lot({{a, b, c, d}});
    InitialShapeSelectors selectors(shape.get(), widths({10, 0, 0, 10}));
    EXPECT_EQ((std::vector<uint32_t>{3, 6, side, 3}), classes(selectors)) << turn;
  }
}

TEST(InitialShapeSelectors, TiesGoToTheFirstEdge) {
  auto shape = lot({kRectangle});
  InitialShapeSelectors selectors(shape.get(), widths({10, 0, 0, 0}));
  const Vec between = Vec(1, 0, 1) * std::sqrt(0.5); // edges 0 (front) and 1 (right)
  EXPECT_TRUE(selectors.matches(3, between));
  EXPECT_FALSE(selectors.matches(6, between));
}

// Widths are asked by global edge index: face 1's edges are 4-7.
TEST(InitialShapeSelectors, WidthsNumberEdgesOverAllFaces) {
  std::vector<Vec> second;
  for (const Vec& p : kRectangle)
    second.push_back(p + Vec(10, 0, 0));
  auto shape = lot({kRectangle, second});
  std::vector<uint32_t> asked;
  InitialShapeSelectors selectors(shape.get(), [&asked](uint32_t edge) {
    asked.push_back(edge);
    return edge >= 4 ? 5.0 : 0.0;
  });
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}), asked);
  EXPECT_EQ((std::vector<uint32_t>{4, 4, 4, 4}), classes(selectors, 0));
  EXPECT_EQ((std::vector<uint32_t>{3, 3, 3, 3}), classes(selectors, 1));
}

std::shared_ptr<SRB> publicStreetWidth() {
  return vrdtest::streetWidthRules(L"Lot", true);
}

TEST(InitialShapeSelectorsContext, NestedRequestGetsNoneAndFailuresBuildAgain) {
  DerivationContext context;
  context.mRuleClass = publicStreetWidth();
  context.mRootShape = lot({kRectangle});
  int calls = 0;
  const StreetWidthFunction failing = [&calls](uint32_t) -> double {
    ++calls;
    throw std::runtime_error("width failed");
  };
  EXPECT_THROW(context.getInitialShapeSelectors(L"Lot", failing), std::runtime_error);
  EXPECT_EQ(1, calls);

  std::vector<bool> nestedGotNone;
  StreetWidthFunction nested = [&](uint32_t edge) {
    nestedGotNone.push_back(context.getInitialShapeSelectors(L"Lot", nested) == nullptr);
    return edge == 0 ? 1.0 : 0.0;
  };
  const InitialShapeSelectors* built = context.getInitialShapeSelectors(L"Lot", nested);
  ASSERT_NE(nullptr, built);
  EXPECT_EQ((std::vector<bool>{true, true, true, true}), nestedGotNone);
  EXPECT_EQ((std::vector<uint32_t>{3, 6, 4, 5}), classes(*built));
  EXPECT_EQ(built, context.getInitialShapeSelectors(L"Lot", failing)) << "done: not built again";
  EXPECT_EQ(1, calls);
}

TEST(InitialShapeSelectorsContext, RacingThreadsShareOneConstruction) {
  DerivationContext context;
  context.mRuleClass = publicStreetWidth();
  context.mRootShape = lot({kRectangle});
  std::atomic<int> calls{0};
  const StreetWidthFunction slow = [&calls](uint32_t edge) {
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return edge == 0 ? 1.0 : 0.0;
  };
  constexpr int kThreads = 8;
  std::vector<const InitialShapeSelectors*> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { results[t] = context.getInitialShapeSelectors(L"Lot", slow); });
  for (auto& thread : threads)
    thread.join();
  ASSERT_NE(nullptr, results[0]);
  for (const auto* result : results)
    EXPECT_EQ(results[0], result);
  EXPECT_EQ(4, calls.load()) << "one construction";
}

} // namespace
