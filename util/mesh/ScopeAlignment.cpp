//===- util/mesh/ScopeAlignment.cpp - Lowest face and edge, edge frames ---===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace util {

namespace {

/// The tolerance within which a corner lies at the level y0 (relative).
double bottomTolerance(double y0) {
  return std::max(kBottomToleranceMin, std::fabs(y0 * kBottomToleranceRelative));
}

/// \p value modulo \p n, never negative. \pre n > 0
int64_t wrapIndex(int64_t value, int64_t n) {
  // The C++ remainder takes the sign of the dividend: -1 % 4 is -1, which becomes 3.
  const int64_t r = value % n;
  return r < 0 ? r + n : r;
}

// Without any points the answer is kLargestFloat.
double lowestY(const std::vector<Vector3<double>>& coords) {
  double minY = kLargestFloat;
  for (const Vector3<double>& p : coords)
    minY = std::min(minY, p.y);
  return minY;
}

} // namespace

// Computes the edge direction and the in-plane axis across it after applying the transform. A face
// without corners leaves both outputs as the caller set them, and corner wraps round the face.
void Mesh::getFaceEdgeFrame(const MeshFace& face, const Matrix<double>& transform, uint32_t corner,
                            Vector3<double>& xAxis, Vector3<double>& zAxis) const {
  const uint32_t n = face.getCornerCount();
  if (n == 0)
    return;
  auto point = [&](uint32_t k) {
    Vector3<double> p;
    return transform.transformPoint(p, mVertexCoords[face.mVertexIndices[k % n]]);
  };
  uint32_t start = corner % n;
  Vector3<double> s = point(start + 1) - point(start);
  double length = s.length();
  // Edges shorter than 0.0008 are passed over, at most once round the face.
  for (uint32_t tried = 1; length < kSelectorEdgeMinLength && tried < n; ++tried) {
    start = (start + 1) % n;
    s = point(start + 1) - point(start);
    length = s.length();
  }
  // If every edge is short, the loop stops on the last one tried, and its length alone decides
  // between its direction and the fixed x axis.
  xAxis = length < kEdgeFrameMinLength ? Vector3<double>(1, 0, 0) : s * (1.0 / length);
  Matrix<double> cofactors;
  // Normals go through the cofactors so that they stay perpendicular under uneven scaling. With
  // scale (2, 1, 1), normal (1, 1, 0) becomes (1, 2, 0), still perpendicular to the edge (1, -1,
  // 0), which becomes (2, -1, 0).
  cofactorMatrix4(transform, cofactors);
  Vector3<double> normal;
  cofactors.transformDirection(normal, face.mNormal);
  normal.normalize();
  zAxis = normal.cross(xAxis);
  // The cross product has length 1 only if the normal and xAxis are perpendicular, which the
  // fallback axis does not guarantee.
  zAxis.normalize();
}

// Among the faces with a corner at the mesh's lowest level, picks the first whose normal is about
// as vertical as the best one's. Two passes are needed because the best value is known only after
// all candidates are seen. Without candidates the answer is 0.
void Mesh::findLowestFace(uint32_t& face) const {
  const double minY = lowestY(mVertexCoords);
  const double level = minY + bottomTolerance(minY);
  std::vector<uint32_t> candidates;
  double steepest = 0.0;
  for (uint32_t f = 0; f < mFaces.size(); ++f) {
    const IndexList& corners = mFaces[f].mVertexIndices;
    if (std::any_of(corners.begin(), corners.end(), [&](uint32_t v) { return mVertexCoords[v].y <= level; })) {
      candidates.push_back(f);
      // Despite its name, steepest holds the largest |normal.y|, that is, the most horizontal face
      // found so far.
      steepest = std::max(steepest, std::fabs(mFaces[f].mNormal.y));
    }
  }
  face = 0;
  for (uint32_t f : candidates)
    if (steepest - std::fabs(mFaces[f].mNormal.y) < kHorizontalNormalSlack) {
      face = f;
      return;
    }
}

// Edge k runs from corner k to corner k + 1. Edges with both ends at the face's own lowest level
// come first, the longest winning; failing those, the edge with one end there whose other end is
// lowest. A face without corners leaves edge unchanged.
void Mesh::findLowestEdgeOfFace(uint32_t faceIndex, uint32_t& edge) const {
  const MeshFace& face = mFaces[faceIndex];
  const uint32_t n = face.getCornerCount();
  if (n == 0)
    return;
  auto point = [&](uint32_t k) -> const Vector3<double>& { return mVertexCoords[face.mVertexIndices[k % n]]; };
  double minY = kLargestFloat;
  for (uint32_t k = 0; k < n; ++k)
    minY = std::min(minY, point(k).y);
  const double tolerance = bottomTolerance(minY);
  auto atBottom = [&](uint32_t k) { return std::fabs(point(k).y - minY) <= tolerance; };
  std::vector<uint32_t> both, one;
  for (uint32_t k = 0; k < n; ++k) {
    const int ends = int(atBottom(k)) + int(atBottom(k + 1));
    if (ends == 2)
      both.push_back(k);
    else if (ends == 1)
      one.push_back(k);
  }
  // The 0.1 % margins let a later edge win only when clearly longer, and
  // win near-ties of height.
  if (!both.empty()) {
    // Preset because the loop picks nothing when all the bottom edges have zero length.
    edge = both[0];
    double value = 0.0;
    for (uint32_t k : both) {
      // The lengths are compared squared, so the margin applies to the squares.
      const double squared = (point(k + 1) - point(k)).lengthSquared();
      if (squared > kSelectorMargin * value) {
        edge = k;
        value = squared;
      }
    }
    return;
  }
  double value = kLargestFloat;
  for (uint32_t k : one) {
    const double high = std::max(point(k).y, point(k + 1).y);
    if (high < kSelectorMargin * value) {
      edge = k;
      value = high;
    }
  }
}

// Collects the edges that meet the mesh's lowest level and narrows them in turn by slope, by how
// horizontal their face is, and by length; the lowest face and edge index settles what remains.
void Mesh::findLowestEdge(uint32_t& faceOut, uint32_t& edgeOut) const {
  struct Record {
    uint32_t face, edge;
    double length, angle, normalY;
  };
  const double minY = lowestY(mVertexCoords);
  std::vector<Record> records;
  double leastAngle = kLargestFloat;
  for (uint32_t i = 0; i < mFaces.size(); ++i) {
    const MeshFace& face = mFaces[i];
    const uint32_t n = face.getCornerCount();
    auto point = [&](uint32_t k) -> const Vector3<double>& { return mVertexCoords[face.mVertexIndices[k % n]]; };
    for (uint32_t j = 0; j < n; ++j) {
      if (!(std::fabs(point(j).y - minY) < kLowestLevelHeight))
        continue;
      // The incoming edge, then the outgoing one.
      for (uint32_t e : {(j + n - 1) % n, j}) {
        const Vector3<double> d = point(e + 1) - point(e);
        const double length = d.length();
        if (length < kSelectorEdgeMinLength)
          continue;
        const Vector3<double> u = d * (1.0 / length);
        Vector3<double> h(u.x, 0.0, u.z);
        const double horizontal = h.length();
        // A vertical edge has no horizontal direction to measure its slope against, so it is left
        // out.
        if (horizontal < kSelectorEdgeMinLength)
          continue;
        h *= 1.0 / horizontal;
        const double angle = angleBetweenUnitVectors(u, h);
        records.push_back({i, e, length, angle, std::fabs(face.mNormal.y)});
        leastAngle = std::min(leastAngle, angle);
      }
    }
  }
  auto keepIf = [&](auto keep) {
    records.erase(std::remove_if(records.begin(), records.end(), [&](const Record& r) { return !keep(r); }),
                  records.end());
  };
  // Each filter takes its reference value from the survivors of the one before, so the order sets
  // the priority: a flatter face cannot rescue a steeper edge.
  keepIf([&](const Record& r) { return std::fabs(r.angle - leastAngle) < kEdgeSlopeSlack; });
  double flattest = 0.0;
  for (const Record& r : records)
    flattest = std::max(flattest, r.normalY);
  keepIf([&](const Record& r) { return flattest - r.normalY < kHorizontalNormalSlack; });
  double longest = 0.0;
  for (const Record& r : records)
    longest = std::max(longest, r.length);
  // Unlike the two slacks above, this one scales with the longest edge, so it works the same for
  // small and large meshes.
  keepIf([&](const Record& r) { return longest - r.length <= longest * kSelectorLengthSlack; });
  faceOut = 0;
  edgeOut = 0;
  if (records.empty())
    return;
  const auto best = std::min_element(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return a.face != b.face ? a.face < b.face : a.edge < b.edge;
  });
  faceOut = best->face;
  edgeOut = best->edge;
}

// Turns any face and edge number, negative or too large, into valid indices. With holes, face
// counts outer faces only, and edge runs on from the outer face's corners through those of its
// holes. The sign of type flips when the result lies in a hole. A mesh without faces changes
// nothing.
void Mesh::normalizeFaceEdgeIndex(int32_t& type, int32_t& face, int32_t& edge) const {
  if (mFaces.empty())
    return;
  if (mHoles.empty()) {
    const uint32_t chosen = uint32_t(wrapIndex(face, int64_t(mFaces.size())));
    const int64_t corners = mFaces[chosen].getCornerCount();
    face = int32_t(chosen);
    edge = corners > 0 ? int32_t(wrapIndex(edge, corners)) : 0;
    return;
  }
  const FaceHoleMap holes(mHoles);
  IndexList outer;
  for (uint32_t f = 0; f < mFaces.size(); ++f)
    if (!holes.isHole(f))
      outer.push_back(f);
  // A hole list naming every face as a hole leaves no outer face to count:
  // the faces are then numbered as they stand.
  const bool countOuterOnly = !outer.empty();
  const int64_t count = countOuterOnly ? int64_t(outer.size()) : int64_t(mFaces.size());
  uint32_t chosen = uint32_t(wrapIndex(face, count));
  int64_t corner = edge;
  if (countOuterOnly) {
    // Maps the position among outer faces back to a mesh index: if face 1 is a hole of face 0,
    // number 1 means face 2, and so does -1 in a mesh of three faces.
    chosen = outer[chosen];
    const IndexList* own = holes.getHoles(chosen);
    int64_t total = mFaces[chosen].getCornerCount();
    if (own != nullptr)
      for (uint32_t hole : *own)
        total += mFaces[hole].getCornerCount();
    if (total > 0) {
      corner = wrapIndex(corner, total);
      // first is the combined number of the current hole's first corner. With an outer face and
      // one hole of 4 corners each, edge 5 is the hole's corner 1, and -1 wraps to 7, its corner
      // 3.
      int64_t first = mFaces[chosen].getCornerCount();
      if (corner >= first && own != nullptr)
        for (uint32_t hole : *own) {
          const int64_t n = mFaces[hole].getCornerCount();
          if (corner < first + n) {
            chosen = hole;
            corner -= first;
            break;
          }
          first += n;
        }
    }
  }
  // The second wrap matters when all faces are listed as holes, since corner is then still the
  // caller's raw number.
  const int64_t corners = mFaces[chosen].getCornerCount();
  face = int32_t(chosen);
  edge = corners > 0 ? int32_t(wrapIndex(corner, corners)) : 0;
  if (holes.isHole(chosen))
    type = -type;
}

} // namespace util
