//===- tests/util/polygon/Polygon2dTest.cpp - Rings and their primitives --===//
#include "util/polygon/Polygon2d.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>

namespace {

using util::MeshFace;
using util::Polygon2d;
using util::Vector2;
using Points = std::vector<Vector2<double>>;
using util::Polygon2DUtils::Polygon2dWithHoles;

const Points kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

Points polygonReversed(Points points) {
  std::reverse(points.begin(), points.end());
  return points;
}

MeshFace faceWithCorners(std::initializer_list<uint32_t> corners) {
  MeshFace face;
  for (uint32_t corner : corners)
    face.mVertexIndices.push_back(corner);
  face.mNormal = {0, 0, 1};
  return face;
}

// Test that the signed area is twice the area, positive counter-clockwise,
// and 0 below three points.
TEST(Polygon2d, SignedArea) {
  const struct {
    Points points;
    double expected;
  } cases[] = {
      {kUnitSquare, 2.0},
      {polygonReversed(kUnitSquare), -2.0},
      {{}, 0.0},
      {{{1, 1}}, 0.0},
      {{{0, 0}, {5, 5}}, 0.0},
      {{{0, 0}, {2, 0}, {0, 3}}, 6.0},
      {{{0, 0}, {1, 1}, {2, 2}}, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Polygon2d(c.points).signedArea(), c.expected) << c.points.size() << " points";
}

// Test that points on the left and bottom sides are outside, on the right and
// top sides inside, and that rings of fewer than three points contain nothing.
TEST(Polygon2d, PointInPolygonBoundaryRule) {
  const Polygon2d square(kUnitSquare);
  const struct {
    Vector2<double> point;
    bool inside;
  } cases[] = {
      {{0.5, 0.5}, true}, {{0.5, 0}, false},   {{0, 0.5}, false},    {{1, 0.5}, true},
      {{0.5, 1}, true},   {{1.5, 0.5}, false}, {{-0.5, 0.5}, false}, {{0.5, 1.5}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(util::pointInPolygon2d(c.point, square), c.inside) << c.point.x << ", " << c.point.y;
  for (const auto& c : cases)
    EXPECT_EQ(util::pointInPolygon2d(c.point, Polygon2d(polygonReversed(kUnitSquare))), c.inside) << "clockwise";
  EXPECT_FALSE(util::pointInPolygon2d({0, 0}, Polygon2d(Points{{0, 0}})));
  EXPECT_FALSE(util::pointInPolygon2d({0.5, 0.5}, Polygon2d(Points{{0.5, 0.5}})));
  EXPECT_FALSE(util::pointInPolygon2d({0, 0}, Polygon2d()));
}

// Test that safe normalisation stores the length in every case and divides
// only by lengths strictly above 1e-25.
TEST(Polygon2d, NormalizeSafe) {
  const struct {
    Vector2<double> in;
    Vector2<double> out;
    double length;
    bool ok;
  } cases[] = {
      {{3, 4}, {0.6, 0.8}, 5.0, true},    {{0, 0}, {0, 1}, 0.0, false},      {{1e-30, 0}, {0, 1}, 1e-30, false},
      {{1e-25, 0}, {0, 1}, 1e-25, false}, {{2e-25, 0}, {1, 0}, 2e-25, true}, {{0, -7}, {0, -1}, 7.0, true},
  };
  for (const auto& c : cases) {
    Vector2<double> v = c.in;
    double length = -1;
    EXPECT_EQ(util::normalizeSafe2d(v, length), c.ok) << c.in.x << ", " << c.in.y;
    EXPECT_EQ(length, c.length);
    EXPECT_DOUBLE_EQ(v.x, c.out.x);
    EXPECT_DOUBLE_EQ(v.y, c.out.y);
  }
}

// Test that copies own their own face: the copy keeps it after the original
// dies, assignment replaces or drops the old face, self-assignment keeps all
// (run under ASan, a shared or leaked face fails).
TEST(Polygon2d, OwnsItsSourceFace) {
  auto original = std::make_unique<Polygon2d>(kUnitSquare, faceWithCorners({4, 5, 6, 7}));
  const Polygon2d copy(*original);
  ASSERT_NE(copy.mSourceFace, nullptr);
  EXPECT_NE(copy.mSourceFace.get(), original->mSourceFace.get());
  original.reset();
  EXPECT_EQ(copy.mSourceFace->mVertexIndices, (util::IndexList{4, 5, 6, 7}));

  Polygon2d target(polygonReversed(kUnitSquare), faceWithCorners({1, 2, 3, 0}));
  target.assign(Polygon2d(Points{{0, 0}, {2, 0}, {0, 2}}));
  EXPECT_EQ(target.mSourceFace, nullptr);
  EXPECT_EQ(target.mPoints.size(), 3u);

  target.assign(copy);
  ASSERT_NE(target.mSourceFace, nullptr);
  EXPECT_NE(target.mSourceFace.get(), copy.mSourceFace.get());
  EXPECT_EQ(target.mPoints, kUnitSquare);

  const MeshFace* face = target.mSourceFace.get();
  Polygon2d& self = target;
  target = self;
  EXPECT_EQ(target.mSourceFace.get(), face);
  EXPECT_EQ(target.mPoints, kUnitSquare);

  Polygon2d moved(std::move(target));
  EXPECT_EQ(moved.mSourceFace.get(), face);
  Polygon2d movedAgain;
  movedAgain = std::move(moved);
  EXPECT_EQ(movedAgain.mSourceFace.get(), face);
}

// Test that a hole ring shared by two regions outlives one of them.
TEST(Polygon2d, SharedHoleOutlivesRegion) {
  auto hole = std::make_shared<Polygon2d>(Points{{1, 1}, {1, 2}, {2, 2}, {2, 1}}, faceWithCorners({0, 1, 2, 3}));
  auto first = std::make_shared<Polygon2dWithHoles>();
  first->mOuter = std::make_shared<Polygon2d>(Points{{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  first->mHoles.push_back(hole);
  auto second = std::make_shared<Polygon2dWithHoles>(*first);
  std::weak_ptr<Polygon2d> watch = hole;
  hole.reset();
  first.reset();
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(second->mHoles[0]->mSourceFace->mVertexIndices.size(), 4u);
  EXPECT_EQ(second->mHoles[0]->signedArea(), -2.0);
  second.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(Polygon2dWithHoles().mOuter, nullptr);
}

const char* const kShapelyContains = R"(
import sys
from shapely.geometry import Polygon, Point
for line in sys.stdin:
    ring, points = line.split(';')
    v = [float(t) for t in ring.split()]
    poly = Polygon(list(zip(v[0::2], v[1::2])))
    v = [float(t) for t in points.split()]
    out = []
    for x, y in zip(v[0::2], v[1::2]):
        p = Point(x, y)
        out.append('%d' % poly.contains(p) if poly.boundary.distance(p) > 1e-9 else '-')
    print(' '.join(out))
)";

// Random star-shaped (hence simple) rings of 3-40 corners.
Points randomStarRing(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> count(3, 40);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = count(rng);
  std::vector<double> angles(n);
  for (double& a : angles)
    a = unit(rng) * 2 * M_PI;
  std::sort(angles.begin(), angles.end());
  Points ring;
  for (double a : angles) {
    const double r = 0.5 + 4.5 * unit(rng);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return ring;
}

// Test that membership agrees with shapely for points off the boundary of
// random simple rings of both orientations.
TEST(Polygon2d, PointInPolygonMatchesShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937_64 rng(15101);
  std::uniform_real_distribution<double> coordinate(-5.5, 5.5);
  std::vector<std::pair<Points, Points>> cases;
  std::ostringstream input;
  input << std::setprecision(17);
  for (int i = 0; i < 300; ++i) {
    Points ring = randomStarRing(rng);
    if (i % 2 == 1)
      ring = polygonReversed(ring);
    Points points;
    for (int k = 0; k < 20; ++k)
      points.push_back({coordinate(rng), coordinate(rng)});
    points.push_back(ring[0] * 0.5); // a point near the centre, usually inside
    for (const auto& p : ring)
      input << p.x << ' ' << p.y << ' ';
    input << ';';
    for (const auto& p : points)
      input << p.x << ' ' << p.y << ' ';
    input << '\n';
    cases.emplace_back(ring, points);
  }
  std::istringstream answers(vrdtest::runPython(kShapelyContains, input.str()));
  int compared = 0, inside = 0;
  for (const auto& [ring, points] : cases) {
    for (const auto& p : points) {
      std::string answer;
      answers >> answer;
      if (answer == "-")
        continue;
      ++compared;
      inside += answer == "1";
      EXPECT_EQ(util::pointInPolygon2d(p, Polygon2d(ring)), answer == "1") << p.x << ", " << p.y;
    }
  }
  EXPECT_GT(compared, 6000);
  EXPECT_GT(inside, 1000);
}

} // namespace
