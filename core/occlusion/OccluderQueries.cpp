//===- core/occlusion/OccluderQueries.cpp - Tests of one shape record -----===//
#include "core/occlusion/OccluderQueries.h"

#include <algorithm>
#include <cmath>

namespace occluder_queries {

// Answers the geometric and label questions about a single registered shape, with small helpers
// for boxes and placement. The three mesh tests go through anyPlacedMesh, which moves each usable
// mesh into place, offsets it outwards or inwards by the tolerance and stops at the first hit.
// What differs between them is the sign of that offset and the test run on the placed vertices. No
// state is kept between calls.
bool hasExtent(const util::BoundingBox& box) {
  // The negated comparison also fails for a NaN bound; a flat box, whose two bounds are equal on
  // an axis, passes.
  for (size_t a = 0; a < 3; ++a)
    if (!(box[a] <= box[a + 3]) || !std::isfinite(box[a]) || !std::isfinite(box[a + 3]))
      return false;
  return true;
}

util::BoundingBox emptyBox() {
  return {kNoDistance, kNoDistance, kNoDistance, -kNoDistance, -kNoDistance, -kNoDistance};
}

util::Vector3<double> boxCentre(const util::BoundingBox& box) {
  return {(box[0] + box[3]) * 0.5, (box[1] + box[4]) * 0.5, (box[2] + box[5]) * 0.5};
}

// For emptyBox each difference overflows to minus infinity, so a size should be taken from the
// result only once hasExtent has accepted the box.
double largestExtent(const util::BoundingBox& box) {
  return std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
}

// A null query label counts as empty. A null record label matches only such a query or another
// null, and the pointer comparison spares the text comparison when both share one string.
bool labelMatches(const Occluder::Label& recordLabel, const Occluder::Label& queryLabel) {
  if (!queryLabel || queryLabel->empty() || recordLabel == queryLabel)
    return true;
  return recordLabel && *recordLabel == *queryLabel;
}

util::BoundingBox queryBox(const util::TriangleMesh& query, const util::Vector3<double>& shift, double grow) {
  util::BoundingBox box = *query.getBoundingBox();
  // With bounds 0 and 2 on an axis, a shift of 10 and a growth of 0.5, the result runs from 9.5 to
  // 12.5.
  for (size_t a = 0; a < 3; ++a) {
    box[a] = box[a] + shift[a] - grow;
    box[a + 3] = box[a + 3] + shift[a] + grow;
  }
  return box;
}

util::Matrix<double> translatedBy(const util::Vector3<double>& shift, const util::Matrix<double>& transform) {
  util::Matrix<double> translation;
  translation[12] = shift.x;
  translation[13] = shift.y;
  translation[14] = shift.z;
  util::Matrix<double> out;
  return util::multiplyMatrix4(out, translation, transform);
}

namespace {

// Meshes without directions are skipped by anyPlacedMesh, so a shape made only of open meshes
// answers false to all three mesh tests.
bool hasDirections(const util::TriangleMeshWithOffsets& pair) {
  return pair.first && pair.second && !pair.second->empty();
}

// Runs \p test on every closed mesh of the shape, placed by \p placement and
// offset by \p distance, until one answers true.
template <typename Test>
bool anyPlacedMesh(const MeshPairs& meshes, const util::Matrix<double>& placement, double distance, Test test) {
  if (meshes.empty())
    return false;
  const util::Matrix<double> rotation = util::Matrix<double>::normalizedRotation(placement);
  // One buffer serves all meshes in turn, so a test must not keep a reference to the placed
  // vertices after it returns.
  std::vector<util::Vector3<double>> placed;
  for (const util::TriangleMeshWithOffsets& pair : meshes) {
    if (!hasDirections(pair))
      continue;
    util::transformAndOffsetVertices(placed, pair, placement, rotation, distance);
    if (test(placed, *pair.first->mIndices))
      return true;
  }
  return false;
}

} // namespace

bool shapeHolds(const util::TriangleMesh& query, const MeshPairs& meshes, const util::Matrix<double>& placement,
                double tolerance) {
  const std::vector<util::Vector3<double>>& vertices = *query.mPositions;
  // Without this, all_of over no vertices would answer true and front() would have nothing to
  // read.
  if (vertices.empty())
    return false;
  return anyPlacedMesh(meshes, placement, tolerance, [&](const auto& placed, const util::IndexList& indices) {
    const auto inside = [&](const util::Vector3<double>& p) { return util::isPointInsideMesh(p, placed, indices); };
    if (query.mIndices->empty())
      return std::all_of(vertices.begin(), vertices.end(), inside);
    // Once no faces cross, the first vertex stands for the whole query, which spares testing the
    // others.
    return !query.intersects(placed, indices) && inside(vertices.front());
  });
}

bool shapeOverlaps(const util::TriangleMesh& query, bool queryClosed, const MeshPairs& meshes,
                   const util::Matrix<double>& placement, double tolerance) {
  const std::vector<util::Vector3<double>>& vertices = *query.mPositions;
  if (vertices.empty())
    return false;
  // Shrinking the shape keeps mere contact from counting: a query flush against a face is left
  // with a gap of about the tolerance.
  return anyPlacedMesh(meshes, placement, -tolerance, [&](const auto& placed, const util::IndexList& indices) {
    const auto inside = [&](const util::Vector3<double>& p) { return util::isPointInsideMesh(p, placed, indices); };
    if (query.mIndices->empty()) {
      if (std::any_of(vertices.begin(), vertices.end(), inside))
        return true;
    } else if (query.intersects(placed, indices) || inside(vertices.front())) {
      return true;
    }
    // What remains is a shape lying wholly within the query, where no faces cross and no query
    // vertex is inside. Only a closed query has an interior to hold it.
    return queryClosed && !placed.empty() && util::isPointInsideMesh(placed.front(), query);
  });
}

bool queryCanTouch(const util::TriangleMesh& query) {
  const util::IndexList& indices = *query.mIndices;
  // The size is tested first so that the three index reads stay in range.
  return indices.size() >= 3 && indices[0] != indices[1] && indices[1] != indices[2] && indices[0] != indices[2];
}

bool shapeTouches(const util::TriangleMesh& query, const MeshPairs& meshes, const util::Matrix<double>& placement,
                  double tolerance) {
  return anyPlacedMesh(meshes, placement, -tolerance, [&](const auto& placed, const util::IndexList& indices) {
    return query.touches(placed, indices, tolerance);
  });
}

double boxDistance(const util::OBB<double>& askingBox, const util::Matrix<double>& boxTransform) {
  const util::OBB<double> other(boxTransform);
  return askingBox.distance(other);
}

} // namespace occluder_queries
