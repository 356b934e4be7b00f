//===- util/skeleton/StraightCorner.cpp -----------------------------------===//
#include "util/skeleton/StraightCorner.h"
#include "util/skeleton/SkeletonConstants.h"

#include "util/GeometryUtils.h"

namespace cgal {

// Measures how far a face's boundary turns at one corner, as the angle between the normalized edge
// into the corner and the normalized edge out of it. A straight run gives 0 degrees and a square
// corner 90.
bool isStraightCorner(const util::Mesh& mesh, uint32_t face, uint32_t corner, double thresholdDegrees) {
  const util::IndexList& corners = mesh.mFaces[face].mVertexIndices;
  const size_t n = corners.size();
  const std::vector<util::Vector3<double>>& coords = mesh.mVertexCoords;
  // Adding n first keeps the unsigned index from wrapping: corner 0 of 4 gives (0 + 3) % 4 = 3.
  const util::Vector3<double>& previous = coords[corners[(corner + n - 1) % n]];
  const util::Vector3<double>& here = coords[corners[corner]];
  const util::Vector3<double>& next = coords[corners[(corner + 1) % n]];
  util::Vector3<double> incoming = here - previous;
  util::Vector3<double> outgoing = next - here;
  incoming.normalize();
  outgoing.normalize();
  return thresholdDegrees > util::angleBetweenUnitVectors(incoming, outgoing) * kDegreesPerRadian;
}

} // namespace cgal
