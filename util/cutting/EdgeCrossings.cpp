//===- util/cutting/EdgeCrossings.cpp - Where a face boundary crosses a cut ===//
#include "util/cutting/EdgeCrossings.h"

#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <array>
#include <utility>

namespace util {

namespace {

Vector3<double> crossingPoint(const std::vector<Vector3<double>>& coords, const MeshFace& face, uint32_t edge,
                              double t) {
  const uint32_t n = face.getCornerCount();
  const uint32_t a = face.mVertexIndices[edge], b = face.mVertexIndices[(edge + 1) % n];
  if (t >= 1.0)
    return coords[b];
  if (t == 0.0)
    return coords[a];
  return pointOnEdge(coords, a, b, t);
}

double distanceAt(const IndexList& corners, const std::vector<double>& distances, uint32_t corner) {
  return distances[corners[corner]];
}

} // namespace

void MeshFace::computeEdgeCrossings(const IndexList& corners, const std::vector<double>& distances,
                                    CrossingParameters& out) {
  const size_t n = corners.size();
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t a = corners[i], b = corners[(i + 1) % n];
    const double da = distances[a], db = distances[b];
    if ((da < 0.0 && db <= 0.0) || (da > 0.0 && db >= 0.0))
      out[i] = -1.0;
    else if (da == 0.0 && db == 0.0)
      out[i] = 0.0;
    else if (a < b)
      out[i] = da / (da - db);
    else
      out[i] = 1.0 - db / (db - da);
  }
}

void sortCrossingPoints(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                        const CrossingParameters& crossings, CutLineOrder& out) {
  out.clear();
  const uint32_t n = face.getCornerCount();
  std::array<double, 3> lo{kLargestFloat, kLargestFloat, kLargestFloat};
  std::array<double, 3> hi{-kLargestFloat, -kLargestFloat, -kLargestFloat};
  // (point coordinate on the chosen axis, edge) once the axis is known.
  boost::container::small_vector<std::pair<Vector3<double>, uint32_t>, 16> points;
  for (uint32_t i = 0; i < n && i < crossings.size(); ++i) {
    if (!(crossings[i] >= 0.0))
      continue;
    const Vector3<double> p = crossingPoint(coords, face, i, crossings[i]);
    const std::array<double, 3> c{p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], c[k]);
      hi[k] = std::max(hi[k], c[k]);
    }
    points.emplace_back(p, i);
  }
  if (points.empty())
    return;
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (hi[k] - lo[k] > hi[axis] - lo[axis])
      axis = k;
  boost::container::small_vector<std::pair<double, uint32_t>, 16> keyed;
  for (const auto& point : points) {
    const double c = axis == 0 ? point.first.x : axis == 1 ? point.first.y : point.first.z;
    keyed.emplace_back(c - lo[axis], point.second);
  }
  // Edges are visited in edge order, so sorting by (key, edge) keeps the
  // edges of one position in edge order.
  std::sort(keyed.begin(), keyed.end());
  for (const auto& entry : keyed) {
    if (out.empty() || out.back().mKey != entry.first) {
      out.emplace_back();
      out.back().mKey = entry.first;
    }
    out.back().mEdges.push_back(entry.second);
  }
}

void orderCrossingEdges(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                        const CrossingParameters& crossings, IndexList& out) {
  out.clear();
  CutLineOrder order;
  sortCrossingPoints(coords, face, crossings, order);
  const uint32_t n = face.getCornerCount();
  for (const CutLinePosition& position : order)
    for (const uint32_t edge : position.mEdges)
      out.push_back(crossings[edge] >= 1.0 ? (edge + 1) % n : edge);
}

void crossingPositionsAlongCut(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                               const CrossingParameters& crossings, IndexList& out) {
  const uint32_t n = face.getCornerCount();
  // Reused from face to face: the walk of every split face builds one.
  thread_local CutLineOrder order;
  sortCrossingPoints(coords, face, crossings, order);
  out.assign(n, kNoIndex);
  uint32_t position = 0;
  for (const CutLinePosition& entry : order)
    for (const uint32_t edge : entry.mEdges)
      out[edge] = position++;
  if (order.size() < 2)
    return;
  // The direction of increasing keys along the cut line.
  const uint32_t lowEdge = order.front().mEdges.front(), highEdge = order.back().mEdges.front();
  const Vector3<double> low = crossingPoint(coords, face, lowEdge, crossings[lowEdge]);
  const Vector3<double> along = crossingPoint(coords, face, highEdge, crossings[highEdge]) - low;
  const double length = along.length();
  if (!(length > 0.0))
    return;
  const Vector3<double> direction = along * (1.0 / length);
  for (const CutLinePosition& entry : order) {
    if (entry.mEdges.size() < 2)
      continue;
    for (const uint32_t arriving : entry.mEdges) {
      if (!(crossings[arriving] >= 1.0))
        continue;
      const uint32_t corner = (arriving + 1) % n;
      if (crossings[corner] != 0.0 || out[corner] == kNoIndex)
        continue;
      // Both arms lie on one side of the line. The piece that arrives ends
      // on the stretch next to the arm that makes the larger angle with the
      // direction of increasing keys, on the lower side.
      const Vector3<double>& at = coords[face.mVertexIndices[corner]];
      const Vector3<double> in = coords[face.mVertexIndices[arriving]] - at;
      const Vector3<double> outArm = coords[face.mVertexIndices[(corner + 1) % n]] - at;
      const double inAlong = in.dot(direction), outAlong = outArm.dot(direction);
      const double inOff = (in - direction * inAlong).length(), outOff = (outArm - direction * outAlong).length();
      const bool arrivingFirst = outAlong * inOff - outOff * inAlong > 0.0;
      const uint32_t lower = std::min(out[arriving], out[corner]), upper = std::max(out[arriving], out[corner]);
      out[arriving] = arrivingFirst ? lower : upper;
      out[corner] = arrivingFirst ? upper : lower;
    }
  }
}

bool validateCrossings(const std::vector<Vector3<double>>& coords, const MeshFace& face, const IndexList& corners,
                       const std::vector<double>& distances, CrossingParameters& crossings) {
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>(corners.size(), crossings.size()));
  if (n == 0 || face.getCornerCount() != n)
    return false;
  const auto next = [n](uint32_t i) { return (i + 1) % n; };
  const auto previous = [n](uint32_t i) { return (i + n - 1) % n; };

  // The edges that start at a corner on the cut, as they were before any
  // thinning: the walks along runs below go through thinned edges too.
  boost::container::small_vector<bool, 32> onCut(n);
  uint32_t onCutCount = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (crossings[i] == 0.0) {
      onCut[i] = true;
      ++onCutCount;
    }

  // 1. A run of more than two edges on the cut keeps only its end edges.
  if (n >= 3 && onCutCount < n) {
    uint32_t start = 0;
    while (onCut[start])
      ++start;
    for (uint32_t step = 0; step < n;) {
      const uint32_t i = (start + step) % n;
      if (!onCut[i]) {
        ++step;
        continue;
      }
      uint32_t length = 0;
      while (step + length < n && onCut[(start + step + length) % n])
        ++length;
      for (uint32_t k = 1; k + 1 < length; ++k)
        crossings[(i + k) % n] = -1.0;
      step += length;
    }
  }

  // 2. Crossings at one point cancel in pairs.
  thread_local CutLineOrder order;
  sortCrossingPoints(coords, face, crossings, order);
  bool cancelled = false;
  for (const CutLinePosition& position : order) {
    const size_t k = position.mEdges.size();
    if (k < 2)
      continue;
    for (size_t j = 0; j < k / 2 * 2; ++j)
      crossings[position.mEdges[j]] = -1.0;
    cancelled = true;
  }
  if (cancelled)
    sortCrossingPoints(coords, face, crossings, order);

  // 3. Two neighbouring crossings joined by a run on the cut, with the
  // boundary on opposite sides before and after the run, are one crossing.
  const auto reaches = [&](uint32_t from, uint32_t to) {
    uint32_t e = from;
    for (uint32_t step = 1; step < n; ++step) {
      e = next(e);
      if (!onCut[e])
        return false;
      if (e == to)
        return true;
    }
    return false;
  };
  bool parity = false;
  for (size_t p = 0; p + 1 < order.size();) {
    const uint32_t a = order[p].mEdges.front(), b = order[p + 1].mEdges.front();
    uint32_t first = 0, last = 0;
    bool joined = false;
    if (onCut[a] && reaches(a, b)) {
      first = a;
      last = b;
      joined = true;
    } else if (onCut[b] && reaches(b, a)) {
      first = b;
      last = a;
      joined = true;
    }
    bool counted = false;
    if (joined) {
      const double before = distanceAt(corners, distances, previous(first));
      const double after = distanceAt(corners, distances, next(last));
      if ((before < 0.0 && after > 0.0) || (before > 0.0 && after < 0.0)) {
        crossings[parity ? b : a] = -1.0;
        counted = true;
      }
    }
    parity = !parity;
    p += counted ? 2 : 1;
  }

  // 4. A corner where the boundary only touches the cut is crossed twice.
  for (uint32_t j = 0; j < n; ++j) {
    if (crossings[j] != 0.0)
      continue;
    const double before = distanceAt(corners, distances, previous(j));
    const double after = distanceAt(corners, distances, next(j));
    if ((before < 0.0 && after < 0.0) || (before > 0.0 && after > 0.0))
      crossings[previous(j)] = 1.0;
  }

  uint32_t count = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (crossings[i] >= 0.0)
      ++count;
  return count > 0 && count % 2 == 0;
}

} // namespace util
