//===- util/cutting/CutTestSupport.h - Helpers of the cutting tests -------===//
#ifndef VRD_TESTS_UTIL_CUTTING_CUTTESTSUPPORT_H
#define VRD_TESTS_UTIL_CUTTING_CUTTESTSUPPORT_H

#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cuttest {

using Point2 = std::pair<double, double>;

/// One face over the outline in the plane z = 0.
inline util::Mesh planarFace(const std::vector<Point2>& outline) {
  std::vector<util::Vector3<double>> coords;
  for (const Point2& p : outline)
    coords.emplace_back(p.first, p.second, 0.0);
  return vrdtest::polygonMesh(coords);
}

/// The (x, y) of the face's corners in corner order.
inline std::vector<Point2> outlineOf(const util::Mesh& mesh, const util::MeshFace& face) {
  std::vector<Point2> out;
  for (const uint32_t v : face.mVertexIndices)
    out.emplace_back(mesh.mVertexCoords[v].x, mesh.mVertexCoords[v].y);
  return out;
}

/// Corner-by-corner equality within 1e-12, corner order compared.
inline ::testing::AssertionResult sameOutline(const std::vector<Point2>& actual, const std::vector<Point2>& expected) {
  bool same = actual.size() == expected.size();
  for (size_t i = 0; same && i < actual.size(); ++i)
    same = std::fabs(actual[i].first - expected[i].first) < 1e-12 &&
           std::fabs(actual[i].second - expected[i].second) < 1e-12;
  if (same)
    return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "got";
  for (const Point2& p : actual)
    failure << " (" << p.first << ", " << p.second << ")";
  failure << ", expected";
  for (const Point2& p : expected)
    failure << " (" << p.first << ", " << p.second << ")";
  return failure;
}

/// d(v) = a·x + b·y + c per vertex.
inline std::vector<double> linearDistances(const util::Mesh& mesh, double a, double b, double c) {
  std::vector<double> out;
  for (const util::Vector3<double>& p : mesh.mVertexCoords)
    out.push_back(a * p.x + b * p.y + c);
  return out;
}

/// Writes "n x0 y0 x1 y1 ... " for a Python oracle, the numbers in
/// shortest round-trip form.
inline void appendOracleRing(std::ostringstream& out, const std::vector<Point2>& ring) {
  std::string numbers;
  for (const Point2& p : ring) {
    const double xy[2] = {p.first, p.second};
    vrdtest::appendOracleNumbers(numbers, xy, 2);
  }
  out << ring.size() << ' ' << numbers;
}

} // namespace cuttest

#endif // VRD_TESTS_UTIL_CUTTING_CUTTESTSUPPORT_H
