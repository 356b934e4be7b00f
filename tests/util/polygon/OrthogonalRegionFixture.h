//===- tests/util/polygon/OrthogonalRegionFixture.h - Orthogonal regions ---===//
#ifndef VRD_TESTS_UTIL_POLYGON_ORTHOGONALREGIONFIXTURE_H
#define VRD_TESTS_UTIL_POLYGON_ORTHOGONALREGIONFIXTURE_H

#include "InnerRectangleOracle.h"

#include "util/polygon/Polygon2d.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vrdtest {

struct Notch {
  int x0, y0, x1, y1;
  bool overlaps(int a0, int b0, int a1, int b1) const { return a0 < x1 && x0 < a1 && b0 < y1 && y0 < b1; }
};

// A counter-clockwise rectangle on an integer grid with up to two notches
// cut into its sides or corners (at most 8 vertices) and at most one
// clockwise rectangular hole clear of them: at most 12 vertices in all.
struct OrthogonalRegion {
  std::vector<std::vector<util::Vector2<double>>> rings;

  static OrthogonalRegion random(std::mt19937& random) {
    auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int w = pick(5, 14), h = pick(5, 14);
    // Walk the four sides counter-clockwise; a notch on a side dents it
    // inwards between two integer positions, a corner notch cuts the corner.
    std::vector<Notch> notches;
    std::vector<util::Vector2<double>> outer;
    const int kind = pick(0, 3); // 0 plain, 1 corner notch, 2 side notch, 3 both
    const bool cornerNotch = kind == 1 || kind == 3;
    const bool sideNotch = kind == 2 || kind == 3;
    const int ca = pick(1, w - 3), cb = pick(1, h - 3); // bottom-left corner notch
    int s0, s1, sd; // top side notch, kept apart from the corner notch so that the ring stays simple
    do {
      s0 = pick(1, w - 3), s1 = pick(s0 + 1, w - 1), sd = pick(1, h - 3);
    } while (kind == 3 && s0 <= ca && h - sd <= cb);
    if (cornerNotch) {
      outer.push_back({double(ca), 0});
      notches.push_back({0, 0, ca, cb});
    } else {
      outer.push_back({0, 0});
    }
    outer.push_back({double(w), 0});
    outer.push_back({double(w), double(h)});
    if (sideNotch) {
      outer.push_back({double(s1), double(h)});
      outer.push_back({double(s1), double(h - sd)});
      outer.push_back({double(s0), double(h - sd)});
      outer.push_back({double(s0), double(h)});
      notches.push_back({s0, h - sd, s1, h});
    }
    outer.push_back({0, double(h)});
    if (cornerNotch) {
      outer.push_back({0, double(cb)});
      outer.push_back({double(ca), double(cb)});
    }
    OrthogonalRegion region;
    region.rings.push_back(outer);
    if (pick(0, 2) == 0)
      return region;
    for (int attempt = 0; attempt < 20; ++attempt) {
      const int x0 = pick(1, w - 2), x1 = pick(x0 + 1, w - 1);
      const int y0 = pick(1, h - 2), y1 = pick(y0 + 1, h - 1);
      if (std::any_of(notches.begin(), notches.end(),
                      [&](const Notch& n) { return n.overlaps(x0 - 1, y0 - 1, x1 + 1, y1 + 1); }))
        continue;
      region.rings.push_back(
          {{double(x0), double(y0)}, {double(x0), double(y1)}, {double(x1), double(y1)}, {double(x1), double(y0)}});
      break;
    }
    return region;
  }

  std::string ringsText() const {
    std::string text;
    for (size_t r = 0; r < rings.size(); ++r)
      text += (r == 0 ? "" : " |") + ringWords(rings[r]);
    return text;
  }

  util::Polygon2DUtils::Polygon2dWithHoles toRegion() const {
    util::Polygon2DUtils::Polygon2dWithHoles region;
    region.mOuter = std::make_shared<util::Polygon2d>(rings[0]);
    for (size_t r = 1; r < rings.size(); ++r)
      region.mHoles.push_back(std::make_shared<util::Polygon2d>(rings[r]));
    return region;
  }
};

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_POLYGON_ORTHOGONALREGIONFIXTURE_H
