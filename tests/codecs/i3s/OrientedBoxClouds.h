//===- tests/codecs/i3s/OrientedBoxClouds.h - Seeded point clouds for box fitting
#ifndef VRD_TESTS_CODECS_I3S_ORIENTEDBOXCLOUDS_H
#define VRD_TESTS_CODECS_I3S_ORIENTEDBOXCLOUDS_H

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace vrdtest {

/// \p count points of one kind: 0 uniform in a turned box, 1 flat, 2 nearly
/// collinear, 3 four clusters; scales up to 10^6.
inline std::vector<std::array<double, 3>> cloud(std::mt19937_64& random, size_t count, int kind) {
  // Draws come from the caller's generator in a fixed order, and their number does not depend on
  // the kind. Equal generator states therefore give the same size, turn and offset for each kind.
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> angle(0.0, 2 * M_PI);
  const double scale = std::pow(10.0, std::uniform_real_distribution<double>(0, 6)(random));
  // Half sizes: each lies between 0.1 and 1.1 times the scale, so no axis collapses unless the
  // kind flattens it below.
  const std::array<double, 3> size = {scale * (0.1 + std::fabs(unit(random))), scale * (0.1 + std::fabs(unit(random))),
                                      scale * (0.1 + std::fabs(unit(random)))};
  std::array<double, 3> extent = size;
  if (kind == 1)
    extent[2] = 0; // flat
  if (kind == 2)
    extent[1] = extent[2] = size[0] * 1e-3; // nearly collinear
  const double a = angle(random), b = angle(random), g = angle(random);
  // Rotates about z by a, then y by b, then x by g. A flat or thin cloud thus ends up tilted
  // against the axes.
  const auto turn = [&](const std::array<double, 3>& p) {
    const std::array<double, 3> q = {p[0] * std::cos(a) - p[1] * std::sin(a), p[0] * std::sin(a) + p[1] * std::cos(a),
                                     p[2]};
    const std::array<double, 3> r = {q[0] * std::cos(b) + q[2] * std::sin(b), q[1],
                                     -q[0] * std::sin(b) + q[2] * std::cos(b)};
    return std::array<double, 3>{r[0], r[1] * std::cos(g) - r[2] * std::sin(g),
                                 r[1] * std::sin(g) + r[2] * std::cos(g)};
  };
  const std::array<double, 3> offset = {scale * unit(random), scale * unit(random), scale * unit(random)};
  std::vector<std::array<double, 3>> centers;
  for (int i = 0; i < 4; ++i)
    centers.push_back({unit(random) * size[0], unit(random) * size[1], unit(random) * size[2]});
  std::vector<std::array<double, 3>> points;
  for (size_t i = 0; i < count; ++i) {
    std::array<double, 3> p = {unit(random) * extent[0], unit(random) * extent[1], unit(random) * extent[2]};
    // Points go round the centers in turn: with 6 points, clusters 0 and 1 get two each, 2 and 3
    // one. Fewer than four points leave clusters empty. Each cluster spans 2% of the box.
    if (kind == 3) { // clusters
      const std::array<double, 3>& c = centers[i % centers.size()];
      p = {c[0] + p[0] * 0.02, c[1] + p[1] * 0.02, c[2] + p[2] * 0.02};
    }
    const std::array<double, 3> t = turn(p);
    // The offset follows the turn, which pivots on the origin.
    points.push_back({t[0] + offset[0], t[1] + offset[1], t[2] + offset[2]});
  }
  return points;
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_I3S_ORIENTEDBOXCLOUDS_H
