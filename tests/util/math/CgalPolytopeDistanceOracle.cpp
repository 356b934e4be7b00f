//===- tests/util/math/CgalPolytopeDistanceOracle.cpp - Exact distances ---===//
#include "CgalPolytopeDistanceOracle.h"

#include <CGAL/Gmpzf.h>
#include <CGAL/Homogeneous.h>
#include <CGAL/Polytope_distance_d.h>
#include <CGAL/Polytope_distance_d_traits_3.h>

#include <cmath>

namespace vrdtest {

namespace {

using Exact = CGAL::Gmpzf;
// Double input coordinates; the solver computes in the exact type.
using Kernel = CGAL::Homogeneous<double>;
using Traits = CGAL::Polytope_distance_d_traits_3<Kernel, Exact, double>;
using Distance = CGAL::Polytope_distance_d<Traits>;

std::vector<Kernel::Point_3> exactPoints(const std::vector<std::array<double, 3>>& points) {
  std::vector<Kernel::Point_3> out;
  // The fourth homogeneous coordinate is the common divisor; at 1.0 the first three stay the
  // Cartesian values, with no rounding.
  for (const auto& p : points)
    out.emplace_back(p[0], p[1], p[2], 1.0);
  return out;
}

} // namespace

double cgalPolytopeDistance(const std::vector<std::array<double, 3>>& a, const std::vector<std::array<double, 3>>& b) {
  const auto pa = exactPoints(a), pb = exactPoints(b);
  const Distance distance(pa.begin(), pa.end(), pb.begin(), pb.end());
  // The solver gives the squared distance as an exact fraction, so rounding starts only here: in
  // each conversion, in the quotient and then in the root. Single points (0, 0, 0) and (3, 4, 0)
  // give a quotient of 25 and return 5; hulls that overlap give 0.
  const double squared =
      CGAL::to_double(distance.squared_distance_numerator()) / CGAL::to_double(distance.squared_distance_denominator());
  return std::sqrt(squared);
}

} // namespace vrdtest
