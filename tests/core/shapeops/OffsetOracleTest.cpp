//===- tests/core/shapeops/OffsetOracleTest.cpp - offset against shapely buffers ===//
//
// Random concave polygons with up to two holes, offset inward and outward by
// distances below their first skeleton event: the inside faces cover what a
// mitred shapely buffer covers, and the border faces the difference to the
// polygon.
//
//===----------------------------------------------------------------------===//
#include "FlatFaces.h"
#include "StarRing.h"
#include "core/materials/PlenwickShader.h"
#include "support/PythonOracle.h"
#include "support/ShapeOpsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using flatfaces::flatMesh;
using flatfaces::netArea;
using flatfaces::Ring;
using flatfaces::setMeshes;
using util::Vector2;
using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;

Ring starRing(std::mt19937& random, Vector2<double> c, double r, bool clockwise) {
  return vrdtest::starRingOf<Vector2<double>>(random, c.x, c.y, r, 0.5, 1.0, clockwise);
}

void appendRing(std::vector<double>& numbers, const Ring& ring) {
  numbers.push_back(static_cast<double>(ring.size()));
  for (const Vector2<double>& p : ring) {
    numbers.push_back(p.x);
    numbers.push_back(p.y);
  }
}

/// The summed net area of the faces offset(d, selector) keeps.
double keptArea(const util::Mesh& mesh, double d, int selector) {
  ShapeOpsFixture f;
  setMeshes(f.shape(), {mesh});
  f.call("offset", "float,OffsetSelector", d, EnumArgument{selector});
  EXPECT_TRUE(f.messages().empty());
  double area = 0;
  for (const util::Mesh* kept : f.shape().mGeometry->mMeshes)
    area += netArea(*kept);
  return area;
}

TEST(OffsetOracle, InsideAndBorderAreasMatchMitredBuffers) {
  if (!vrdtest::hasPythonModule("shapely"))
    GTEST_SKIP() << "shapely is not installed";
  // The uv transfer looks up the built-in shader's keys, which start-up defines.
  vrd::definePlenwickShader();
  std::mt19937 random(139);
  std::uniform_int_distribution<int> holeCount(0, 2);
  std::uniform_real_distribution<double> magnitude(0.02, 0.1);
  const Vector2<double> holeCentres[] = {{2.5, 0}, {-2.5, 0}};
  std::string input;
  std::vector<double> original, inside, border;
  for (int k = 0; k < 300; ++k) {
    const Ring outer = starRing(random, {0, 0}, 10, false);
    std::vector<Ring> holes;
    for (int h = holeCount(random); h-- > 0;)
      holes.push_back(starRing(random, holeCentres[h], 1.2, true));
    const double d = (k % 2 == 0 ? -1 : 1) * magnitude(random);
    const util::Mesh mesh = flatMesh({{outer, holes}});
    original.push_back(netArea(mesh));
    inside.push_back(keptArea(mesh, d, 2));
    border.push_back(keptArea(mesh, d, 1));

    std::vector<double> numbers{d};
    appendRing(numbers, outer);
    numbers.push_back(static_cast<double>(holes.size()));
    for (const Ring& hole : holes)
      appendRing(numbers, hole);
    vrdtest::appendOracleNumbers(input, numbers);
    input += "\n";
  }
  const std::string script = std::string(flatfaces::kGroundPolygonReader) + R"(
for it in lines():
    d = next(it)
    outer = ring(it)
    face = Polygon(outer, [ring(it) for _ in range(int(next(it)))])
    print(repr(face.buffer(d, join_style=2, mitre_limit=1e6).area))
)";
  const std::vector<double> buffered = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  ASSERT_EQ(buffered.size(), original.size());
  for (size_t k = 0; k < buffered.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(inside[k], buffered[k], 1e-6 * buffered[k]);
    EXPECT_NEAR(border[k], std::abs(original[k] - buffered[k]), 1e-6 * buffered[k]);
  }
}

} // namespace
