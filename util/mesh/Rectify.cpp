//===- util/mesh/Rectify.cpp - Straightening nearly axis-parallel edges ---===//
#include "util/Rectify.h"

#include "util/GeometryUtils.h"
#include "util/MeshEdges.h"
#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace util {

namespace {

// Edge classes: parallel to the first 2D axis, to the second, left alone.
constexpr uint8_t kAlongFirst = 0;
// Edges of this class have a nearly constant first coordinate, which is the one that gets
// straightened.
constexpr uint8_t kAlongSecond = 1;
constexpr uint8_t kLeftAlone = 2;
// A group squeezed between neighbours closer than this takes the middle.
constexpr double kPinnedGroupWidth = 0.0016;
// This is 45 degrees. Beyond it an edge could count as parallel to both axes.
constexpr double kMaxToleranceRadians = 0.7853981633974483;

// lengths, classes and groups are indexed by edge, points and vertexEdges by vertex, and
// groupValues by the numbers stored in groups. An edge outside any group has kNoIndex there.
struct RectifyData {
  std::vector<Vector2<double>> points;
  std::vector<double> lengths;
  std::vector<uint8_t> classes;
  std::vector<uint32_t> groups;
  std::vector<std::vector<uint32_t>> vertexEdges;
  std::vector<double> groupValues;
};

// v must be an end of the edge; for any other vertex the answer is simply mV0.
uint32_t otherEnd(const MeshEdge& edge, uint32_t v) {
  return edge.mV0 == v ? edge.mV1 : edge.mV0;
}

// The coordinate an edge of class c runs along, and the one it keeps fixed.
size_t alongAxis(uint8_t c) {
  return c == kAlongFirst ? 0 : 1;
}
size_t fixedAxis(uint8_t c) {
  return c == kAlongFirst ? 1 : 0;
}

void classifyRectifyEdges(const MeshEdgeMap& edges, double s, RectifyData& data) {
  const size_t n = edges.mEdges.size();
  data.lengths.assign(n, 0.0);
  data.classes.assign(n, kLeftAlone);
  for (size_t e = 0; e < n; ++e) {
    const MeshEdge& edge = edges.mEdges[e];
    const Vector2<double> D = data.points[edge.mV1] - data.points[edge.mV0];
    const double L = std::sqrt(D.x * D.x + D.y * D.y);
    data.lengths[e] = L;
    // Very short edges have no dependable direction; they keep their length but stay kLeftAlone.
    if (L <= kDegenerateLength || L < kCoincidentDistance)
      continue;
    // |D.x| / L is the sine of the angle to the second axis, so it compares directly with s. At 5
    // degrees s is about 0.087, and D = (0.05, 1) becomes kAlongSecond. A diagonal at the 45
    // degree cap may pass both tests; the first one then decides.
    if (std::fabs(D.x) / L <= s)
      data.classes[e] = kAlongSecond;
    else if (std::fabs(D.y) / L <= s)
      data.classes[e] = kAlongFirst;
  }
}

Vector2<double> unitFrom(const std::vector<Vector2<double>>& points, uint32_t from, uint32_t to) {
  Vector2<double> d = points[to] - points[from];
  const double L = std::sqrt(d.x * d.x + d.y * d.y);
  // The fallback direction avoids dividing by a vanishing length when the two points nearly
  // coincide.
  return L > kDegenerateLength ? Vector2<double>(d.x / L, d.y / L) : Vector2<double>(0.0, 1.0);
}

// True when another edge of class c at \p at, leaving it toward \p towardLower
// (smaller k) or not, is straighter than the edge with direction \p u.
bool straighterNeighbour(const MeshEdgeMap& edges, const RectifyData& data, const std::vector<uint8_t>& copied,
                         uint32_t self, uint32_t at, uint8_t c, bool towardLower, const Vector2<double>& u) {
  const size_t k = alongAxis(c), j = fixedAxis(c);
  for (uint32_t other : data.vertexEdges[at]) {
    if (other == self || copied[other] != c)
      continue;
    const uint32_t far = otherEnd(edges.mEdges[other], at);
    // An edge with equal coordinates along k is neither lower nor higher and so never competes.
    const bool lower = data.points[far][k] < data.points[at][k];
    const bool higher = data.points[far][k] > data.points[at][k];
    if (towardLower ? !lower : !higher)
      continue;
    // The component across the axis measures the deviation. The comparison is strict, so two
    // equally straight edges both keep their class.
    if (std::fabs(u[j]) > std::fabs(unitFrom(data.points, at, far)[j]))
      return true;
  }
  return false;
}

// Of two edges leaving one vertex the same way along an axis, only the
// straighter keeps its class; judged against the classes before filtering.
void filterRectifyEdges(const MeshEdgeMap& edges, RectifyData& data) {
  // Edges demoted during this pass still compete through the copy, which makes the result
  // independent of edge order.
  const std::vector<uint8_t> copied(data.classes);
  for (uint32_t e = 0; e < copied.size(); ++e) {
    const uint8_t c = copied[e];
    if (c == kLeftAlone)
      continue;
    const size_t k = alongAxis(c);
    const MeshEdge& edge = edges.mEdges[e];
    // H is the end with the larger coordinate along the axis and S the other. The edge leaves H
    // downwards and S upwards, so each end is checked against rivals on its own side.
    const bool firstHigh = data.points[edge.mV0][k] >= data.points[edge.mV1][k];
    const uint32_t H = firstHigh ? edge.mV0 : edge.mV1;
    const uint32_t S = firstHigh ? edge.mV1 : edge.mV0;
    const Vector2<double> u = unitFrom(data.points, H, S);
    if (straighterNeighbour(edges, data, copied, e, H, c, true, u) ||
        straighterNeighbour(edges, data, copied, e, S, c, false, Vector2<double>(-u.x, -u.y)))
      data.classes[e] = kLeftAlone;
  }
}

// Flood-fills edges of one class that connect through shared vertices into groups, and gives each
// group one value for its fixed coordinate: the length-weighted mean, kept between bounds set by
// adjoining edges of other classes. Classes must be final by now, since rectifyMesh looks the
// values up through them.
void solveRectifyGroups(const MeshEdgeMap& edges, RectifyData& data) {
  const size_t n = edges.mEdges.size();
  data.groups.assign(n, kNoIndex);
  data.groupValues.clear();
  std::vector<uint8_t> visited(n, 0);
  // The group for which an edge of another class last set a bound.
  std::vector<uint32_t> boundTakenBy(n, kNoIndex);
  std::vector<uint32_t> stack;
  for (uint32_t start = 0; start < n; ++start) {
    const uint8_t c = data.classes[start];
    if (visited[start] || c == kLeftAlone)
      continue;
    // The group number is the slot that the push_back at the end of this pass fills, so each pass
    // must push exactly one value.
    const uint32_t group = static_cast<uint32_t>(data.groupValues.size());
    const size_t fixed = fixedAxis(c);
    double sum = 0.0, total = 0.0;
    double lower = std::numeric_limits<double>::lowest(), upper = std::numeric_limits<double>::max();
    visited[start] = 1;
    stack.assign(1, start);
    while (!stack.empty()) {
      const uint32_t e = stack.back();
      stack.pop_back();
      data.groups[e] = group;
      const MeshEdge& edge = edges.mEdges[e];
      // Adds the edge's midpoint times its length. A length 2 edge from 1.0 to 1.2 and a length 1
      // edge at 1.2 give (2.2 + 1.2) / 3, about 1.133.
      sum += (data.points[edge.mV0][fixed] + data.points[edge.mV1][fixed]) * (data.lengths[e] * 0.5);
      total += data.lengths[e];
      for (const uint32_t F : {edge.mV0, edge.mV1})
        for (uint32_t other : data.vertexEdges[F]) {
          if (data.classes[other] == c) {
            if (!visited[other]) {
              // Marking on push rather than on pop keeps an edge reachable from both ends from
              // being stacked and summed twice.
              visited[other] = 1;
              stack.push_back(other);
            }
            continue;
          }
          if (boundTakenBy[other] == group)
            continue;
          // An edge touching the group with both ends bounds it only from the end reached first.
          boundTakenBy[other] = group;
          const double f = data.points[F][fixed];
          const double m = data.points[otherEnd(edges.mEdges[other], F)][fixed];
          // The group may move at most to the middle of an adjoining edge, so that edge cannot be
          // turned around. With f = 1 and m = 0 the lower bound becomes 0.5.
          const double P = (f + m) * 0.5;
          if (m < f && P > lower)
            lower = P;
          else if (m > f && P < upper)
            upper = P;
        }
    }
    double value;
    if (upper <= lower + kPinnedGroupWidth) {
      // This also covers bounds that have crossed, where no value could satisfy both.
      value = (lower + upper) * 0.5;
    } else {
      value = std::min(sum / total, upper - kCoincidentDistance);
      value = std::max(value, lower + kCoincidentDistance);
    }
    data.groupValues.push_back(value);
  }
}

// 3D axes of the two kept 2D coordinates when \p dropped is left out.
void keptAxes(size_t dropped, size_t& first, size_t& second) {
  // The kept axes follow the dropped one cyclically (x: y, z; y: z, x; z: x, y).
  first = dropped == 2 ? 0 : (dropped == 1 ? 2 : 1);
  second = dropped == 2 ? 1 : (dropped == 1 ? 0 : 2);
}

} // namespace

// Projects the coordinates to 2D, classifies, filters and groups the edges there, then writes the
// straightened positions back in place. The steps build on each other through RectifyData and must
// run in this order.
void rectifyMesh(std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces, const MeshEdgeMap& edges,
                 double toleranceDegrees) {
  const double tolerance = toleranceDegrees * kDegreesToRadians;
  // Written as a negation so that a NaN tolerance also leaves the mesh untouched.
  if (!(tolerance > 0.0))
    return;
  const double s = std::sin(std::min(tolerance, kMaxToleranceRadians));

  Vector3<double> N;
  if (faces.size() == 1) {
    N = faces[0].mNormal;
  } else {
    for (const MeshFace& face : faces)
      N += face.mNormal;
    N.normalize();
  }
  const double ax = std::fabs(N.x), ay = std::fabs(N.y), az = std::fabs(N.z);
  // Dropping the axis with the largest normal component keeps the divisor Nc as large as possible
  // when the points are put back.
  const size_t dropped = (az > ax && az > ay) ? 2 : (ay > ax ? 1 : 0);
  size_t first, second;
  keptAxes(dropped, first, second);

  RectifyData data;
  data.points.reserve(coords.size());
  for (const Vector3<double>& p : coords)
    data.points.emplace_back(p[first], p[second]);

  classifyRectifyEdges(edges, s, data);
  // The filter reads this adjacency, so it has to be filled before filterRectifyEdges.
  data.vertexEdges.assign(coords.size(), {});
  for (uint32_t e = 0; e < edges.mEdges.size(); ++e) {
    data.vertexEdges[edges.mEdges[e].mV0].push_back(e);
    data.vertexEdges[edges.mEdges[e].mV1].push_back(e);
  }
  filterRectifyEdges(edges, data);
  solveRectifyGroups(edges, data);

  // Starting from the old points leaves a coordinate alone when no classed edge fixes it. A corner
  // between edges of both classes gets both coordinates set; edges of the same class at one vertex
  // share a group, so their order does not matter.
  std::vector<Vector2<double>> moved(data.points);
  for (size_t v = 0; v < coords.size(); ++v)
    for (uint32_t e : data.vertexEdges[v]) {
      const uint8_t c = data.classes[e];
      if (c != kLeftAlone)
        moved[v][fixedAxis(c)] = data.groupValues[data.groups[e]];
    }

  // Back into the plane through the old position with normal N.
  const double Na = N[first], Nb = N[second], Nc = N[dropped];
  for (size_t v = 0; v < coords.size(); ++v) {
    Vector3<double>& p = coords[v];
    const double a = p[first], b = p[second];
    const double a1 = moved[v].x, b1 = moved[v].y;
    // Solves the plane equation for the dropped coordinate; the length of N cancels out. With N =
    // (0, 0.6, 0.8), moving y from 2 to 2.4 at z = 5 gives z = (-0.24 + 4) / 0.8 = 4.7.
    p[dropped] = (Na * (a - a1) + Nb * (b - b1) + Nc * p[dropped]) / Nc;
    p[first] = a1;
    p[second] = b1;
  }
}

} // namespace util
