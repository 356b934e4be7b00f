//===- tests/util/skeleton/OffsetCorpus.h - Random faces to offset --------===//
#ifndef TESTS_UTIL_SKELETON_OFFSETCORPUS_H
#define TESTS_UTIL_SKELETON_OFFSETCORPUS_H

#include "util/Mesh.h"
#include "util/skeleton/SimpleRing.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace skeleton_corpus {

/// One face to offset: an outline (counter-clockwise), hole rings
/// (clockwise) and a distance.
struct OffsetCase {
  std::string mName;
  cgal::Ring mOuter;
  std::vector<cgal::Ring> mHoles;
  double mDistance = 0.0;
};

using Loop = std::vector<util::Vector3<double>>;

/// Face 0 the outline, then one face per hole, each corner its own vertex,
/// with the hole list.
inline util::Mesh meshOfLoops(const std::string& name, const Loop& outer, const std::vector<Loop>& holeLoops) {
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> faces;
  auto add = [&](const Loop& loop) {
    util::IndexList corners;
    for (const auto& p : loop) {
      corners.push_back(static_cast<uint32_t>(coords.size()));
      coords.push_back(p);
    }
    faces.emplace_back(corners);
  };
  add(outer);
  util::IndexList holes;
  for (const Loop& hole : holeLoops) {
    if (holes.empty())
      holes.push_back(0);
    holes.push_back(static_cast<uint32_t>(faces.size()));
    add(hole);
  }
  if (!holes.empty())
    holes.push_back(util::kNoIndex);
  return util::Mesh(name, coords, faces, holes);
}

/// The face as a mesh at height \p z: face 0 the outline, then one face per
/// hole.
inline util::Mesh toMesh(const OffsetCase& c, double z = 0.0) {
  auto lift = [z](const cgal::Ring& ring) {
    Loop loop;
    for (const auto& p : ring)
      loop.emplace_back(p.x, p.y, z);
    return loop;
  };
  std::vector<Loop> holes;
  for (const cgal::Ring& hole : c.mHoles)
    holes.push_back(lift(hole));
  return meshOfLoops(c.mName, lift(c.mOuter), holes);
}

/// Uniform doubles from the generator's raw output, the same on every
/// standard library.
class CorpusRandom {
public:
  explicit CorpusRandom(uint32_t seed) : mEngine(seed) {}
  double uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(mEngine() >> 11) * (1.0 / 9007199254740992.0));
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(uniform(0.0, n)) % n; }

private:
  std::mt19937_64 mEngine;
};

/// A star around the origin: \p n corners at increasing angles, radii
/// between \p inner and \p outer times the radius.
inline cgal::Ring star(CorpusRandom& random, size_t n, double radius, double inner, double outer) {
  std::vector<double> angles;
  for (size_t i = 0; i < n; ++i)
    angles.push_back((static_cast<double>(i) + random.uniform(0.1, 0.9)) * 2.0 * 3.141592653589793 /
                     static_cast<double>(n));
  cgal::Ring ring;
  for (const double a : angles) {
    const double r = radius * random.uniform(inner, outer);
    ring.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return ring;
}

inline cgal::Ring moved(cgal::Ring ring, double dx, double dy, double scale = 1.0) {
  for (auto& p : ring)
    p = {p.x * scale + dx, p.y * scale + dy};
  return ring;
}

inline cgal::Ring reversed(cgal::Ring ring) {
  return cgal::Ring(ring.rbegin(), ring.rend());
}

/// \p count cases of convex, L, U, T, orthogonal and star outlines with 0 to
/// 3 holes (convex and star outlines only), up to 1e4 from the origin, with
/// distances of both signs from 1e-3 to past the inradius.
inline std::vector<OffsetCase> makeCorpus(size_t count, uint32_t seed) {
  CorpusRandom random(seed);
  std::vector<OffsetCase> corpus;
  const std::vector<cgal::Ring> orthogonal = {
      {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}},                                 // L
      {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},                 // U
      {{1, 0}, {2, 0}, {2, 2}, {3, 2}, {3, 3}, {0, 3}, {0, 2}, {1, 2}},                 // T
      {{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 3}, {1, 3}, {1, 5}, {0, 5}}, // stairs
  };
  for (size_t i = 0; i < count; ++i) {
    OffsetCase c;
    const double radius = random.uniform(1.0, 100.0);
    const double reach = 1e4 - 2.0 * radius;
    const double cx = random.uniform(-reach, reach) / std::sqrt(2.0);
    const double cy = random.uniform(-reach, reach) / std::sqrt(2.0);
    const uint32_t kind = random.below(3);
    double inradius = radius;
    if (kind == 0) {
      c.mName = "convex" + std::to_string(i);
      c.mOuter = star(random, 3 + random.below(12), radius, 1.0, 1.0);
      inradius = radius * std::cos(3.141592653589793 / 3.0);
    } else if (kind == 1) {
      c.mName = "orthogonal" + std::to_string(i);
      const cgal::Ring& shape = orthogonal[random.below(static_cast<uint32_t>(orthogonal.size()))];
      c.mOuter = moved(shape, 0, 0, radius / 5.0);
      inradius = radius / 10.0;
    } else {
      c.mName = "star" + std::to_string(i);
      c.mOuter = star(random, 8 + random.below(40), radius, 0.4, 1.0);
      inradius = radius * 0.4;
    }
    if (kind == 2 || (kind == 0 && c.mOuter.size() >= 6)) {
      // Small holes on a line through the centre, clear of each other and of
      // the outline (whose sides keep 0.37 of the radius from the centre for
      // stars of 8 corners or more, more for convex rings of 6 or more).
      const uint32_t holes = random.below(4);
      for (uint32_t h = 0; h < holes; ++h) {
        const double x = (static_cast<double>(h) - 1.0) * 0.22 * radius;
        c.mHoles.push_back(reversed(moved(star(random, 3 + random.below(5), 0.08 * radius, 0.5, 1.0), x, 0.0)));
      }
    }
    c.mOuter = moved(c.mOuter, cx, cy);
    for (auto& hole : c.mHoles)
      hole = moved(hole, cx, cy);
    const double magnitude = std::exp(random.uniform(std::log(1e-3), std::log(1.5 * inradius)));
    c.mDistance = random.below(2) == 0 ? -magnitude : magnitude;
    corpus.push_back(std::move(c));
  }
  return corpus;
}

} // namespace skeleton_corpus

#endif // TESTS_UTIL_SKELETON_OFFSETCORPUS_H
