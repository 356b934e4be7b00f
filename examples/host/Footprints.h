//===- examples/host/Footprints.h - Footprints from WKT polygons ----------===//
#ifndef VRD_EXAMPLE_FOOTPRINTS_H
#define VRD_EXAMPLE_FOOTPRINTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace example {

/// One footprint in the arrays that vrd::InitialShapeBuilder::setGeometry
/// takes: a face per ring, and, when there are holes, the group "outer face,
/// hole faces…, 0xFFFFFFFF".
struct Footprint {
  std::vector<double> vertices; ///< x, y, z per vertex
  std::vector<uint32_t> indices;
  std::vector<uint32_t> faceCounts;
  std::vector<uint32_t> holes;
};

/// Reads "POLYGON ((x y, …), (x y, …) …)": the first ring is the outline, the
/// others its holes. A plan point (x, y) becomes (x, 0, −y); a ring's closing
/// point (equal to its first) is dropped. Throws std::invalid_argument with
/// the reason for anything else, or for a ring of fewer than three points.
Footprint parsePolygonWKT(const std::string& text);

/// The built-in footprint: a 40 × 30 rectangle with a 20 × 10 courtyard.
const char* defaultFootprintWKT();

} // namespace example

#endif // VRD_EXAMPLE_FOOTPRINTS_H
