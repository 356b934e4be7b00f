//===- tests/util/polygon/InnerRectangleOracle.h - Brute-force rectangles -===//
//
// Input lines for the python brute force in oracles/inner_rectangle.py.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_UTIL_POLYGON_INNERRECTANGLEORACLE_H
#define VRD_TESTS_UTIL_POLYGON_INNERRECTANGLEORACLE_H

#include "util/Vector.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vrdtest {

inline std::string innerRectangleOracle() {
  std::ifstream in(std::string(VRD_TEST_SOURCE_DIR) + "/util/polygon/oracles/inner_rectangle.py", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// " x y x y ..." at full precision.
inline std::string ringWords(const std::vector<util::Vector2<double>>& ring) {
  std::ostringstream s;
  s.precision(17);
  for (const util::Vector2<double>& p : ring)
    s << ' ' << p.x << ' ' << p.y;
  return s.str();
}

/// The line asking whether the region grown by \p grow covers the box with
/// the corners \p low and \p high; \p rings ends with the region's rings.
inline std::string coversLine(const util::Vector2<double>& low, const util::Vector2<double>& high, const char* grow,
                              const std::string& rings) {
  std::ostringstream s;
  s.precision(17);
  s << "covers:" << low.x << ',' << low.y << ',' << high.x << ',' << high.y << ',' << grow << rings << "\n";
  return s.str();
}

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_POLYGON_INNERRECTANGLEORACLE_H
