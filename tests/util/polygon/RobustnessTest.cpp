//===- tests/util/polygon/RobustnessTest.cpp - Degenerate rings everywhere ===//
//
// Every planar function meets the same degenerate rings; under the sanitizer
// build a crash, an overflow or an out-of-range access fails here.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/ConvexDecomposition.h"
#include "util/polygon/ConvexHull.h"
#include "util/polygon/FaceOrder.h"
#include "util/polygon/Polygon2d.h"
#include "util/polygon/PolygonSet.h"
#include "util/polygon/TrackingStore.h"

#include "util/Shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using util::Polygon2d;
using util::Vector2;
using Points = std::vector<Vector2<double>>;

constexpr double kRobustNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kRobustInf = std::numeric_limits<double>::infinity();

// One row of the table that both tests walk; the name goes into SCOPED_TRACE, so a failure says
// which ring caused it.
struct DegenerateRing {
  const char* name;
  Points points;
  // Finite coordinates are not enough for true: the huge ring at 1e300 is finite and still has to
  // be refused.
  bool onGrid; // toPolygonSet accepts it
};

const DegenerateRing kRings[] = {
    {"empty", {}, true},
    {"one point", {{1, 2}}, true},
    {"two points", {{0, 0}, {1, 1}}, true},
    {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true},
    {"duplicates", {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}}, true},
    {"self-touching", {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}, true},
    {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, true},
    {"all equal", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, true},
    {"NaN", {{0, 0}, {kRobustNaN, 1}, {1, 1}, {0, kRobustNaN}}, false},
    {"all NaN",
     {{kRobustNaN, kRobustNaN}, {kRobustNaN, kRobustNaN}, {kRobustNaN, kRobustNaN}, {kRobustNaN, kRobustNaN}},
     false},
    {"infinite", {{0, 0}, {kRobustInf, 0}, {kRobustInf, kRobustInf}, {-kRobustInf, 1}}, false},
    {"huge", {{-1e300, -1e300}, {1e300, -1e300}, {1e300, 1e300}, {-1e300, 1e300}}, false},
};

// Test that every function answers (its own result or a guard) on every
// degenerate ring without crashing, hanging or overflowing.
TEST(PolygonRobustness, EveryFunctionOnDegenerateRings) {
  using namespace util::BoostPolygonUtils;
  const util::Material material(util::Shader::getDefaultShader());
  // Built once as the well-formed left operand for the boolean operations on each accepted ring.
  const auto square = toPolygonSet({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  for (const DegenerateRing& ring : kRings) {
    SCOPED_TRACE(ring.name);
    Polygon2d polygon(ring.points);
    const double area = polygon.signedArea();
    // With fewer than three points the area must be exactly zero, not merely small.
    if (ring.points.size() < 3) {
      EXPECT_EQ(area, 0.0);
    }
    for (const auto& p : ring.points) {
      (void)util::pointInPolygon2d(p, polygon);
      // The call works in place, so it gets a copy of the table's point. Where it refuses a
      // vector, it must leave the unit vector (0, 1) behind.
      Vector2<double> v = p;
      double length = -1;
      if (!util::normalizeSafe2d(v, length)) {
        EXPECT_EQ(v, (Vector2<double>{0, 1}));
      }
    }
    (void)util::pointInPolygon2d({0.5, 0.5}, polygon);

    // Only the point count is compared, because a NaN angle or coordinate leaves no positions
    // worth comparing.
    for (double angle : {0.0, 90.0, 33.0, kRobustNaN}) {
      Polygon2d turned(ring.points);
      turned.rotate(angle);
      EXPECT_EQ(turned.mPoints.size(), ring.points.size());
    }
    for (double tolerance : {0.03490658503988659, 2.5e-5, kRobustInf, kRobustNaN}) {
      // Both functions shrink the ring in place, so each tolerance starts from fresh copies.
      Polygon2d straight(ring.points), chord(ring.points);
      straight.removeStraightVertices(tolerance);
      chord.removeNearChordVertices(tolerance);
      // A ring may shrink to a triangle but no further, and a shorter one must keep all its
      // points: seven points need at least 3 left, two points need 2. The explicit size_t is
      // needed because the int 3 and size() would give std::min two different types.
      EXPECT_GE(straight.mPoints.size(), std::min<size_t>(3, ring.points.size()));
      EXPECT_GE(chord.mPoints.size(), std::min<size_t>(3, ring.points.size()));
    }
    (void)polygon.longestEdgeLength();
    Polygon2d aligned(ring.points);
    // NaN equals nothing, so the second end point can match no vertex exactly; the ring must still
    // keep all its points.
    aligned.startAtEdge({0, 0}, {kRobustNaN, 1});
    EXPECT_EQ(aligned.mPoints.size(), ring.points.size());

    std::vector<bool> flags;
    util::markConvexHullCorners(ring.points, flags);
    // An assertion rather than an expectation, since the loop below indexes the points with the
    // positions of the flags.
    ASSERT_EQ(flags.size(), ring.points.size());
    for (size_t k = 0; k < flags.size(); ++k)
      if (!std::isfinite(ring.points[k].x) || !std::isfinite(ring.points[k].y)) {
        EXPECT_FALSE(flags[k]);
      }
    // Neither the return value nor the direction is checked; the call only has to come back on
    // these points.
    Vector2<double> direction = {2, 2};
    util::minAreaRectangleDirection(ring.points, direction);

    // The ring is also its own hole, so the edges of the hole coincide with those of the outline.
    const std::vector<Points> holes = {ring.points};
    const auto set = toPolygonSet(ring.points, &holes);
    EXPECT_EQ(set != nullptr, ring.onGrid);
    if (set) {
      for (int type = 0; type < 4; ++type) {
        // Starts as true, so a call that never writes the flag is caught as well.
        bool failed = true;
        const PolygonSet result = booleanOp(*square, *set, type, kDefaultPerturbation, &failed);
        EXPECT_FALSE(failed);
        (void)util::polygonSetArea(result);
        (void)booleanOp(*set, *set, type, kDefaultPerturbation);
      }
      // Accepted rings include the empty one and the single point, so a set without area must
      // still give a non-negative area and a mesh that is not null.
      EXPECT_GE(util::polygonSetArea(*set), 0.0);
      EXPECT_NE(toMesh("ring", material, *set, 0.0), nullptr);
    }

    // The ring as the polygon of the face order and as one of its faces.
    std::vector<util::Vector3<double>> coords;
    util::MeshFace face;
    for (const auto& p : ring.points) {
      // The index is taken before the coordinate is added, so it equals the position the point is
      // about to get.
      face.mVertexIndices.push_back(static_cast<uint32_t>(coords.size()));
      coords.push_back({p.x, p.y, 0});
    }
    // Both faces use the same vertices, so they coincide completely and no position can tell them
    // apart.
    const util::Mesh mesh("m", coords, std::vector<util::MeshFace>{face, face}, util::IndexList{0, 1, util::kNoIndex});
    // The mesh has two faces, so 2, 3 and 9 lie past the last one; the result must still hold two
    // faces.
    const util::IndexList selection = {0, 1, 2, 3, 9};
    const auto ordered = util::Polygon2DUtils::orderFacesAlongPolygon(mesh, ring.points, &selection, holes);
    EXPECT_EQ(ordered->mFaces.size(), 2u);
    const auto alongSquare = util::Polygon2DUtils::orderFacesAlongPolygon(mesh, {{0, 0}, {1, 0}, {1, 1}}, nullptr, {});
    EXPECT_EQ(alongSquare->mFaces.size(), 2u);
  }
}

// Test that the convex decompositions and their queries end on every
// degenerate ring, as an outer ring and as a hole, with their result or
// false (the simple split may also throw after its last pass).
TEST(PolygonRobustness, ConvexDecompositionsOnDegenerateRings) {
  using namespace util::Polygon2DUtils;
  const double noLimit = std::numeric_limits<float>::max();
  const Points square = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
  for (const DegenerateRing& ring : kRings) {
    SCOPED_TRACE(ring.name);
    const auto polygon = std::make_shared<Polygon2d>(ring.points);
    const size_t n = ring.points.size();
    // Runs one past the last corner on purpose. For four points, i = 3 passes 4 as the second
    // index and i = 4 passes 4 as the first, so each argument is out of range once. The empty ring
    // gets one pass with 0 and 0.
    for (size_t i = 0; i <= n; ++i) {
      (void)polygon->isReflexCorner(i);
      Vector2<double> hit;
      // Below the -1 that the checks allow, so castEdgeExtension has to write the edge even when
      // it finds nothing.
      int edge = -2;
      polygon->castEdgeExtension(i, (i + 1) % (n + 1), hit, edge, i % 2 == 0);
      EXPECT_GE(edge, -1);
      polygon->castRay({0.5, 0.5}, {1, 0.3}, hit, edge);
      EXPECT_GE(edge, -1);
      // The corner angle takes points, not indices, so this test has to keep i inside the ring
      // itself.
      if (i < n)
        (void)util::cornerAngleDegrees(ring.points[i], ring.points[(i + 1) % n], {0, 0});
    }
    std::vector<std::shared_ptr<Polygon2d>> pieces;
    try {
      (void)polygon->splitToConvexPolygons(pieces, noLimit);
    } catch (const std::runtime_error& e) {
      // Only this exception with this text is accepted; another type leaves the try block and
      // fails the test.
      EXPECT_STREQ(e.what(), "splitToConvexPolygons() failed.");
    }

    const auto asOuter = std::make_shared<Polygon2dWithHoles>(Polygon2dWithHoles{polygon, {}});
    // The degenerate ring appears twice as a hole in a proper square, so the two holes also
    // coincide with each other.
    const auto asHole = std::make_shared<Polygon2dWithHoles>(
        Polygon2dWithHoles{std::make_shared<Polygon2d>(square), {polygon, polygon}});
    const auto both = std::make_shared<Polygon2dWithHoles>(Polygon2dWithHoles{polygon, {polygon}});
    for (const auto& region : {asOuter, asHole, both}) {
      RegionList out;
      const bool answer = decomposeConvex(region, noLimit, out);
      // The return value and the output must agree: true comes with at least one piece, false with
      // none.
      EXPECT_EQ(answer, !out.empty());
      (void)decomposeConvex(region, 1.0, out);
    }

    // With tracking: every ring on a face over its own vertices.
    TrackingStore store;
    // Appends new vertices on each call, so even equal rings never share an index. For the
    // one-point ring the outer ring takes vertex 0, the square 1 to 4 and the two holes 5 and 6.
    auto tracked = [&store](const Points& points) {
      util::MeshFace face;
      for (const auto& p : points) {
        face.mVertexIndices.push_back(static_cast<uint32_t>(store.mCoordinates.size()));
        store.mCoordinates.push_back({p.x, p.y, 0});
      }
      return std::make_shared<Polygon2d>(points, face);
    };
    const auto trackedOuter = std::make_shared<Polygon2dWithHoles>(Polygon2dWithHoles{tracked(ring.points), {}});
    const auto trackedHole = std::make_shared<Polygon2dWithHoles>(
        Polygon2dWithHoles{tracked(square), {tracked(ring.points), tracked(ring.points)}});
    for (const auto& region : {trackedOuter, trackedHole}) {
      RegionList out;
      const bool answer = decomposeConvex(region, noLimit, out, &store);
      EXPECT_EQ(answer, !out.empty());
      for (const auto& piece : out) {
        ASSERT_NE(piece->mOuter->mSourceFace, nullptr);
        // Points and source face must stay in step, one face corner for each point of the piece,
        // including points the decomposition has added.
        EXPECT_EQ(piece->mOuter->mSourceFace->getCornerCount(), piece->mOuter->mPoints.size());
      }
    }
  }

  // Missing rings fail without output.
  RegionList out{nullptr};
  // The list starts with one null entry, so finding it empty afterwards shows that a failing call
  // clears old output.
  EXPECT_FALSE(decomposeConvex(nullptr, noLimit, out));
  EXPECT_TRUE(out.empty());
  auto region = std::make_shared<Polygon2dWithHoles>();
  EXPECT_FALSE(decomposeConvex(region, noLimit, out));
  region->mOuter = std::make_shared<Polygon2d>(square);
  // One null hole makes the whole region fail, although its outer ring is a valid square; it is
  // not skipped.
  region->mHoles.push_back(nullptr);
  EXPECT_FALSE(decomposeConvex(region, noLimit, out));
  EXPECT_TRUE(out.empty());
}

} // namespace
