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
  std::vector<double> uvs;         ///< u, v per vertex, for uv set 0
  std::vector<uint32_t> uvIndices; ///< one per entry of indices
};

/// Reads "POLYGON ((x y, …), (x y, …) …)": the first ring is the outline, the
/// others its holes. A plan point (x, y) becomes (x, 0, −y); a ring's closing
/// point (equal to its first) is dropped. Throws std::invalid_argument with
/// the reason for anything else, or for a ring of fewer than three points.
Footprint parsePolygonWKT(const std::string& text);

/// Gives \p footprint uv set 0 projected from above over its bounding box:
/// u runs from 0 to 1 along plan x, v along plan y, so a texture lies on the
/// footprint as on a map with north up. A box without extent in a direction
/// keeps 0 there.
void addPlanarUVs(Footprint& footprint);

/// The built-in footprint: a 40 × 30 rectangle with a 20 × 10 courtyard.
const char* defaultFootprintWKT();

} // namespace example

#endif // VRD_EXAMPLE_FOOTPRINTS_H
