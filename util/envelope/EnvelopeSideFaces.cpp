//===- util/envelope/EnvelopeSideFaces.cpp - Ring repair and sections -----===//
#include "util/envelope/Envelope.h"
#include "util/envelope/EnvelopeTolerances.h"

#include <deque>
#include <map>
#include <utility>

namespace util {

namespace {

using envelope::kSideFaceRepair;
using envelope::kWeld;

using Corners = std::vector<uint32_t>;

// Adding n before subtracting keeps the unsigned value from wrapping at i = 0: with n = 5,
// position 0 gives 4. n must not be zero.
size_t previousOf(size_t i, size_t n) {
  return (i + n - 1) % n;
}
size_t nextOf(size_t i, size_t n) {
  return (i + 1) % n;
}

bool isTriangle(const Corners& f) {
  return f.size() == 3;
}
bool isQuad(const Corners& f) {
  return f.size() == 4;
}

/// The ridge point a face shares with its previous neighbour.
uint32_t leftTopPoint(const Corners& f) {
  // A quad's top runs between corners 2 and 3; a triangle has only its apex, corner 2, which
  // serves both sides. The face needs at least three corners.
  return f.size() > 3 ? f[3] : f[2];
}

// Works on copies of the coordinates and corner lists of a closed ring, where face 0 follows the
// last face. Corners 0 and 1 stay as they are. The passes change only the top: corner 2 meets the
// next face, corner 3 the previous one. New points are appended and old ones are not overwritten,
// since other faces may still use them.
class RingRepair {
public:
  RingRepair(const Mesh& mesh, double tolerance) : mCoords(mesh.mVertexCoords), mTolerance(tolerance) {
    mFaces.reserve(mesh.mFaces.size());
    for (const MeshFace& face : mesh.mFaces)
      mFaces.emplace_back(face.mVertexIndices.begin(), face.mVertexIndices.end());
  }

  bool hasShortTop() const {
    for (const Corners& f : mFaces)
      if (hasTopEdge(f) && topLength(f) < mTolerance)
        return true;
    return false;
  }

  // Compares positions, not indices, so two vertices at the same place count as closed. Faces with
  // fewer than three corners are passed over.
  bool hasGap() const {
    const size_t n = mFaces.size();
    for (size_t i = 0; i < n; ++i) {
      const Corners& f = mFaces[i];
      const Corners& p = mFaces[previousOf(i, n)];
      if (f.size() >= 3 && p.size() >= 3 && distance(leftTopPoint(f), p[2]) > kWeld)
        return true;
    }
    return false;
  }

  // Turns faces with a short top edge into triangles in one walk round the ring. Edits take effect
  // at once: when face i collapses, face i + 1 gets a new corner 3 and its top is measured from
  // there. The references stay valid because addPoint grows mCoords, not mFaces.
  void shortTopPass() {
    const size_t n = mFaces.size();
    for (size_t i = 0; i < n; ++i) {
      if (!hasTopEdge(mFaces[i]) || topLength(mFaces[i]) >= mTolerance)
        continue;
      Corners& f = mFaces[i];
      Corners& p = mFaces[previousOf(i, n)];
      Corners& q = mFaces[nextOf(i, n)];
      if (p.size() < 3 || q.size() < 3)
        continue;
      // Neither triangle has a top edge that could take up the change, so the face keeps its short
      // top.
      if (isTriangle(p) && isTriangle(q))
        continue;
      // A triangle's apex is its single top point, so it stays put and the quad on the other side
      // is drawn to it.
      if (isTriangle(p) && isQuad(q)) {
        f.resize(3);
        q[3] = p[2];
        f[2] = p[2];
      } else if (isQuad(p) && isTriangle(q)) {
        f.resize(3);
        p[2] = q[2];
        f[2] = q[2];
      } else if (q.size() >= 4) {
        // The new apex lies midway between the neighbours' facing corners: p[2] at x = 0 and q[3]
        // at x = 0.004 give 0.002. All three faces then share one index.
        const uint32_t w = addPoint((mCoords[p[2]] + mCoords[q[3]]) * 0.5);
        f.resize(3);
        q[3] = w;
        f[2] = w;
        p[2] = w;
      }
    }
  }

  void gapPass() {
    const size_t n = mFaces.size();
    for (size_t i = 0; i < n; ++i) {
      Corners& f = mFaces[i];
      Corners& p = mFaces[previousOf(i, n)];
      Corners& q = mFaces[nextOf(i, n)];
      if (f.size() < 3 || p.size() < 3)
        continue;
      const double d = distance(leftTopPoint(f), p[2]);
      if (d <= kWeld)
        continue;
      // Small gaps, and gaps of any width where neither face is a triangle, are closed by moving
      // points. A wider gap beside a triangle becomes a top edge instead: at d = 0.05 a triangle p
      // turns into a quad running from f's left top to its own old apex.
      if (d <= kSideFaceRepair || (!isTriangle(p) && !isTriangle(f)))
        join(f, p, q, d);
      else if (isTriangle(p))
        p = {p[0], p[1], isQuad(f) ? f[3] : f[2], p[2]};
      else if (isTriangle(f))
        f.push_back(p[2]);
    }
  }

  // Collapsed tops leave points that no face uses, and moved corners tilt the planes, hence the
  // vertex clean-up and the new normals.
  std::unique_ptr<Mesh> build(const std::string& name) const {
    std::vector<MeshFace> faces;
    faces.reserve(mFaces.size());
    for (const Corners& f : mFaces)
      faces.emplace_back(IndexList(f.begin(), f.end()));
    auto mesh = std::make_unique<Mesh>(name, mCoords, faces);
    mesh->removeUnusedVertices();
    mesh->updateFaceNormals();
    return mesh;
  }

private:
  // A triangle p keeps its apex and f comes to it. If f is a triangle too, its apex is also where
  // q begins, so q[3] has to move along or a gap would open on that side. If q is no quad either,
  // nothing changes.
  void join(Corners& f, Corners& p, Corners& q, double d) {
    if (isTriangle(p)) {
      if (isQuad(f))
        f[3] = p[2];
      else if (isQuad(q)) {
        q[3] = p[2];
        f[2] = p[2];
      }
      return;
    }
    if (isQuad(q)) {
      if (isQuad(f) && d <= topLength(f))
        midpointRule(f, p);
      else if (isQuad(f)) {
        // Here the gap is longer than f's own top, say 0.01 against 0.004. The top shrinks to its
        // midpoint first, because centroidRule reads f[2] as the apex that p, f and q are to
        // share.
        const uint32_t mid = addPoint((mCoords[f[2]] + mCoords[f[3]]) * 0.5);
        f = {f[0], f[1], mid};
        centroidRule(f, p, q);
      } else if (isTriangle(f))
        centroidRule(f, p, q);
      else
        midpointRule(f, p);
      return;
    }
    if (isQuad(f))
      midpointRule(f, p);
    else
      p[2] = f[2];
  }

  void midpointRule(Corners& f, Corners& p) {
    if (f.size() < 4)
      return;
    const uint32_t w = addPoint((mCoords[p[2]] + mCoords[f[3]]) * 0.5);
    f[3] = w;
    p[2] = w;
  }

  // q needs a corner 3. The mean is taken before an index changes, so it uses the three old
  // positions: x = 0, 3 and 6 give 3.
  void centroidRule(Corners& f, Corners& p, Corners& q) {
    const uint32_t w = addPoint((mCoords[p[2]] + mCoords[f[2]] + mCoords[q[3]]) * (1.0 / 3.0));
    q[3] = w;
    f[2] = w;
    p[2] = w;
  }

  static bool hasTopEdge(const Corners& f) { return f.size() != 3 && f.size() >= 4; }
  double topLength(const Corners& f) const { return (mCoords[f[3]] - mCoords[f[2]]).length(); }
  double distance(uint32_t a, uint32_t b) const { return (mCoords[a] - mCoords[b]).length(); }
  uint32_t addPoint(const Vector3<double>& p) {
    mCoords.push_back(p);
    return static_cast<uint32_t>(mCoords.size() - 1);
  }

  std::vector<Vector3<double>> mCoords;
  std::vector<Corners> mFaces;
  double mTolerance;
};

// Renumbers the points from 0 in polygon order, so edge ids that matched the polygon by position
// match the new face as well.
std::unique_ptr<Mesh> makeBaseMesh(const std::vector<Vector3<double>>& coords, const std::vector<uint32_t>& polygon) {
  std::vector<Vector3<double>> points;
  points.reserve(polygon.size());
  MeshFace face;
  for (size_t i = 0; i < polygon.size(); ++i) {
    points.push_back(coords[polygon[i]]);
    face.mVertexIndices.push_back(static_cast<uint32_t>(i));
  }
  auto mesh = std::make_unique<Mesh>("baseMesh", points, std::vector<MeshFace>{face});
  mesh->updateFaceNormals();
  return mesh;
}

template <typename T> std::vector<T> takeRange(const std::vector<T>& list, size_t from, size_t to) {
  return std::vector<T>(list.begin() + static_cast<std::ptrdiff_t>(from),
                        list.begin() + static_cast<std::ptrdiff_t>(to));
}

// mEdgeIds[i] belongs to the edge from mPolygon[i] to the next position, so each split has to keep
// both lists equally long.
struct QueuedPolygon {
  std::vector<uint32_t> mPolygon;
  std::vector<uint32_t> mEdgeIds;
};

/// Step 1 of the split: the first pair of positions closer than the weld
/// tolerance becomes one vertex. A vertex met twice is such a pair too, so
/// no weld means no repeated vertex.
bool weldFirstClosePair(const std::vector<Vector3<double>>& coords, std::vector<uint32_t>& polygon) {
  for (size_t u = 0; u < polygon.size(); ++u)
    for (size_t w = u + 1; w < polygon.size(); ++w)
      if ((coords[polygon[u]] - coords[polygon[w]]).length() < kWeld) {
        // Only the index changes; the earlier position wins and no coordinate moves.
        polygon[w] = polygon[u];
        return true;
      }
  return false;
}

/// Step 2: the first position whose vertex comes again later.
bool findRepeat(const std::vector<uint32_t>& polygon, size_t& j, size_t& k) {
  for (j = 0; j < polygon.size(); ++j)
    for (k = j + 1; k < polygon.size(); ++k)
      if (polygon[j] == polygon[k])
        return true;
  return false;
}

} // namespace

void enforceSideFaces(std::unique_ptr<Mesh>& mesh, double tolerance) {
  RingRepair repair(*mesh, tolerance);
  // Both tests read the ring as it came in, before a pass edits it. If neither hits, the caller
  // keeps its mesh; otherwise the pointer receives a newly built one.
  const bool shortTop = repair.hasShortTop();
  const bool gap = repair.hasGap();
  if (!shortTop && !gap)
    return;
  if (shortTop)
    repair.shortTopPass();
  if (gap)
    repair.gapPass();
  mesh = repair.build("enforced sidefaces");
}

// Looks first for crossings of non-adjacent edges and, only if there are none, for a vertex very
// near an edge. The map is ordered, so its first entry is the smallest distance. On success s is
// the edge starting at position s and v the vertex to split at; on failure neither is written. v
// is never s or s + 1, so both parts of the split come out shorter than the polygon.
bool findPolygonPinch(const std::vector<Vector3<double>>& coords, const std::vector<uint32_t>& polygon, size_t& s,
                      size_t& v) {
  const size_t n = polygon.size();
  if (n < 4)
    return false;
  // Equal keys: the later candidate replaces the earlier one.
  std::map<double, std::pair<size_t, size_t>> candidates;
  const auto at = [&](size_t position) -> const Vector3<double>& { return coords[polygon[position % n]]; };
  for (size_t i = 0; i < n; ++i) {
    const Vector3<double>& a = at(i);
    const Vector3<double>& q = at(i + 1);
    const double firstLength = (q - a).length();
    // Skips the edge itself and its two neighbours, which share a corner with it. With n = 5 and i
    // = 0, b is 2 or 3.
    for (size_t step = 2; step + 2 <= n; ++step) {
      const size_t b = (i + step) % n;
      const Vector3<double>& r = at(b);
      const Vector3<double>& e = at(b + 1);
      Vector3<double> direction = e - r;
      direction.normalize();
      Vector3<double> w;
      double x = 0.0;
      if (!intersectLines(a, q, r, direction, 1, w, x) || !(x >= 0.0 && x < firstLength))
        continue;
      const double secondSquared = (e - r).lengthSquared();
      // For a point on the edge's line, being nearer to both ends than the edge is long means
      // lying between them. On an edge of length 2, a point 0.5 past the end is 2.5 from the start
      // and fails.
      if (!((w - r).lengthSquared() < secondSquared && (w - e).lengthSquared() < secondSquared))
        continue;
      const double wa = (w - a).length(), wq = (w - q).length();
      // Each crossing offers two splits: the nearer end of one edge against the other edge, and
      // the reverse. The key is that end's distance from the crossing, so the vertex that pokes
      // through least wins.
      candidates[std::min(wa, wq)] = {b, wq <= wa ? (i + 1) % n : i};
      const double wr = (w - r).length(), we = (w - e).length();
      candidates[std::min(wr, we)] = {i, we <= wr ? (b + 1) % n : b};
    }
  }
  if (candidates.empty()) {
    for (size_t j = 0; j < n; ++j) {
      const Vector3<double>& start = at(j);
      const Vector3<double>& end = at(j + 1);
      Vector3<double> along = end - start;
      double length = 0.0;
      along.normalize(length);
      for (size_t step = 2; step < n; ++step) {
        const size_t position = (j + step) % n;
        const Vector3<double>& p = at(position);
        const Vector3<double> offset = p - start;
        const double u = (offset - along * offset.dot(along)).length();
        if (u < kSideFaceRepair && (p - start).length() < length && (p - end).length() < length)
          candidates[u] = {j, position};
      }
    }
  }
  if (candidates.empty())
    return false;
  s = candidates.begin()->second.first;
  v = candidates.begin()->second.second;
  return true;
}

// With n = 5, s = 0 and v = 3, the first part is positions 3, 1, 2 with edges 0, 1, 2, and the
// second is 3, 4, 0 with edges 3, 4, 0.
void splitPolygonAtPinch(const std::vector<uint32_t>& polygon, size_t s, size_t v, const std::vector<uint32_t>& edgeIds,
                         std::vector<uint32_t>& polygon1, std::vector<uint32_t>& polygon2,
                         std::vector<uint32_t>& edgeIds1, std::vector<uint32_t>& edgeIds2) {
  polygon1.clear();
  polygon2.clear();
  edgeIds1.clear();
  edgeIds2.clear();
  const size_t n = polygon.size();
  polygon1.push_back(polygon[v]);
  for (size_t p = (s + 1) % n; p != v; p = (p + 1) % n)
    polygon1.push_back(polygon[p]);
  for (size_t p = s; p != v; p = (p + 1) % n)
    edgeIds1.push_back(edgeIds[p]);
  for (size_t p = v;; p = (p + 1) % n) {
    polygon2.push_back(polygon[p]);
    if (p == s)
      break;
  }
  for (size_t p = v; p != s; p = (p + 1) % n)
    edgeIds2.push_back(edgeIds[p]);
  // Vertex v cuts edge s in two, so both parts carry its id.
  edgeIds2.push_back(edgeIds[s]);
}

void createBaseMeshes(const Mesh& sideFaces, const std::vector<uint32_t>& edgeIds,
                      std::vector<std::unique_ptr<Mesh>>& pieces, std::vector<std::vector<uint32_t>>& pieceEdgeIds,
                      std::vector<uint32_t>& splitEdgeIds, std::vector<Vector3<double>>& splitPoints) {
  pieces.clear();
  pieceEdgeIds.clear();
  splitEdgeIds.clear();
  splitPoints.clear();
  std::vector<Vector3<double>> section;
  std::vector<uint32_t> sectionIds;
  for (size_t i = 0; i < sideFaces.mFaces.size(); ++i) {
    const MeshFace& face = sideFaces.mFaces[i];
    // Each quad adds its corner 3 in ring order and a triangle adds nothing. Another corner count
    // discards what was gathered: quads 0 and 1, a pentagon, then quads 3 to 6 leave only the last
    // four points.
    if (face.getCornerCount() == 3)
      continue;
    if (face.getCornerCount() == 4) {
      section.push_back(sideFaces.mVertexCoords[face.mVertexIndices[3]]);
      sectionIds.push_back(i < edgeIds.size() ? edgeIds[i] : static_cast<uint32_t>(i));
    } else {
      section.clear();
      sectionIds.clear();
    }
  }
  if (section.size() < 3)
    return;
  std::vector<uint32_t> whole(section.size());
  for (size_t i = 0; i < whole.size(); ++i)
    whole[i] = static_cast<uint32_t>(i);
  if (sectionIds.size() <= 3) {
    pieces.push_back(makeBaseMesh(section, whole));
    pieceEdgeIds.push_back(sectionIds);
    return;
  }
  std::deque<QueuedPolygon> queue;
  queue.push_back({std::move(whole), sectionIds});
  // push_back on a deque keeps references to its elements valid, so front can be read until
  // pop_front, which must come last. Both kinds of split yield shorter polygons, so the queue runs
  // empty.
  while (!queue.empty()) {
    QueuedPolygon& front = queue.front();
    std::vector<uint32_t>& polygon = front.mPolygon;
    const std::vector<uint32_t>& ids = front.mEdgeIds;
    size_t j = 0, k = 0;
    if (weldFirstClosePair(section, polygon) && findRepeat(polygon, j, k)) {
      // If position 4 of six was welded to position 1, then j = 1 and k = 4: a takes positions 0,
      // 4, 5 and c takes 1, 2, 3.
      QueuedPolygon a{takeRange(polygon, 0, j), takeRange(ids, 0, j)};
      a.mPolygon.insert(a.mPolygon.end(), polygon.begin() + static_cast<std::ptrdiff_t>(k), polygon.end());
      a.mEdgeIds.insert(a.mEdgeIds.end(), ids.begin() + static_cast<std::ptrdiff_t>(k), ids.end());
      QueuedPolygon c{takeRange(polygon, j, k), takeRange(ids, j, k)};
      splitEdgeIds.push_back(ids[k]);
      splitPoints.push_back(section[polygon[j]]);
      queue.push_back(std::move(a));
      queue.push_back(std::move(c));
      queue.pop_front();
      continue;
    }
    size_t s = 0, v = 0;
    // Reached only when no two vertices are closer than kWeld.
    if (polygon.size() < 4 || !findPolygonPinch(section, polygon, s, v)) {
      pieces.push_back(makeBaseMesh(section, polygon));
      pieceEdgeIds.push_back(ids);
      queue.pop_front();
      continue;
    }
    splitEdgeIds.push_back(ids[s]);
    splitPoints.push_back(section[polygon[v]]);
    QueuedPolygon first, second;
    splitPolygonAtPinch(polygon, s, v, ids, first.mPolygon, second.mPolygon, first.mEdgeIds, second.mEdgeIds);
    queue.push_back(std::move(first));
    queue.push_back(std::move(second));
    queue.pop_front();
  }
}

} // namespace util
