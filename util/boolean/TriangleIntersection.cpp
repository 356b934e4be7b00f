//===- util/boolean/TriangleIntersection.cpp - Where the operands meet ----===//
#include "util/boolean/MeshBoolean.h"

#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/predicates/Orientation.h"

#include <algorithm>
#include <cmath>

namespace util {

namespace {

// Axis indices for the sweep: entries are sorted and scanned along mH, then mG and mF are tested
// for box overlap. With mTestF false the overlap test ignores mF, though the sort still uses it to
// break ties.
struct SweepAxes {
  int mH = 0;
  int mG = 1;
  int mF = 2;
  bool mTestF = true;
};

// In normal mode the longest joint extent becomes mH, and Z wins only when strictly longest:
// extents (4, 9, 9) give H = 1, G = 2, F = 0. In flat mode the thinnest axis is dropped from the
// overlap test and the longer of the other two sorts: (5, 8, 0) drops axis 2 and gives H = 1, G =
// 0.
SweepAxes chooseSweepAxes(const BoundingBox& a, const BoundingBox& b, bool flatMode) {
  double extent[3];
  // The box stores its minima at 0 to 2 and its maxima at 3 to 5; the extent spans both operands
  // together.
  for (int i = 0; i < 3; ++i)
    extent[i] = std::max(a[i + 3], b[i + 3]) - std::min(a[i], b[i]);
  const double X = extent[0], Y = extent[1], Z = extent[2];
  SweepAxes axes;
  if (!flatMode) {
    if (std::fabs(Z) > std::max(std::fabs(X), std::fabs(Y)))
      axes.mH = 2;
    else
      axes.mH = X < Y ? 1 : 0;
    axes.mG = (axes.mH + 1) % 3;
    axes.mF = (axes.mH + 2) % 3;
    return axes;
  }
  int dropped = 0;
  if (std::min(std::fabs(X), std::fabs(Y)) > std::fabs(Z))
    dropped = 2;
  else
    dropped = Y < X ? 1 : 0;
  const int first = (dropped + 1) % 3, second = (dropped + 2) % 3;
  // On a tie the axis following the dropped one sorts.
  axes.mH = std::fabs(extent[second]) > std::fabs(extent[first]) ? second : first;
  axes.mG = axes.mH == first ? second : first;
  axes.mF = dropped;
  axes.mTestF = false;
  return axes;
}

// The box is seeded from the first corner, so the face needs at least one. Any corner count works,
// which lets polygons be swept before they are triangulated.
MeshBoolean::SweepEntry sweepEntry(const BoolMesh& mesh, uint32_t face) {
  MeshBoolean::SweepEntry entry;
  entry.mFace = face;
  entry.mOperand = mesh.mOperand;
  const IndexList& corners = mesh.mFaces[face].mCorners;
  for (int i = 0; i < 3; ++i) {
    entry.mMin[i] = entry.mMax[i] = mesh.mVertices[corners[0]].mPosition[i];
    for (uint32_t v : corners) {
      entry.mMin[i] = std::min(entry.mMin[i], mesh.mVertices[v].mPosition[i]);
      entry.mMax[i] = std::max(entry.mMax[i], mesh.mVertices[v].mPosition[i]);
    }
  }
  return entry;
}

// Operand and face index settle equal boxes, so no two distinct entries compare equal and the
// order, hence the numbering of the points found later, does not depend on how std::sort treats
// ties. The leading key, the minimum on H, is what the sweep relies on.
void sortEntries(std::vector<MeshBoolean::SweepEntry>& entries, const SweepAxes& axes) {
  std::sort(entries.begin(), entries.end(), [&](const MeshBoolean::SweepEntry& x, const MeshBoolean::SweepEntry& y) {
    for (int axis : {axes.mH, axes.mG, axes.mF}) {
      if (x.mMin[axis] != y.mMin[axis])
        return x.mMin[axis] < y.mMin[axis];
      if (x.mMax[axis] != y.mMax[axis])
        return x.mMax[axis] < y.mMax[axis];
    }
    if (x.mOperand != y.mOperand)
      return x.mOperand < y.mOperand;
    return x.mFace < y.mFace;
  });
}

/// Calls \p visit (i, j) for every pair of positions i < j of entries of different operands whose boxes overlap on H, G
/// and (when tested) F, in the order of the plain sweep (i, then every later j whose minimum on H is at most i's
/// maximum); entries of i's own operand are skipped through a list of each operand's positions.
template <typename Visit>
void sweep(const std::vector<MeshBoolean::SweepEntry>& entries, const SweepAxes& axes, Visit&& visit) {
  // Positions are collected in entry order, so each operand's minima ascend as well. That is what
  // allows the inner loop below to stop at the first minimum beyond the current box.
  std::vector<uint32_t> positions[2];
  std::vector<double> minima[2];
  for (uint32_t i = 0; i < entries.size(); ++i) {
    positions[entries[i].mOperand].push_back(i);
    minima[entries[i].mOperand].push_back(entries[i].mMin[axes.mH]);
  }
  // Per operand the first of its positions after the current i.
  size_t next[2] = {0, 0};
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const MeshBoolean::SweepEntry& a = entries[i];
    const uint32_t other = a.mOperand ^ 1;
    // Counting entry i before the lookup keeps next[other] at the other operand's first position
    // after i. For operands 0, 0, 1, 0, 1 at i = 2, next is {2, 1}, so the search in operand 0
    // starts at its third position, entry 3. Each pair is thus met once, from its earlier entry.
    ++next[a.mOperand];
    const std::vector<uint32_t>& candidates = positions[other];
    const std::vector<double>& lows = minima[other];
    const double high = a.mMax[axes.mH];
    // Boxes that merely touch still count as overlapping, here and in the strict tests below,
    // because triangles that meet in a single point or along an edge must be reported too.
    for (size_t k = next[other]; k < candidates.size() && lows[k] <= high; ++k) {
      const MeshBoolean::SweepEntry& b = entries[candidates[k]];
      if (b.mMax[axes.mG] < a.mMin[axes.mG] || a.mMax[axes.mG] < b.mMin[axes.mG])
        continue;
      if (axes.mTestF && (b.mMax[axes.mF] < a.mMin[axes.mF] || a.mMax[axes.mF] < b.mMin[axes.mF]))
        continue;
      visit(i, candidates[k]);
    }
  }
}

int signOf(double d) {
  return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
}

// Keeps at most two distinct points, the ends of one segment. Meeting the same point again through
// a neighbouring edge or side does not count as a second end.
void addFound(MeshBoolean::FoundPoints& found, uint32_t point) {
  if (found.empty() || (found.size() == 1 && found[0] != point))
    found.push_back(point);
}

/// A position in the plane that drops axis \p axis.
struct Projected {
  double mXY[2];
};

// The two kept coordinates follow the axis cyclically, so dropping axis 1 yields (z, x). A
// triangle whose normal points along the positive axis therefore projects counterclockwise, and
// one facing the other way clockwise.
Projected project(const Vector3<double>& p, int axis) {
  return {{p[(axis + 1) % 3], p[(axis + 2) % 3]}};
}

} // namespace

// Sweeps the face boxes of both operands and intersects each overlapping pair, filling mPoints and
// mSegments. Returns false only when triangulating an operand fails, in which case no pair has
// been intersected yet.
bool MeshBoolean::findIntersections(bool flatMode) {
  BoolMesh& m0 = *mBoolMeshes[0];
  BoolMesh& m1 = *mBoolMeshes[1];
  const SweepAxes axes = chooseSweepAxes(*mOperands[0]->getBoundingBox(), *mOperands[1]->getBoundingBox(), flatMode);
  std::vector<SweepEntry> entries;
  entries.reserve(m0.mFaces.size() + m1.mFaces.size());
  bool allTriangles = true;
  for (BoolMesh* mesh : {&m0, &m1})
    for (uint32_t f = 0; f < mesh->mFaces.size(); ++f) {
      entries.push_back(sweepEntry(*mesh, f));
      allTriangles = allTriangles && mesh->mFaces[f].mCorners.size() <= 3;
    }
  sortEntries(entries, axes);
  // The triangle of operand 0 first.
  const auto ordered = [&](uint32_t i, uint32_t j) {
    return entries[i].mOperand == 0 ? std::make_pair(entries[i].mFace, entries[j].mFace)
                                    : std::make_pair(entries[j].mFace, entries[i].mFace);
  };
  // With nothing to triangulate, the first sweep would only serve to set the candidate flags, so
  // every face is flagged and the sorted entries are used as they are. Otherwise only polygons
  // whose box meets one of the other operand are marked before triangulation.
  if (allTriangles) {
    for (BoolMesh* mesh : {&m0, &m1})
      for (BoolMesh::Face& face : mesh->mFaces)
        face.mCandidate = true;
  } else {
    sweep(entries, axes, [&](uint32_t i, uint32_t j) {
      const auto [face0, face1] = ordered(i, j);
      m0.mFaces[face0].mCandidate = true;
      m1.mFaces[face1].mCandidate = true;
    });
    if (!m0.triangulateFaces(true, true) || !m1.triangulateFaces(true, true))
      return false;
    // The entries describe the faces from before the triangulation, so both indices and boxes must
    // be taken afresh, now from candidates only, and sorted again before the next sweep.
    entries.clear();
    for (BoolMesh* mesh : {&m0, &m1})
      for (uint32_t f = 0; f < mesh->mFaces.size(); ++f)
        if (mesh->mFaces[f].mCandidate)
          entries.push_back(sweepEntry(*mesh, f));
    sortEntries(entries, axes);
  }
  sweep(entries, axes, [&](uint32_t i, uint32_t j) {
    const auto [face0, face1] = ordered(i, j);
    if (flatMode)
      intersectCoplanarTriangles(face0, face1);
    else
      intersectTriangles(face0, face1);
  });
  return true;
}

// Collects up to two points where the edges of either triangle meet the other one and joins them
// by a segment. A single point, where the triangles just touch, stays recorded without a segment.
void MeshBoolean::intersectTriangles(uint32_t triangle0, uint32_t triangle1) {
  const BoolMesh& m0 = *mBoolMeshes[0];
  const BoolMesh& m1 = *mBoolMeshes[1];
  FoundPoints found;
  int coplanar = 0;
  const IndexList& edges0 = m0.mFaces[triangle0].mEdges;
  const IndexList& edges1 = m1.mFaces[triangle1].mEdges;
  intersectEdgeTriangle(edges0[0], triangle1, 1, found, coplanar);
  intersectEdgeTriangle(edges0[1], triangle1, 1, found, coplanar);
  // Two edges already contain all three corners, so both lying in the other plane means the
  // triangles are coplanar. Coplanar edges add no points, so found is still empty when the planar
  // routine takes over.
  if (coplanar == 2) {
    intersectCoplanarTriangles(triangle0, triangle1);
    return;
  }
  if (found.size() < 2)
    intersectEdgeTriangle(edges0[2], triangle1, 1, found, coplanar);
  for (int k = 0; k < 3 && found.size() < 2; ++k)
    intersectEdgeTriangle(edges1[k], triangle0, 0, found, coplanar);
  if (found.size() == 2)
    addSegment(found[0], found[1], triangle0, triangle1);
}

// Tests the edge against the triangle by orientation signs alone, then classifies the hit on the
// triangle as face, side or corner and on the edge as interior or end. Coordinates are computed
// only after that, so rounding in them cannot change which elements the point belongs to.
void MeshBoolean::intersectEdgeTriangle(uint32_t edge, uint32_t triangle, uint32_t triangleOperand, FoundPoints& found,
                                        int& coplanarCount) {
  const BoolMesh& tm = *mBoolMeshes[triangleOperand];
  const BoolMesh& em = *mBoolMeshes[triangleOperand ^ 1];
  const BoolMesh::Edge& e = em.mEdges[edge];
  const IndexList& t = tm.mFaces[triangle].mCorners;
  const double* e0 = &em.mVertices[e.mFirst].mPosition.x;
  const double* e1 = &em.mVertices[e.mSecond].mPosition.x;
  const double* t0 = &tm.mVertices[t[0]].mPosition.x;
  const double* t1 = &tm.mVertices[t[1]].mPosition.x;
  const double* t2 = &tm.mVertices[t[2]].mPosition.x;
  const double d0 = orient3d(e0, t0, t1, t2);
  const double d1 = orient3d(e1, t0, t1, t2);
  // An edge within the plane has no single crossing point; it is only counted, for the caller to
  // recognise coplanar triangles.
  if (d0 == 0.0 && d1 == 0.0) {
    ++coplanarCount;
    return;
  }
  if ((d0 > 0.0 && d1 > 0.0) || (d0 < 0.0 && d1 < 0.0))
    return;
  // x is an end known to be off the plane and sigma is its side. The line from x to y passes
  // through the triangle when none of the three side signs opposes sigma; a zero means it runs
  // through that side's line.
  const double* x = d0 != 0.0 ? e0 : e1;
  const double* y = d0 != 0.0 ? e1 : e0;
  const int s12 = signOf(orient3d(t1, x, y, t2));
  const int s20 = signOf(orient3d(t2, x, y, t0));
  const int s01 = signOf(orient3d(t0, x, y, t1));
  const int sigma = d0 != 0.0 ? signOf(d0) : signOf(d1);
  if (s12 == -sigma || s20 == -sigma || s01 == -sigma)
    return;
  const int zeros = (s12 == 0) + (s20 == 0) + (s01 == 0);
  // All three sides through the edge's line: the triangle has no area.
  if (zeros == 3)
    return;
  uint32_t triangleKind = kBooleanFace, triangleElement = triangle;
  int cornerOnTriangle = -1;
  if (zeros == 1) {
    // The one zero names the side that is hit. If the mesh has no edge between those corners, the
    // hit is dropped, since there is no element to attach the point to.
    const uint32_t a = s12 == 0 ? t[1] : (s20 == 0 ? t[2] : t[0]);
    const uint32_t b = s12 == 0 ? t[2] : (s20 == 0 ? t[0] : t[1]);
    const int64_t side = tm.findEdge(a, b);
    if (side < 0)
      return;
    triangleKind = kBooleanEdge;
    triangleElement = static_cast<uint32_t>(side);
  } else if (zeros == 2) {
    // Two zeros mean the corner shared by those two sides, which is the one opposite the nonzero
    // side: s01 != 0 leaves t[2].
    cornerOnTriangle = s01 != 0 ? 2 : (s12 != 0 ? 0 : 1);
    triangleKind = kBooleanVertex;
    triangleElement = t[cornerOnTriangle];
  }
  uint32_t edgeKind = kBooleanEdge, edgeElement = edge;
  Vector3<double> position;
  // Existing vertex positions are taken over unchanged, the edge's end before the triangle's
  // corner, so that a point on a vertex has exactly its coordinates. Only a crossing inside the
  // edge and off the corners is interpolated.
  if (d0 == 0.0) {
    edgeKind = kBooleanVertex;
    edgeElement = e.mFirst;
    position = em.mVertices[e.mFirst].mPosition;
  } else if (d1 == 0.0) {
    edgeKind = kBooleanVertex;
    edgeElement = e.mSecond;
    position = em.mVertices[e.mSecond].mPosition;
  } else if (cornerOnTriangle >= 0) {
    position = tm.mVertices[triangleElement].mPosition;
  } else {
    const double span = d1 - d0;
    // The signs differ here, so u lies between 0 and 1, measured from mFirst: d0 = 2 and d1 = -6
    // give 2 / 8 = 0.25. A span too small to divide by reliably falls back to the midpoint.
    const double u = std::fabs(span) < kDegenerateLength ? 0.5 : std::fabs(d0 / span);
    const Vector3<double>& p0 = em.mVertices[e.mFirst].mPosition;
    position = p0 + (em.mVertices[e.mSecond].mPosition - p0) * u;
  }
  // addPoint expects operand 0's element first, and the edge belongs to operand 0 exactly when the
  // triangle belongs to operand 1.
  const uint32_t point = triangleOperand == 1
                             ? addPoint(edgeKind, edgeElement, triangleKind, triangleElement, position, false)
                             : addPoint(triangleKind, triangleElement, edgeKind, edgeElement, position, false);
  addFound(found, point);
}

// Clips the edges of each triangle against the other one, every clipped piece becoming a segment.
// Where edges of both coincide, the second pass finds the same two points and addSegment returns
// the segment already there.
void MeshBoolean::intersectCoplanarTriangles(uint32_t triangle0, uint32_t triangle1) {
  for (uint32_t operand = 0; operand < 2; ++operand) {
    const BoolMesh& em = *mBoolMeshes[operand];
    const uint32_t own = operand == 0 ? triangle0 : triangle1;
    const uint32_t other = operand == 0 ? triangle1 : triangle0;
    // A copy: adding points never changes edge lists, but stays safe.
    const IndexList edges = em.mFaces[own].mEdges;
    for (uint32_t edge : edges) {
      // Edges the triangulation added run inside an original face and bound nothing, so they are
      // not clipped here.
      if (!em.mEdges[edge].mSource)
        continue;
      FoundPoints found;
      intersectCoplanarEdgeTriangle(edge, other, operand ^ 1, found);
      if (found.size() == 2)
        addSegment(found[0], found[1], triangle0, triangle1);
    }
  }
}

// Looks for the two ends of the part of the edge inside the triangle, in a fixed order: edge ends,
// corners on an edge along a side, a corner the edge passes through, then plain side crossings. It
// stops at two points; the later steps rely on the earlier ones having handled the touching cases.
void MeshBoolean::intersectCoplanarEdgeTriangle(uint32_t edge, uint32_t triangle, uint32_t triangleOperand,
                                                FoundPoints& found) {
  const BoolMesh& tm = *mBoolMeshes[triangleOperand];
  const BoolMesh& em = *mBoolMeshes[triangleOperand ^ 1];
  const BoolMesh::Edge& e = em.mEdges[edge];
  const BoolMesh::Face& tf = tm.mFaces[triangle];
  const int axis = dominantAxis(tf.mNormal);
  uint32_t tv[3] = {tf.mCorners[0], tf.mCorners[1], tf.mCorners[2]};
  Projected tp[3];
  for (int k = 0; k < 3; ++k)
    tp[k] = project(tm.mVertices[tv[k]].mPosition, axis);
  // Forces counterclockwise order, so that a nonnegative sign means inside for each side. Indices
  // and projected points must be swapped together, as both are addressed by the same k below.
  if (orient2d(tp[0].mXY, tp[1].mXY, tp[2].mXY) < 0.0) {
    std::swap(tv[0], tv[1]);
    std::swap(tp[0], tp[1]);
  }
  const uint32_t ends[2] = {e.mFirst, e.mSecond};
  Projected ep[2];
  // s[x][k]: the side of end x against triangle side k (t_k to t_k+1).
  double s[2][3];
  int sg[2][3];
  for (int x = 0; x < 2; ++x) {
    ep[x] = project(em.mVertices[ends[x]].mPosition, axis);
    for (int k = 0; k < 3; ++k) {
      s[x][k] = orient2d(tp[k].mXY, tp[(k + 1) % 3].mXY, ep[x].mXY);
      sg[x][k] = signOf(s[x][k]);
    }
  }
  // Both ends strictly beyond one side: the edge cannot reach the triangle.
  for (int k = 0; k < 3; ++k)
    if (sg[0][k] < 0 && sg[1][k] < 0)
      return;
  // Adds a point, the triangle's element and the edge's given per operand.
  const auto add = [&](uint32_t tKind, uint32_t tElement, uint32_t eKind, uint32_t eElement,
                       const Vector3<double>& position) {
    const uint32_t point = triangleOperand == 1 ? addPoint(eKind, eElement, tKind, tElement, position, true)
                                                : addPoint(tKind, tElement, eKind, eElement, position, true);
    addFound(found, point);
  };
  const auto sideEdge = [&](int k) { return tm.findEdge(tv[k], tv[(k + 1) % 3]); };

  for (int x = 0; x < 2; ++x) {
    if (sg[x][0] < 0 || sg[x][1] < 0 || sg[x][2] < 0)
      continue;
    const int zeros = (sg[x][0] == 0) + (sg[x][1] == 0) + (sg[x][2] == 0);
    uint32_t kind = kBooleanFace, element = triangle;
    if (zeros == 1) {
      // The end lies on side k itself, so the point belongs to that mesh edge and not to the face.
      const int k = sg[x][0] == 0 ? 0 : (sg[x][1] == 0 ? 1 : 2);
      const int64_t side = sideEdge(k);
      if (side < 0)
        continue;
      kind = kBooleanEdge;
      element = static_cast<uint32_t>(side);
    } else if (zeros == 2) {
      // Sides k and k + 1 share corner k + 1.
      const int k = sg[x][0] != 0 ? 1 : (sg[x][1] != 0 ? 2 : 0);
      kind = kBooleanVertex;
      element = tv[(k + 1) % 3];
    } else if (zeros == 3) {
      continue;
    }
    add(kind, element, kBooleanVertex, ends[x], em.mVertices[ends[x]].mPosition);
    if (found.size() == 2)
      return;
  }

  for (int k = 0; k < 3; ++k) {
    if (sg[0][k] != 0 || sg[1][k] != 0)
      continue;
    // With the edge along side k, a corner lies strictly between the ends when they fall on
    // opposite sides of the other triangle side at that corner. Ends that coincide with a corner
    // were already added above.
    const int next = (k + 1) % 3, previous = (k + 2) % 3;
    // Corner k + 1 is shared with the next side, corner k with the previous.
    if (sg[0][next] * sg[1][next] < 0) {
      add(kBooleanVertex, tv[next], kBooleanEdge, edge, tm.mVertices[tv[next]].mPosition);
      if (found.size() == 2)
        return;
    }
    if (sg[0][previous] * sg[1][previous] < 0) {
      add(kBooleanVertex, tv[k], kBooleanEdge, edge, tm.mVertices[tv[k]].mPosition);
      if (found.size() == 2)
        return;
    }
  }

  // An edge that is nowhere on the inner side of side k can only touch the triangle, and such
  // contacts have been added by now.
  for (int k = 0; k < 3; ++k)
    if (sg[0][k] <= 0 && sg[1][k] <= 0)
      return;

  // From here the view is reversed: c[k] is the side of corner k against the edge's line. Zero
  // means the line passes through the corner, and opposite signs at two neighbouring corners mean
  // it cuts the side between them.
  int c[3];
  for (int k = 0; k < 3; ++k)
    c[k] = signOf(orient2d(ep[0].mXY, ep[1].mXY, tp[k].mXY));
  for (int k = 0; k < 3; ++k)
    if (c[k] == 0 && sg[0][k] * sg[1][k] < 0) {
      add(kBooleanVertex, tv[k], kBooleanEdge, edge, tm.mVertices[tv[k]].mPosition);
      if (found.size() == 2)
        return;
      // A line through two corners runs along a side, which was handled above, so one hit ends the
      // search.
      break;
    }

  for (int k = 0; k < 3; ++k) {
    const int next = (k + 1) % 3;
    // A true crossing needs both tests: the side's corners strictly apart across the edge and the
    // edge's ends strictly apart across the side. Either one alone only shows that a line is
    // crossed somewhere.
    if (c[k] * c[next] >= 0 || sg[0][k] * sg[1][k] >= 0)
      continue;
    const int64_t side = sideEdge(k);
    if (side < 0)
      continue;
    const double span = s[1][k] - s[0][k];
    // The same interpolation as for edges through a plane, with areas as distances: s[0][k] = 3
    // and s[1][k] = -1 give u = 0.75 from mFirst.
    const double u = std::fabs(span) < kDegenerateLength ? 0.5 : std::fabs(s[0][k] / span);
    const Vector3<double>& p0 = em.mVertices[e.mFirst].mPosition;
    const Vector3<double> position = p0 + (em.mVertices[e.mSecond].mPosition - p0) * u;
    add(kBooleanEdge, static_cast<uint32_t>(side), kBooleanEdge, edge, position);
    if (found.size() == 2)
      return;
  }
}

// The entries must already be sorted by their minimum on axis h, because the sweep does not sort.
// The pairs hold positions in entries, not face indices, the smaller position first, and replace
// the former content of pairs.
void MeshBoolean::collectOverlappingPairs(const std::vector<SweepEntry>& entries, int h, int g, int f, bool testF,
                                          std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
  SweepAxes axes;
  axes.mH = h;
  axes.mG = g;
  axes.mF = f;
  axes.mTestF = testF;
  pairs.clear();
  sweep(entries, axes, [&](uint32_t i, uint32_t j) { pairs.emplace_back(i, j); });
}

// A point is identified by its element in each operand, not by its position, so neighbouring
// triangles that meet the same crossing share one index. The position given by the first finder is
// kept.
uint32_t MeshBoolean::addPoint(uint32_t kind0, uint32_t element0, uint32_t kind1, uint32_t element1,
                               const Vector3<double>& position, bool coplanar) {
  const BoolMesh& m0 = *mBoolMeshes[0];
  const BoolMesh& m1 = *mBoolMeshes[1];
  // A point met only where edges the triangulation added cross the other
  // operand may be dropped again by the result assembly.
  bool removable = false;
  const bool edges = kind0 == kBooleanEdge && kind1 == kBooleanEdge;
  // Two crossing edges are judged differently: in a plane one added edge makes the point
  // removable, otherwise both must be added. For an edge through a face the edge alone decides,
  // and a point on a vertex of either operand is not marked.
  if (coplanar)
    removable = edges && !(m0.mEdges[element0].mSource && m1.mEdges[element1].mSource);
  else if (edges)
    removable = !m0.mEdges[element0].mSource && !m1.mEdges[element1].mSource;
  else if (kind0 == kBooleanFace && kind1 == kBooleanEdge)
    removable = !m1.mEdges[element1].mSource;
  else if (kind0 == kBooleanEdge && kind1 == kBooleanFace)
    removable = !m0.mEdges[element0].mSource;
  const IndexList* list = nullptr;
  switch (kind0) {
  case kBooleanVertex: list = &m0.mVertices[element0].mPoints; break;
  case kBooleanEdge: list = &m0.mEdges[element0].mPoints; break;
  default: list = &m0.mFaces[element0].mPoints; break;
  }
  // Searching operand 0's element is enough, since a new point is attached to its elements in both
  // operands below. The list already fixes the first kind and element, so only the second pair is
  // compared.
  for (uint32_t p : *list)
    if (mPoints[p].mKind[1] == kind1 && mPoints[p].mElement[1] == element1) {
      // The flag is only ever raised: a point first found as not removable becomes so when a
      // coplanar pair reports the same crossing with one added edge.
      mPoints[p].mRemovable = mPoints[p].mRemovable || removable;
      return p;
    }
  const uint32_t index = static_cast<uint32_t>(mPoints.size());
  IntersectionPoint point;
  point.mElement[0] = element0;
  point.mElement[1] = element1;
  point.mKind[0] = kind0;
  point.mKind[1] = kind1;
  point.mPosition = position;
  point.mRemovable = removable;
  mPoints.push_back(std::move(point));
  mBoolMeshes[0]->attachPoint(kind0, element0, index);
  mBoolMeshes[1]->attachPoint(kind1, element1, index);
  return index;
}

// Segments have no direction, so (a, b) and (b, a) are the same one. Looking through a's list
// suffices because every segment is entered at both ends. A repeated segment keeps the faces of
// the pair that found it first, even when another pair of triangles shares it.
uint32_t MeshBoolean::addSegment(uint32_t a, uint32_t b, uint32_t face0, uint32_t face1) {
  for (uint32_t s : mPoints[a].mSegments) {
    const IntersectionSegment& segment = mSegments[s];
    if ((segment.mPointA == a && segment.mPointB == b) || (segment.mPointA == b && segment.mPointB == a))
      return s;
  }
  const uint32_t index = static_cast<uint32_t>(mSegments.size());
  IntersectionSegment segment;
  segment.mPointA = a;
  segment.mPointB = b;
  segment.mFace[0] = face0;
  segment.mFace[1] = face1;
  mSegments.push_back(segment);
  mPoints[a].mSegments.push_back(index);
  mPoints[b].mSegments.push_back(index);
  return index;
}

} // namespace util
