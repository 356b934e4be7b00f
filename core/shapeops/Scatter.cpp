//===- core/shapeops/Scatter.cpp - Points in, on or inside the current shape ===//
//
// The scope distributions draw in the unit box (uniform, mapped by the
// scaled scope frame) or per scope axis (normal, truncated to the scope and
// mapped by the unscaled frame). The surface and volume distributions work
// on one merged copy of the geometry in the scope's frame, triangulated by
// the processor's triangulator: surface points are picked by area in
// triangle order, volume points are scope points kept when inside.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/Scatter.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapeops/ShapeOps.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"

#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/ToIntChecked.h"
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace ShapeOps {
namespace {

using util::Vector3;
using V = Vector3<double>;

// Vertices are welded at this distance before the surface is tested for being closed.
constexpr double kVolumeWeldDistance = 1e-8;
// Faces smaller than this are dropped after welding and before the closedness test.
constexpr double kVolumeMinFaceArea = 1e-6;
// A smaller total area is reported as zero, since picking by area needs some area to divide among
// the triangles.
constexpr double kMinSurfaceArea = 1e-8;
/// Lines through the point along a triangle's normal whose system has a
/// determinant below this in magnitude miss the triangle.
constexpr double kNormalHitDeterminant = 1e-5;
// As a squared length this is a segment of about 3e-13; shorter ones are treated as a point, which
// also avoids a division by zero.
constexpr double kDegenerateSegmentSquared = 1e-25;
/// The largest single-precision value: where the closest-point search starts.
constexpr double kFarthest = 3.4028234663852886e38;
// Upper limit on the number of points when the processor has no derivation context to supply one.
constexpr int64_t kDefaultMaxDerivationWidth = 100000;

/// The shape's geometry as one mesh in the frame in which its scope is
/// given; null without a mesh.
std::unique_ptr<util::Mesh> geometryInScopeFrame(const Shape& shape) {
  // A null first mesh means no geometry at all, while null meshes after it are skipped.
  const std::vector<util::Mesh*>& meshes = shape.mGeometry->mMeshes;
  if (meshes.empty() || meshes.front() == nullptr)
    return nullptr;
  // Merging works on a copy, so the shape's own meshes are not changed by appending.
  util::Mesh merged(*meshes.front());
  for (size_t k = 1; k < meshes.size(); ++k)
    if (meshes[k] != nullptr)
      merged.append(*meshes[k], false, false);
  // The unscaled scope matrix is combined with the geometry's transform for the current scope
  // size. The mesh then lies in the same frame as the drawn points, so the two can be compared
  // directly.
  util::Matrix<double> transform = shape.getScopeMatrix();
  util::multiplyMatrix4InPlace(transform, shape.mGeometry->computeScopeTransform(shape.mScopeSize));
  return std::make_unique<util::Mesh>(merged, transform);
}

// Fills the caller's point list for one distribution. The random numbers come from the current
// shape, so the order and number of draws decide the result, and changing either moves the points
// for a given seed. A false answer means the list is not usable as it stands.
class Distributions {
public:
  Distributions(Processor& processor, ScatterPoints& out) : mProcessor(processor), mOut(out) {}

  bool inScopeUniform(int64_t n) {
    Shape& shape = current();
    const util::Matrix<double> S = shape.getScopeMatrixScaled();
    mOut.mPoints.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      // Three named values fix the order in which x, y and z are drawn; as function arguments
      // their evaluation order would be unspecified.
      const double u1 = shape.mRandom.uniform();
      const double u2 = shape.mRandom.uniform();
      const double u3 = shape.mRandom.uniform();
      V p;
      // The scaled matrix turns the unit box into the scope, so the draws need no scaling by the
      // size.
      S.transformPoint(p, V(u1, u2, u3));
      mOut.mPoints.push_back(p);
    }
    return true;
  }

  // Treats the triangles as stretches of one line as long as their total area. Random positions on
  // that line choose the triangles, and a second pair of draws places a point within the chosen
  // one.
  bool onSurfaceUniform(int64_t n) {
    Shape& shape = current();
    const std::unique_ptr<util::Mesh> triangles = surfaceTriangles(shape, L"distributeOnSurfaceUniform");
    if (!triangles)
      return false;
    // Areas are kept by face index because the walk below adds them up again in the same order.
    std::vector<double> areas;
    areas.reserve(triangles->mFaces.size());
    double total = 0.0;
    for (const util::MeshFace& face : triangles->mFaces) {
      areas.push_back(util::computeFaceArea(triangles->mVertexCoords, face, face.mNormal));
      total += areas.back();
    }
    if (total < kMinSurfaceArea) {
      mProcessor.reportError(L"distributeOnSurfaceUniform() : triangulated geometry has zero area!");
      return false;
    }
    // Equal values are one point: an ordered set, as the values are drawn.
    std::set<double> values;
    // The positions are drawn before any point is placed. With areas 1 and 3, a draw of 0.2
    // becomes 0.8 and falls in the first triangle, while 0.5 becomes 2 and falls in the second.
    for (int64_t i = 0; i < n; ++i)
      values.insert(shape.mRandom.uniform() * total);
    auto next = values.begin();
    // Repeating the additions of the total in the same order makes this sum end on the same value,
    // so a position close to the total is not lost to rounding.
    double running = 0.0;
    for (size_t t = 0; t < triangles->mFaces.size() && next != values.end(); ++t) {
      running += areas[t];
      const util::MeshFace& face = triangles->mFaces[t];
      const V& c0 = triangles->mVertexCoords[face.mVertexIndices[0]];
      const V& c1 = triangles->mVertexCoords[face.mVertexIndices[1]];
      const V& c2 = triangles->mVertexCoords[face.mVertexIndices[2]];
      // The iterator carries on from one triangle to the next, which works because the positions
      // are sorted.
      for (; next != values.end() && *next <= running; ++next) {
        double p = shape.mRandom.uniform();
        double q = shape.mRandom.uniform();
        // Two free draws cover a parallelogram; the half outside the triangle is folded back.
        // Draws 0.9 and 0.4 become 0.1 and 0.6, leaving 0.3 for the third corner instead of -0.3.
        if (p + q > 1.0) {
          p = 1.0 - p;
          q = 1.0 - q;
        }
        // Point and normal are added together so that the same index finds both later.
        mOut.mPoints.push_back(c0 * p + c1 * q + c2 * (1.0 - p - q));
        mOut.mNormals.push_back(face.mNormal);
      }
    }
    return true;
  }

  // Draws points of the scope and keeps those inside the closed mesh. Thin volumes in a large
  // scope therefore cost more attempts per point.
  bool inVolumeUniform(int64_t n) {
    Shape& shape = current();
    const std::unique_ptr<util::TriangleMesh> volume = volumeTriangles(shape, L"distributeInVolumeUniform");
    if (!volume)
      return false;
    const util::Matrix<double> S = shape.getScopeMatrixScaled();
    mOut.mPoints.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      bool found = false;
      // The number of attempts is bounded for each point separately, so a volume that is hardly
      // ever hit ends in failure and not in an endless loop.
      for (int32_t attempt = 0; attempt < kScatterVolumeTries && !found; ++attempt) {
        const double u1 = shape.mRandom.uniform();
        const double u2 = shape.mRandom.uniform();
        const double u3 = shape.mRandom.uniform();
        V p;
        S.transformPoint(p, V(u1, u2, u3));
        if (util::isPointInsideMesh(p, *volume)) {
          mOut.mPoints.push_back(p);
          found = true;
        }
      }
      // A closed surface may enclose nothing (a sheet and its reverse).
      if (!found) {
        // Points found so far are dropped because the surface fallback appends to the same list
        // and adds normals, which must match the points by index.
        mOut.mPoints.clear();
        return false;
      }
    }
    return true;
  }

  // Turns the selectors into a mean and a deviation per axis, then runs the distribution of the
  // chosen domain. An unknown domain answers false.
  bool normal(int32_t domain, int32_t mean, int32_t scale, double deviation, int64_t n) {
    const V& size = current().mScopeSize;
    // The mean starts at the middle of the scope, and a face selector moves one coordinate of it.
    // For a size of (4, 6, 2), MEAN_TOP gives (2, 6, 1).
    V M(size.x / 2.0, size.y / 2.0, size.z / 2.0);
    switch (mean) {
    case MEAN_BACK:
      M.z = 0.0;
      break;
    case MEAN_BOTTOM:
      M.y = 0.0;
      break;
    case MEAN_FRONT:
      M.z = size.z;
      break;
    case MEAN_LEFT:
      M.x = 0.0;
      break;
    case MEAN_RIGHT:
      M.x = size.x;
      break;
    case MEAN_TOP:
      M.y = size.y;
      break;
    default:
      break;
    }
    V D(deviation, deviation, deviation);
    // A relative deviation is a fraction of the size along each axis: 0.5 with a size of (4, 6, 2)
    // gives (2, 3, 1). Otherwise the one value applies to the three axes unchanged.
    if (scale == ShapeOps::REL)
      D = V(size.x * deviation, size.y * deviation, size.z * deviation);
    switch (domain) {
    case DOMAIN_SCOPE:
      return inScopeNormal(M, D, n);
    case DOMAIN_SURFACE:
      return onSurfaceNormal(M, D, n);
    case DOMAIN_VOLUME:
      // A failed volume run has already emptied the points, so the surface run starts from an
      // empty list.
      if (inVolumeNormal(M, D, n))
        return true;
      mProcessor.reportWarning(L"Normal distribution in volume failed, defaulting to surface.");
      return onSurfaceNormal(M, D, n);
    default:
      return false;
    }
  }

private:
  Shape& current() { return *mProcessor.mShapeStack.top(true); }

  /// A point of the scope drawn per axis around \p M, in the scope's frame.
  V normalScopePoint(Shape& shape, const util::Matrix<double>& F, const V& M, const V& D) {
    // The draws are already in scope units, which is why callers pass the unscaled matrix; the
    // scaled one would apply the size a second time.
    const V& size = shape.mScopeSize;
    const double x = shape.normalRandInScope(size.x, M.x, D.x);
    const double y = shape.normalRandInScope(size.y, M.y, D.y);
    const double z = shape.normalRandInScope(size.z, M.z, D.z);
    V p;
    F.transformPoint(p, V(x, y, z));
    return p;
  }

  bool inScopeNormal(const V& M, const V& D, int64_t n) {
    Shape& shape = current();
    const util::Matrix<double> F = shape.getScopeMatrix();
    mOut.mPoints.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
      mOut.mPoints.push_back(normalScopePoint(shape, F, M, D));
    return true;
  }

  // Draws normal points in the scope and moves each to the nearest place on the surface, taking
  // that triangle's normal along.
  bool onSurfaceNormal(const V& M, const V& D, int64_t n) {
    Shape& shape = current();
    const std::unique_ptr<util::Mesh> triangles = surfaceTriangles(shape, L"distributeOnSurfaceNormal");
    if (!triangles)
      return false;
    const util::Matrix<double> F = shape.getScopeMatrix();
    // The tree is built once for the n queries. It keeps a reference to the triangles, which
    // therefore have to outlive it.
    const ClosestPointSearch search(*triangles);
    for (int64_t i = 0; i < n; ++i) {
      V point, normal;
      search.find(normalScopePoint(shape, F, M, D), point, normal);
      mOut.mPoints.push_back(point);
      mOut.mNormals.push_back(normal);
    }
    return true;
  }

  bool inVolumeNormal(const V& M, const V& D, int64_t n) {
    Shape& shape = current();
    const std::unique_ptr<util::TriangleMesh> volume = volumeTriangles(shape, L"distributeInVolumeNormal");
    if (!volume)
      return false;
    const util::Matrix<double> F = shape.getScopeMatrix();
    for (int64_t i = 0; i < n; ++i) {
      bool found = false;
      // Each point gets its own budget of attempts; a mean far outside the volume with a small
      // deviation can use it up.
      for (int32_t attempt = 0; attempt < kScatterNormalVolumeTries && !found; ++attempt) {
        const V p = normalScopePoint(shape, F, M, D);
        if (util::isPointInsideMesh(p, *volume)) {
          mOut.mPoints.push_back(p);
          found = true;
        }
      }
      if (!found) {
        mProcessor.reportWarning(
            L"distributeInVolumeNormal() : did not find point inside volume - check mean and stddev.");
        // One point without a hit discards the whole run, so the fallback does not mix volume
        // points with surface points.
        mOut.mPoints.clear();
        return false;
      }
    }
    return true;
  }

  /// The triangles of every face of the geometry, or null after the
  /// distribution's "no triangulated geometry" error.
  std::unique_ptr<util::Mesh> surfaceTriangles(const Shape& shape, const wchar_t* distribution) {
    std::unique_ptr<util::Mesh> geometry = geometryInScopeFrame(shape);
    std::unique_ptr<util::Mesh> triangles;
    // Missing geometry leaves the result null and so ends in the same error as a triangulation
    // without faces.
    if (geometry)
      triangles = mProcessor.mRunCache->getOrCreateTriangulator().triangulateMesh(*geometry, nullptr, false);
    if (!triangles || triangles->mFaces.empty()) {
      mProcessor.reportError(std::wstring(distribution) + L"() : no triangulated geometry!");
      return nullptr;
    }
    return triangles;
  }

  /// The triangles of the closed, welded geometry; null after a warning
  /// (not closed) or the distribution's error (no triangles).
  std::unique_ptr<util::TriangleMesh> volumeTriangles(const Shape& shape, const wchar_t* distribution) {
    std::unique_ptr<util::Mesh> geometry = geometryInScopeFrame(shape);
    if (geometry) {
      // Welding comes first so that neighbouring faces can share vertices, and tiny faces go next;
      // testing earlier could call a solid open because of duplicate vertices or slivers.
      geometry->mergeVertices(kVolumeWeldDistance, 0, 0, false, nullptr, false, nullptr);
      geometry->removeSmallFaces(kVolumeMinFaceArea, false);
      if (!geometry->isClosedSurface()) {
        mProcessor.reportWarning(L"Geometry is not closed, can not distribute in volume.");
        return nullptr;
      }
    }
    std::unique_ptr<util::TriangleMesh> triangles;
    if (geometry)
      triangles = mProcessor.mRunCache->getOrCreateTriangulator().triangulateToTriangleMesh(
          *geometry, std::make_unique<util::TriangleMesh::Points>(geometry->mVertexCoords), 0);
    // Fewer than three indices do not make up even one triangle.
    if (!triangles || triangles->mIndices->size() < 3) {
      mProcessor.reportError(std::wstring(distribution) + L"() : no triangulated geometry!");
      return nullptr;
    }
    return triangles;
  }

  Processor& mProcessor;
  // Results are appended here and not returned, so a second distribution run on the same object
  // continues the same list.
  ScatterPoints& mOut;
};

/// The point of segment a-b closest to p.
V closestOnSegment(const V& p, const V& a, const V& b) {
  // Projects p onto the line through a and b and clamps the result to the segment. For a = (0, 0,
  // 0), b = (4, 0, 0) and p = (1, 3, 0), t is 4 / 16 = 0.25 and the answer is (1, 0, 0).
  const V d = b - a;
  const double lengthSquared = d.lengthSquared();
  if (lengthSquared < kDegenerateSegmentSquared)
    return a;
  const double t = (p - a).dot(d) / lengthSquared;
  if (t <= 0.0)
    return a;
  if (t >= 1.0)
    return b;
  return a + d * t;
}

} // namespace

namespace {

/// The literal scan's step for one triangle: its candidates (the hit along
/// its normal, else the nearest point of each edge in turn) replace the
/// best only when strictly nearer. Answers whether one did.
bool improveByTriangle(const util::Mesh& triangles, const util::MeshFace& face, const V& p, double& best, V& point,
                       V& normal) {
  if (face.getCornerCount() < 3)
    return false;
  // Solves p + N * t = c0 + e1 * a + e2 * b for a, b and t: where the line through p along the
  // normal meets the triangle's plane, and how far away.
  const V& N = face.mNormal;
  const V& c0 = triangles.mVertexCoords[face.mVertexIndices[0]];
  const V& c1 = triangles.mVertexCoords[face.mVertexIndices[1]];
  const V& c2 = triangles.mVertexCoords[face.mVertexIndices[2]];
  const V e1 = c1 - c0;
  const V e2 = c2 - c0;
  const V h = N.cross(e2);
  const double determinant = e1.dot(h);
  // For a unit normal of the triangle's plane the determinant's magnitude is twice the area, so
  // triangles below about 5e-6 skip this test and are measured by their edges.
  if (std::fabs(determinant) >= kNormalHitDeterminant) {
    const V s = p - c0;
    const double a = s.dot(h) / determinant;
    const V q = s.cross(e1);
    const double b = N.dot(q) / determinant;
    // These three conditions say that the foot of the perpendicular lies within the triangle or on
    // its border.
    if (a >= 0.0 && b >= 0.0 && a + b <= 1.0) {
      const double t = e2.dot(q) / determinant;
      // This equals the distance only while the face normal has unit length.
      const double distance = std::fabs(t);
      // With the foot inside the triangle no edge can be nearer, so the edges need no test. The
      // negated comparison also turns away a NaN distance.
      if (!(distance < best))
        return false;
      best = distance;
      point = p + N * t;
      normal = N;
      return true;
    }
  }
  bool improved = false;
  const V* corners[3] = {&c0, &c1, &c2};
  for (int k = 0; k < 3; ++k) {
    // The modulo closes the outline with the edge from the last corner to the first. On equal
    // distances the earlier edge is kept.
    const V onEdge = closestOnSegment(p, *corners[k], *corners[(k + 1) % 3]);
    const double d = (onEdge - p).length();
    if (d < best) {
      best = d;
      point = onEdge;
      normal = N;
      improved = true;
    }
  }
  return improved;
}

// A lower bound for the distance from p to anything in the box, and 0 for a point inside. For a
// box from 0 to 1 on each axis and p = (4, 5, 0.5), the parts are 3, 4 and 0 and the result is 5.
double distanceToBox(const util::BoundingBox& box, const V& p) {
  double sum = 0.0;
  for (size_t a = 0; a < 3; ++a) {
    const double d = p[a] < box[a] ? box[a] - p[a] : (p[a] > box[a + 3] ? p[a] - box[a + 3] : 0.0);
    sum += d * d;
  }
  return std::sqrt(sum);
}

} // namespace

bool closestPointOnMesh(const util::Mesh& triangles, const V& p, V& point, V& normal) {
  double best = kFarthest;
  bool any = false;
  // The call stands left of the "or" on purpose: the other way round, the first success would stop
  // later triangles from being examined. Passing the running best along makes the first face win a
  // tie.
  for (const util::MeshFace& face : triangles.mFaces)
    any = improveByTriangle(triangles, face, p, best, point, normal) || any;
  return any;
}

// Prepares one box per face and a tree over them. The boxes stay indexed by face, while mOrder is
// the list that build rearranges.
ClosestPointSearch::ClosestPointSearch(const util::Mesh& triangles) : mTriangles(triangles) {
  const size_t n = triangles.mFaces.size();
  mOrder.reserve(n);
  mBoxes.reserve(n);
  for (uint32_t f = 0; f < n; ++f) {
    const util::MeshFace& face = triangles.mFaces[f];
    // The box starts inside out, so the first corner sets both its minimum and its maximum.
    util::BoundingBox box{kFarthest, kFarthest, kFarthest, -kFarthest, -kFarthest, -kFarthest};
    for (uint32_t c = 0; c < face.getCornerCount() && c < 3; ++c)
      for (size_t a = 0; a < 3; ++a) {
        box[a] = std::min(box[a], triangles.mVertexCoords[face.mVertexIndices[c]][a]);
        box[a + 3] = std::max(box[a + 3], triangles.mVertexCoords[face.mVertexIndices[c]][a]);
      }
    mBoxes.push_back(box);
    mOrder.push_back(f);
  }
  // An empty mesh gets no nodes, which find checks before it touches the root.
  if (n > 0)
    build(0, static_cast<uint32_t>(n));
}

// Builds the subtree over the range of mOrder from first up to, but not including, end, and
// answers its node's index. The node is added before its children, which puts the root at index 0.
uint32_t ClosestPointSearch::build(uint32_t first, uint32_t end) {
  const auto index = static_cast<uint32_t>(mNodes.size());
  mNodes.emplace_back();
  util::BoundingBox box{kFarthest, kFarthest, kFarthest, -kFarthest, -kFarthest, -kFarthest};
  for (uint32_t i = first; i < end; ++i)
    for (size_t a = 0; a < 3; ++a) {
      box[a] = std::min(box[a], mBoxes[mOrder[i]][a]);
      box[a + 3] = std::max(box[a + 3], mBoxes[mOrder[i]][a + 3]);
    }
  // Nodes are reached by index throughout, because the recursive calls grow mNodes and could leave
  // a reference dangling.
  mNodes[index].mBox = box;
  // A leaf stores its range and sets no children; find recognises it by kNoChild in mLeft.
  if (end - first <= kLeafSize) {
    mNodes[index].mFirst = first;
    mNodes[index].mEnd = end;
    return index;
  }
  // Splitting across the longest side keeps the two halves compact; on equal lengths the lower
  // axis stays.
  size_t axis = 0;
  for (size_t a = 1; a < 3; ++a)
    if (box[a + 3] - box[a] > box[axis + 3] - box[axis])
      axis = a;
  // Splitting by count and not by position halves the range even when many boxes share a centre:
  // 10 to 15 splits at 12 into two and three faces.
  const uint32_t middle = first + (end - first) / 2;
  // The sum is twice the centre, which is enough for comparing. Ties are settled by face index, so
  // the same faces end up on the same side.
  const auto centre = [this, axis](uint32_t f) { return mBoxes[f][axis] + mBoxes[f][axis + 3]; };
  std::nth_element(mOrder.begin() + first, mOrder.begin() + middle, mOrder.begin() + end,
                   [&centre](uint32_t a, uint32_t b) { return centre(a) < centre(b) || (centre(a) == centre(b) && a < b); });
  const uint32_t left = build(first, middle);
  const uint32_t right = build(middle, end);
  mNodes[index].mLeft = left;
  mNodes[index].mRight = right;
  return index;
}

// Gives the answer of the plain scan over the faces while skipping subtrees that cannot contain
// it. The outputs are left untouched when no triangle yields a candidate.
bool ClosestPointSearch::find(const V& p, V& point, V& normal) const {
  if (mNodes.empty())
    return false;
  // The scan's answer is the first triangle, in face order, whose own
  // nearest candidate is nearest of all: keep the least (distance, index)
  // and skip only boxes surely farther (their triangles' candidates lie in
  // them), with a margin for the rounding of the candidates' distances.
  double best = kFarthest;
  // The largest index stands for no face found yet.
  uint32_t bestFace = std::numeric_limits<uint32_t>::max();
  // The margin grows with the best distance; a box that is nearly tied is still opened, since it
  // may hold an equally near triangle with a lower index.
  const auto farther = [&best](double bound) { return bound > best + kPruneMargin * (1.0 + best); };
  std::vector<uint32_t> stack{0};
  while (!stack.empty()) {
    const Node& node = mNodes[stack.back()];
    stack.pop_back();
    if (farther(distanceToBox(node.mBox, p)))
      continue;
    if (node.mLeft == kNoChild) {
      for (uint32_t i = node.mFirst; i < node.mEnd; ++i) {
        const uint32_t f = mOrder[i];
        // The triangle is measured from a fresh start and not against the best so far, since a
        // strict comparison with that would hide an equal distance.
        double own = kFarthest;
        V ownPoint, ownNormal;
        if (!improveByTriangle(mTriangles, mTriangles.mFaces[f], p, own, ownPoint, ownNormal))
          continue;
        // Faces are met in tree order, not face order, so a tie must go to the lower index to
        // match the scan.
        if (own < best || (own == best && f < bestFace)) {
          best = own;
          bestFace = f;
          point = ownPoint;
          normal = ownNormal;
        }
      }
      continue;
    }
    // The nearer child last, so that it is searched first.
    const double left = distanceToBox(mNodes[node.mLeft].mBox, p);
    const double right = distanceToBox(mNodes[node.mRight].mBox, p);
    if (left <= right) {
      stack.push_back(node.mRight);
      stack.push_back(node.mLeft);
    } else {
      stack.push_back(node.mLeft);
      stack.push_back(node.mRight);
    }
  }
  return bestFace != std::numeric_limits<uint32_t>::max();
}

ScatterOutcome distributeScatterPoints(Processor& processor, int32_t domain, double count, bool uniform,
                                       int32_t mean, int32_t scale, double deviation, ScatterPoints& points) {
  // Clearing first means the early exits below leave an empty result, not points from a previous
  // call.
  points.mPoints.clear();
  points.mNormals.clear();
  // Rounded in double and checked before converting: a NaN count (float
  // checks off) is no count at all, a huge one would overflow the
  // conversion or allocate without bound.
  const double rounded = std::nearbyint(count);
  // Rounding goes to the nearest integer with ties to even, so 0.5 counts as zero and 0.6 as one
  // point.
  if (std::isnan(rounded) || rounded == 0.0) {
    processor.reportWarning(L"Processor::scatter(): number of points is zero, aborting execution.");
    return ScatterOutcome::kNoCount;
  }
  if (rounded < 0.0) {
    processor.reportWarning(L"Processor::scatter(): number of points is negative, aborting execution.");
    return ScatterOutcome::kNoCount;
  }
  const int64_t width = processor.mDerivationContext
                            ? int64_t{processor.mDerivationContext->mSettings.maxDerivationWidth}
                            : kDefaultMaxDerivationWidth;
  // A count above the limit is refused and not reduced: with the default limit, 100001 points give
  // none at all.
  const std::optional<int64_t> n = util::toIntChecked<int64_t>(rounded, 1, width);
  if (!n) {
    processor.reportWarning(L"Processor::scatter(): number of points exceeds the maximum derivation width (" +
                            std::to_wstring(width) + L"), aborting execution.");
    return ScatterOutcome::kNoCount;
  }

  Distributions distributions(processor, points);
  bool done = false;
  if (uniform) {
    switch (domain) {
    case DOMAIN_SCOPE:
      done = distributions.inScopeUniform(*n);
      break;
    case DOMAIN_SURFACE:
      done = distributions.onSurfaceUniform(*n);
      break;
    case DOMAIN_VOLUME:
      done = distributions.inVolumeUniform(*n);
      // The uniform volume fallback is made here, while the one for normal distributions is inside
      // Distributions::normal.
      if (!done) {
        processor.reportWarning(L"Uniform distribution in volume failed, defaulting to surface.");
        done = distributions.onSurfaceUniform(*n);
      }
      break;
    default:
      break;
    }
  } else {
    done = distributions.normal(domain, mean, scale, deviation, *n);
  }
  // A failed distribution may leave points behind, so both lists are emptied before the failure is
  // reported.
  if (!done) {
    points.mPoints.clear();
    points.mNormals.clear();
    processor.reportError(L"scatter failed");
    return ScatterOutcome::kFailed;
  }
  return ScatterOutcome::kPoints;
}

void deriveScatteredShapes(Processor& processor, const ScatterPoints& points, int32_t opSeq,
                           const ScatterChildDeriver& derive) {
  // Makes one child per point from the current shape and derives it before the next is made, so
  // the children run in the order of the points.
  Shape& parent = *processor.mShapeStack.top(true);
  SRTracker* const tracker = processor.mSRTracker.get();
  if (tracker)
    tracker->pushNode(SRTracker::KIND_OPERATION);
  // The node closes whichever way the children's runs end.
  struct CloseNode {
    SRTracker* mTracker;
    ~CloseNode() {
      if (mTracker)
        mTracker->popNode();
    }
  } closeNode{tracker};
  parent.startGeometryTracking(false);
  // The children share this one point asset; it is fetched once, before the loop.
  const GeometryAssetProxyRef point = processor.insertGeometryAsset(L"builtin:point", nullptr, true);
  // Surface distributions supply normals, the scope and volume ones do not; without them the
  // children keep a zero rotation.
  const bool oriented = !points.mNormals.empty();
  for (size_t i = 0; i < points.mPoints.size(); ++i) {
    // The child starts as a copy of the parent; its geometry, size, position and rotation are
    // replaced before it is derived.
    auto child = std::make_unique<Shape>(parent, true);
    parent.updateTrackedVertices();
    GTNode::addChildNode(parent.mGTNode, *child);
    child->setGeometryProxy(point);
    V rotation(0.0, 0.0, 0.0);
    if (oriented && i < points.mNormals.size())
      child->computeDirectionFrame(points.mNormals[i], rotation);
    // A point has no extent, so the scope is collapsed and its position alone places the child.
    child->mScopeSize = V(0.0, 0.0, 0.0);
    child->mScopePosition = points.mPoints[i];
    child->mScopeRotation = rotation;
    // An empty callback selects the processor's own derivation. The child is destroyed at the end
    // of the iteration, so a callback must not keep the reference.
    if (derive)
      derive(*child, opSeq);
    else
      processor.deriveChildShape(*child, opSeq);
  }
}

void scatter(Processor& processor, int32_t domain, double count, bool uniform, int32_t mean, int32_t scale,
             double deviation, int32_t opSeq) {
  ScatterPoints points;
  // The other outcomes have already been reported, so no child is made and nothing more is said
  // here.
  if (distributeScatterPoints(processor, domain, count, uniform, mean, scale, deviation, points) !=
      ScatterOutcome::kPoints)
    return;
  deriveScatteredShapes(processor, points, opSeq);
}

namespace {

// The longer signature is treated as normal whatever its third argument holds. The shorter one
// passes a centred mean and a relative default deviation, which matter when the chosen type is not
// uniform.
const ShapeOpRow kScatterRows[] = {
    VRD_SHAPE_OP_ROW("scatter", "Domain,float,DistributionType1,ScatterMean,Scale,float,int",
                     scatter(p, a.i(0), a.f(1), false, a.i(3), a.i(4), a.f(5), a.i(6))),
    VRD_SHAPE_OP_ROW("scatter", "Domain,float,DistributionType,int",
                     scatter(p, a.i(0), a.f(1), a.i(2) == DISTRIBUTION_UNIFORM, MEAN_CENTER, ShapeOps::REL,
                             kScatterDefaultDeviation, a.i(3))),
};

} // namespace

// Makes both forms of scatter known by registering the table above.
void installScatterRows() { installRowTable(kScatterRows, std::size(kScatterRows)); }

} // namespace ShapeOps
