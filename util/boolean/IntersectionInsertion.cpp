//===- util/boolean/IntersectionInsertion.cpp - Points and curves in -----===//
#include "util/boolean/BoolMesh.h"

#include "util/FaceMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace util {

namespace {

uint32_t nextIndex(uint32_t i, size_t n) {
  return i + 1 == n ? 0 : i + 1;
}

uint32_t previousIndex(uint32_t i, size_t n) {
  return i == 0 ? static_cast<uint32_t>(n - 1) : i - 1;
}

/// Where edge (a, b) runs in a face's corner list: the corner g after which
/// the new corner goes, the corner that follows g along the edge, and
/// whether the face runs from a to b.
struct SplitPlace {
  uint32_t mCorner = 0;
  uint32_t mFollowing = 0;
  bool mForward = true;
};

// Returns places in the corner list as it stands before the insertion, trying the plain layouts
// first. With corners (5, 8, 6), edge (5, 8) gives {0, 1, true} and edge (8, 5) gives {0, 1,
// false}, so the new corner lands between the two either way.
SplitPlace findSplitPlace(const IndexList& corners, uint32_t a, uint32_t b) {
  const size_t n = corners.size();
  for (uint32_t g = 0; g < n; ++g)
    if (corners[g] == a && corners[nextIndex(g, n)] == b)
      return {g, nextIndex(g, n), true};
  for (uint32_t g = 0; g < n; ++g)
    if (corners[g] == a && corners[previousIndex(g, n)] == b)
      return {previousIndex(g, n), g, false};
  // The closing side of one ring of a face with holes: its two corners are
  // the ring's first and last, and the new corner closes the ring after the
  // last.
  const uint32_t ga = static_cast<uint32_t>(std::find(corners.begin(), corners.end(), a) - corners.begin());
  const uint32_t gb = static_cast<uint32_t>(std::find(corners.begin(), corners.end(), b) - corners.begin());
  // The later corner is the ring's last and takes the role of g. If a stands at 7 and b at 4 in a
  // ring filling 4 to 7, the new corner goes in at 8 and any following ring moves up by one.
  if (ga > gb)
    return {ga, gb, true};
  return {gb, ga, false};
}

} // namespace

// Works in stages that build on one another: edges are split at their points, points inside faces
// become loose corners, segments become edges between the resulting vertices, and the marked faces
// are cut into triangles. A segment's points must already be vertices of this operand when the
// segment is added, hence its late place. Only this operand's slots in points are rewritten, so
// the other mesh can run on the same list afterwards. A false return can leave the mesh partly
// changed.
bool BoolMesh::insertIntersections(std::vector<BooleanIntersectionPoint>& points,
                                   const std::vector<BooleanIntersectionSegment>& segments) {
  // Size hints only: meshes of higher genus or several pieces outgrow them.
  const size_t v = mVertices.size() + points.size();
  // A closed triangle mesh of one piece without handles has 2v - 4 faces and 3v - 6 edges, so v =
  // 8 reserves 12 and 19. The comparisons keep the unsigned subtraction from wrapping for a tiny
  // v.
  mVertices.reserve(v);
  mFaces.reserve(2 * v > 4 ? 2 * v - 4 : 0);
  mEdges.reserve(3 * v > 5 ? 3 * v - 5 : 0);
  for (const Vertex& vertex : mVertices)
    if (vertex.mPoints.size() > 1)
      return false;
  // The bound is read again on each turn because splitting appends edges; an edge without points
  // returns at once.
  for (uint32_t e = 0; e < mEdges.size(); ++e)
    if (!splitEdgeAtPoints(e, points))
      return false;
  insertFacePointsAndSegments(points, segments);
  return triangulateFaces(false, true);
}

bool BoolMesh::splitEdgeAtPoints(uint32_t edge, std::vector<BooleanIntersectionPoint>& points) {
  if (mEdges[edge].mPoints.empty())
    return true;
  IndexList onEdge;
  onEdge.swap(mEdges[edge].mPoints);
  if (onEdge.size() > 1) {
    const Vector3<double> e0 = mVertices[mEdges[edge].mFirst].mPosition;
    const int i = dominantAxis(mVertices[mEdges[edge].mSecond].mPosition - e0);
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    // The map sorts by distance from the edge's first end, the dominant axis leading and the other
    // two breaking ties. For an edge along z from 0 to 10 with points at z = 7 and z = 3, the keys
    // start with 7 and 3, so the point at 3 is split first. An equal key means two points at one
    // place and fails the call.
    std::map<std::array<double, 3>, uint32_t> ordered;
    for (uint32_t point : onEdge) {
      const Vector3<double>& p = points[point].mPosition;
      const std::array<double, 3> key{std::fabs(p[i] - e0[i]), std::fabs(p[j] - e0[j]), std::fabs(p[k] - e0[k])};
      if (!ordered.emplace(key, point).second)
        return false;
    }
    onEdge.clear();
    for (const auto& entry : ordered)
      onEdge.push_back(entry.second);
  }
  uint32_t current = edge;
  for (uint32_t point : onEdge) {
    // The new vertex goes to the end of mVertices, so its index is known before splitEdge runs.
    const uint32_t vertex = static_cast<uint32_t>(mVertices.size());
    points[point].mKind[mOperand] = kBooleanVertex;
    points[point].mElement[mOperand] = vertex;
    splitEdge(current, points[point].mPosition);
    mVertices[vertex].mPoints.push_back(point);
    // The last edge is now the far piece, from the new vertex to the old second end. The next
    // point is farther out and lies on it, which is why the points had to be sorted.
    current = static_cast<uint32_t>(mEdges.size() - 1);
  }
  return true;
}

// The old record keeps its index and shrinks to (a, n), while a new one takes (n, b). Each face on
// the edge gains one corner, and its non-empty uv and normal lists gain an entry at the same
// place, so they stay parallel to the corners.
void BoolMesh::splitEdge(uint32_t edge, const Vector3<double>& position) {
  const uint32_t a = mEdges[edge].mFirst;
  const uint32_t b = mEdges[edge].mSecond;
  const uint32_t n = addInsertedVertex(position);
  const bool attributes = hasAttributes();
  // A copy, because addEdge appends to mEdges and may move the records during the loop.
  const IndexList faces = mEdges[edge].mFaces;
  for (uint32_t f : faces) {
    const SplitPlace place = findSplitPlace(mFaces[f].mCorners, a, b);
    const uint32_t g = place.mCorner;
    double t = 0.0;
    if (attributes) {
      const Vector3<double>& A = mVertices[mFaces[f].mCorners[g]].mPosition;
      const Vector3<double>& B = mVertices[mFaces[f].mCorners[place.mFollowing]].mPosition;
      const double length = (B - A).lengthSquared();
      // The fraction is measured from corner g in this face's own direction, so it differs between
      // faces that run opposite ways. With A at x = 0, B at x = 4 and the position at x = 1, t =
      // sqrt(1 / 16) = 0.25.
      t = length <= kDegenerateLength ? 0.0 : std::sqrt((position - A).lengthSquared() / length);
    }
    Face& face = mFaces[f];
    for (size_t i = 0; i < kUVSetCount; ++i) {
      IndexList& uvs = face.mUVIndices[i];
      if (uvs.empty())
        continue;
      const Vector2<double> uv = mUVSets[i][uvs[g]] * (1.0 - t) + mUVSets[i][uvs[place.mFollowing]] * t;
      uvs.insert(uvs.begin() + g + 1, static_cast<uint32_t>(mUVSets[i].size()));
      mUVSets[i].push_back(uv);
    }
    if (!mNormals.empty() && !face.mNormalIndices.empty()) {
      Vector3<double> normal =
          mNormals[face.mNormalIndices[g]] * (1.0 - t) + mNormals[face.mNormalIndices[place.mFollowing]] * t;
      normal.normalize();
      face.mNormalIndices.insert(face.mNormalIndices.begin() + g + 1, static_cast<uint32_t>(mNormals.size()));
      mNormals.push_back(normal);
    }
    face.mCorners.insert(face.mCorners.begin() + g + 1, n);
    const uint32_t piece = addEdge(n, b, f, mEdges[edge].mSource, mEdges[edge].mTagSet, true);
    // addEdge appended the piece; move it where the corners put it.
    IndexList& edges = mFaces[f].mEdges;
    // Forward corners (a, b, c) become (a, n, b, c), so the piece (n, b) follows the old edge at g
    // + 1. Backward corners (b, a, c) become (b, n, a, c), so the piece comes first, at g.
    const size_t target = std::min<size_t>(place.mForward ? g + 1 : g, edges.size() - 1);
    edges.pop_back();
    edges.insert(edges.begin() + target, piece);
  }
  if (faces.empty()) {
    // An edge of no face still ends in two pieces.
    Edge piece;
    piece.mFirst = n;
    piece.mSecond = b;
    piece.mSource = mEdges[edge].mSource;
    piece.mTagSet = mEdges[edge].mTagSet;
    piece.mOnIntersection = mEdges[edge].mOnIntersection;
    mVertices[n].mEdges.push_back(static_cast<uint32_t>(mEdges.size()));
    mVertices[b].mEdges.push_back(static_cast<uint32_t>(mEdges.size()));
    mEdges.push_back(std::move(piece));
  }
  Edge& e = mEdges[edge];
  e.mSecond = n;
  IndexList& atB = mVertices[b].mEdges;
  atB.erase(std::remove(atB.begin(), atB.end(), edge), atB.end());
  mVertices[n].mEdges.push_back(edge);
}

void BoolMesh::insertFacePointsAndSegments(std::vector<BooleanIntersectionPoint>& points,
                                           const std::vector<BooleanIntersectionSegment>& segments) {
  const bool attributes = hasAttributes();
  for (uint32_t f = 0; f < mFaces.size(); ++f) {
    if (mFaces[f].mPoints.empty())
      continue;
    const size_t firstNew = mFaces[f].mCorners.size();
    for (uint32_t point : mFaces[f].mPoints) {
      const uint32_t v = addInsertedVertex(points[point].mPosition);
      mVertices[v].mPoints.push_back(point);
      mFaces[f].mCorners.push_back(v);
      points[point].mKind[mOperand] = kBooleanVertex;
      points[point].mElement[mOperand] = v;
    }
    Face& face = mFaces[f];
    if (attributes) {
      // The reference triangle: the first three source corners.
      uint32_t reference[3] = {0, 0, 0};
      size_t found = 0;
      for (uint32_t k = 0; k < firstNew && found < 3; ++k)
        if (mVertices[face.mCorners[k]].mSource)
          reference[found++] = k;
      const Vector3<double>& o = mVertices[face.mCorners[reference[0]]].mPosition;
      const Vector3<double>& m = mVertices[face.mCorners[reference[1]]].mPosition;
      const Vector3<double>& q = mVertices[face.mCorners[reference[2]]].mPosition;
      const Vector3<double>& N = face.mNormal;
      // Twice the reference triangle's signed area along N, the divisor for the weights below. For
      // o = (0, 0), m = (4, 0), q = (0, 4) and P = (1, 1), w is 16 and the weights are 8 / 16, 4 /
      // 16 and the remaining 0.25. A point outside the triangle gets a negative weight and is
      // extrapolated.
      const double w = (m - o).cross(q - o).dot(N);
      for (size_t k = firstNew; k < face.mCorners.size(); ++k) {
        const Vector3<double>& P = mVertices[face.mCorners[k]].mPosition;
        // These values stand when the triangle has almost no area: the new corner then copies the
        // first reference corner's attributes.
        double bo = 1.0, bm = 0.0;
        if (std::fabs(w) > kDegenerateLength) {
          bo = (m - P).cross(q - P).dot(N) / w;
          bm = (q - P).cross(o - P).dot(N) / w;
        }
        const double bq = 1.0 - bo - bm;
        for (size_t i = 0; i < kUVSetCount; ++i) {
          IndexList& uvs = face.mUVIndices[i];
          if (uvs.empty())
            continue;
          const std::vector<Vector2<double>>& set = mUVSets[i];
          const Vector2<double> uv =
              set[uvs[reference[0]]] * bo + set[uvs[reference[1]]] * bm + set[uvs[reference[2]]] * bq;
          uvs.push_back(static_cast<uint32_t>(mUVSets[i].size()));
          mUVSets[i].push_back(uv);
        }
        if (!mNormals.empty() && !face.mNormalIndices.empty()) {
          IndexList& normals = face.mNormalIndices;
          Vector3<double> normal = mNormals[normals[reference[0]]] * bo + mNormals[normals[reference[1]]] * bm +
                                   mNormals[normals[reference[2]]] * bq;
          normal.normalize();
          normals.push_back(static_cast<uint32_t>(mNormals.size()));
          mNormals.push_back(normal);
        }
      }
    }
    face.mPoints.clear();
  }
  for (const BooleanIntersectionSegment& segment : segments) {
    const uint32_t a = points[segment.mPointA].mElement[mOperand];
    const uint32_t b = points[segment.mPointB].mElement[mOperand];
    // The edge joins the face's edge list, so triangulateFace later receives it as a constraint.
    const uint32_t e = addEdge(a, b, segment.mFace[mOperand], false, -1, false);
    mEdges[e].mOnIntersection = true;
  }
}

} // namespace util
