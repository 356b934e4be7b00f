//===- util/cutting/AlongUVInsertion.cpp - An asset laid along uv cells ----===//
//
// Per face: the uv polygon is cleaned of needless corners, every cell an
// edge may cross gets that edge's half-plane, every cell whose centre lies
// inside gets an uncut copy; each cell's copy of the asset is cut by its
// half-planes and mapped onto the face, barycentrically for triangles and
// by inverting the bilinear patch for quads. Only cell borders and cuts are
// welded, so interior detail of the asset stays as it was.
//
//===----------------------------------------------------------------------===//
#include "util/cutting/AlongUVInsertion.h"

#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/cutting/CuttingTolerances.h"
#include "util/cutting/DistanceCut.h"
#include "util/polygon/Box2d.h"
#include "util/polygon/Polygon2d.h"

#include <boost/dynamic_bitset.hpp>

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace util {

namespace {

using Point2 = Vector2<double>;
using Point3 = Vector3<double>;
using HalfPlane = std::array<double, 4>;
using CellKey = std::pair<int64_t, int64_t>;

double cross2(const Point2& a, const Point2& b) { return a.x * b.y - a.y * b.x; }

/// The corners of one face in uv space with their positions and, when
/// heights follow the normals, their normals.
class Mapper {
public:
  Mapper(std::vector<Point2> uvs, std::vector<Point3> positions, std::vector<Point3> normals)
      : mUVs(std::move(uvs)), mPositions(std::move(positions)), mNormals(std::move(normals)) {}
  virtual ~Mapper() = default;
  /// The point of the face at uv (x, z) raised by \p height; false when the
  /// point cannot be placed.
  virtual bool map(double x, double z, double height, Point3& out) const = 0;

protected:
  std::vector<Point2> mUVs;
  std::vector<Point3> mPositions;
  std::vector<Point3> mNormals;
};

class BarycentricMapper final : public Mapper {
public:
  BarycentricMapper(std::vector<Point2> uvs, std::vector<Point3> positions, std::vector<Point3> normals,
                    double twiceArea)
      : Mapper(std::move(uvs), std::move(positions), std::move(normals)), mTwiceArea(twiceArea) {}

  bool map(double x, double z, double height, Point3& out) const override {
    const double D = mTwiceArea;
    if (std::fabs(D) < kDegenerateLength)
      return false;
    const Point2 p{x, z};
    const double w0 = cross2(mUVs[1] - p, mUVs[2] - p);
    const double w1 = cross2(mUVs[2] - p, mUVs[0] - p);
    const double w2 = D - w0 - w1;
    Point3 P = mPositions[0] * w0 + mPositions[1] * w1 + mPositions[2] * w2;
    P = Point3(P.x / D, P.y / D, P.z / D);
    if (mNormals.empty()) {
      P.y += height;
      out = P;
      return true;
    }
    const Point3 n = mNormals[0] * w0 + mNormals[1] * w1 + mNormals[2] * w2;
    const double length = n.length();
    if (length < kDegenerateLength)
      return false;
    const double sign = D > 0.0 ? 1.0 : (D < 0.0 ? -1.0 : 0.0);
    out = P + n * (sign * height / length);
    return true;
  }

private:
  double mTwiceArea;
};

/// P0 + s (P1 - P0) + t (P3 - P0) + st (P0 - P1 + P2 - P3).
Point3 bilinearPoint(double s, double t, double st, const std::vector<Point3>& P) {
  return P[0] + (P[1] - P[0]) * s + (P[3] - P[0]) * t + (P[0] - P[1] + P[2] - P[3]) * st;
}

class BilinearMapper final : public Mapper {
public:
  BilinearMapper(std::vector<Point2> uvs, std::vector<Point3> positions, std::vector<Point3> normals,
                 const bool& counterClockwise)
      : Mapper(std::move(uvs), std::move(positions), std::move(normals)), mCounterClockwise(counterClockwise) {
    const Point2& q0 = mUVs[0];
    const Point2& q1 = mUVs[1];
    const Point2& q2 = mUVs[2];
    const Point2& q3 = mUVs[3];
    mE1 = q1 - q0;
    mE2 = q3 - q0;
    mE12 = q0 - q1 + q2 - q3;
    mA = mE12.x * mE2.y - mE12.y * mE2.x;
    mB0 = mE2.y * mE1.x - mE2.x * mE1.y;
  }

  bool map(double x, double z, double height, Point3& out) const override {
    const double a = x - mUVs[0].x;
    const double b = z - mUVs[0].y;
    const double Bq = a * mE12.y - mE12.x * b + mB0;
    const double Cq = mE1.y * a - mE1.x * b;
    double t = 0.0;
    if (std::fabs(mA) < kAlongUVLinearCoefficient) {
      if (std::fabs(Bq) < kDegenerateLength)
        return false;
      t = -Cq / Bq;
    } else {
      const double discriminant = Bq * Bq - 4.0 * mA * Cq;
      if (discriminant < 0.0)
        return false;
      const double root = std::sqrt(discriminant);
      t = ((mCounterClockwise ? root : -root) - Bq) / (2.0 * mA);
    }
    const double dx = mE12.x * t + mE1.x;
    const double dy = mE12.y * t + mE1.y;
    // Both zero only for a quad folded onto a line at t; dividing would
    // place the point at infinity.
    if (std::fabs(dx) < kDegenerateLength && std::fabs(dy) < kDegenerateLength)
      return false;
    const double s = std::fabs(dx) > std::fabs(dy) ? (a - t * mE2.x) / dx : (b - t * mE2.y) / dy;
    const Point3 P = bilinearPoint(s, t, s * t, mPositions);
    if (mNormals.empty()) {
      out = Point3(P.x, P.y + height, P.z);
      return true;
    }
    const Point3 n = bilinearPoint(s, t, s * t, mNormals);
    const double length = n.length();
    if (length < kDegenerateLength)
      return false;
    out = P + n * (height / length);
    return true;
  }

private:
  Point2 mE1, mE2, mE12;
  double mA = 0.0;
  double mB0 = 0.0;
  const bool& mCounterClockwise;
};

double snapToInteger(double value) {
  const double nearest = std::nearbyint(value);
  return std::fabs(value - nearest) < kAlongUVSnap ? nearest : value;
}

/// The vertex normals of the target in the frame of its transform.
std::vector<Point3> targetNormals(const Mesh& target, const FaceHoleMap& holes, const Matrix<double>& transform) {
  VertexRecordMap lists;
  target.buildVertexRecordMap(lists, nullptr, nullptr);
  std::vector<Point3> normals;
  target.computeSmoothVertexNormals(holes, lists, normals);
  // The transposed inverse is the cofactor matrix over the determinant;
  // only its sign matters once the normals are normalised, and the
  // cofactor matrix needs no division for a flat transform.
  Matrix<double> cofactors;
  cofactorMatrix4(transform, cofactors);
  double determinant = 0.0;
  for (size_t i = 0; i < 3; ++i)
    determinant += cofactors.at(i, 0) * transform.at(i, 0);
  const double sign = determinant < 0.0 ? -1.0 : 1.0;
  for (Point3& n : normals) {
    cofactors.transformDirection(n, n);
    n *= sign;
    n.normalize();
  }
  return normals;
}

/// One face's corners, cleaned of needless ones, and its uv bounding box.
struct FacePolygon {
  std::vector<Point2> mUVs;
  std::vector<Point3> mPositions;
  std::vector<Point3> mNormals;
  double mMinX = 0.0, mMinY = 0.0, mMaxX = 0.0, mMaxY = 0.0;
};

void collectCorners(const Mesh& target, const MeshFace& face, uint32_t uvSet, const std::vector<Point3>& coords,
                    const std::vector<Point3>& normals, FacePolygon& out) {
  out.mUVs.clear();
  out.mPositions.clear();
  out.mNormals.clear();
  if (!face.mIndexLayers.hasLayer(uvSet))
    return;
  const std::vector<Point2>& uvs = target.mUVSets[uvSet];
  const uint32_t n = face.getCornerCount();
  for (uint32_t c = 0; c < n; ++c) {
    const uint32_t uv = face.mIndexLayers.at(uvSet, c);
    const uint32_t vertex = face.mVertexIndices[c];
    if (uv >= uvs.size() || vertex >= coords.size()) {
      // A record that breaks the mesh's invariants has no usable polygon.
      out.mUVs.clear();
      return;
    }
    out.mUVs.emplace_back(snapToInteger(uvs[uv].x), -snapToInteger(uvs[uv].y));
    out.mPositions.push_back(coords[vertex]);
    if (!normals.empty())
      out.mNormals.push_back(normals[vertex]);
  }
}

/// Drops corners whose neighbours nearly coincide or that lie nearly on
/// the chord of their neighbours; a dropped corner's place is looked at
/// again, corners that stayed are not.
void cleanCorners(FacePolygon& polygon) {
  std::vector<Point2>& uvs = polygon.mUVs;
  bool first = true;
  size_t j = 0;
  while (j < uvs.size()) {
    const size_t n = uvs.size();
    const Point2& previous = uvs[(j + n - 1) % n];
    const Point2& next = uvs[(j + 1) % n];
    const Point2 chord = next - previous;
    const double length = std::sqrt(chord.x * chord.x + chord.y * chord.y);
    bool drop = length <= kDegenerateLength || length < kAlongUVCornerTolerance;
    if (!drop)
      drop = std::fabs(cross2(chord, uvs[j] - previous)) / length < kAlongUVCornerTolerance;
    if (drop) {
      uvs.erase(uvs.begin() + static_cast<std::ptrdiff_t>(j));
      polygon.mPositions.erase(polygon.mPositions.begin() + static_cast<std::ptrdiff_t>(j));
      if (!polygon.mNormals.empty())
        polygon.mNormals.erase(polygon.mNormals.begin() + static_cast<std::ptrdiff_t>(j));
      continue;
    }
    const Point2& p = uvs[j];
    if (first) {
      polygon.mMinX = polygon.mMaxX = p.x;
      polygon.mMinY = polygon.mMaxY = p.y;
      first = false;
    } else {
      polygon.mMinX = std::min(polygon.mMinX, p.x);
      polygon.mMaxX = std::max(polygon.mMaxX, p.x);
      polygon.mMinY = std::min(polygon.mMinY, p.y);
      polygon.mMaxY = std::max(polygon.mMaxY, p.y);
    }
    ++j;
  }
}

/// The cells an edge may cross get its half-plane: the side of the edge
/// the polygon lies on (left for a counter-clockwise polygon).
void addEdgeCells(const Point2& r, const Point2& s, bool counterClockwise, std::map<CellKey, std::vector<HalfPlane>>& cells,
                  AlongUVCounters& counters) {
  Point2 direction = s - r;
  double length = 0.0;
  normalizeSafe2d(direction, length);
  const Point2 normal = counterClockwise ? Point2(-direction.y, direction.x) : Point2(direction.y, -direction.x);
  const HalfPlane plane{normal.x, 0.0, normal.y, -(normal.x * r.x + normal.y * r.y)};
  const auto k0 = static_cast<int64_t>(std::floor(std::min(r.x, s.x)));
  const auto k1 = static_cast<int64_t>(std::ceil(std::max(r.x, s.x))) - 1;
  const auto j0 = static_cast<int64_t>(std::floor(std::min(r.y, s.y)));
  const auto j1 = static_cast<int64_t>(std::ceil(std::max(r.y, s.y))) - 1;
  for (int64_t k = k0; k <= k1; ++k)
    for (int64_t j = j0; j <= j1; ++j) {
      ++counters.mCellVisits;
      const Box2d box{static_cast<double>(k), static_cast<double>(j), static_cast<double>(k + 1),
                      static_cast<double>(j + 1)};
      const uint32_t codeR = box.outcode(r, kAlongUVCutTolerance);
      const uint32_t codeS = box.outcode(s, kAlongUVCutTolerance);
      if (!box.rejectsSegment(r, s, codeR, codeS))
        cells[CellKey(k, j)].push_back(plane);
    }
}

/// Cuts \p copy by every half-plane, as long as something is left; the
/// vertices the cuts create join \p marks.
void cutByHalfPlanes(Mesh& copy, const std::vector<HalfPlane>& planes, bool tall,
                     boost::dynamic_bitset<uint32_t>& marks) {
  std::vector<double> distances;
  std::unique_ptr<Mesh> other;
  for (const HalfPlane& plane : planes) {
    if (copy.isEmpty())
      return;
    computePlaneDistances(copy, distances, plane, kAlongUVCutTolerance);
    copy.cutByDistances(distances, tall, other, false, nullptr, kCutByVertices, kAlongUVCutTolerance, false, &marks);
    marks.resize(copy.mVertexCoords.size(), false);
  }
}

} // namespace

std::unique_ptr<Mesh> insertMeshAlongUV(const Mesh& asset, const Matrix<double>& assetTransform, uint32_t uvSet,
                                        const Mesh& target, const Matrix<double>& targetTransform,
                                        double heightFactor, bool normalHeights, uint8_t& flags,
                                        AlongUVCounters* counters) {
  AlongUVCounters localCounters;
  AlongUVCounters& count = counters != nullptr ? *counters : localCounters;
  if (uvSet >= Mesh::kUVSetCount)
    return nullptr;
  const FaceHoleMap holes(target.mHoles);
  auto result = std::make_unique<Mesh>(asset.mName);
  boost::dynamic_bitset<uint32_t> resultMarks;

  std::vector<Point3> coords(target.mVertexCoords.size());
  for (size_t i = 0; i < coords.size(); ++i)
    targetTransform.transformPoint(coords[i], target.mVertexCoords[i]);
  std::vector<Point3> normals;
  if (normalHeights)
    normals = targetNormals(target, holes, targetTransform);

  Mesh tile(asset);
  tile.removeNormals();
  tile.transform(assetTransform);
  bool tall = false;
  if (const BoundingBox* box = tile.getBoundingBox(); box != nullptr && !tile.mVertexCoords.empty())
    tall = std::fabs(((*box)[4] - (*box)[1]) * heightFactor) > kAlongUVWeldDistance;
  boost::dynamic_bitset<uint32_t> tileMarks(tile.mVertexCoords.size());
  for (size_t i = 0; i < tile.mVertexCoords.size(); ++i) {
    const Point3& p = tile.mVertexCoords[i];
    if (p.x < kAlongUVBorder || p.x > 1.0 - kAlongUVBorder || p.z < kAlongUVBorder || p.z > 1.0 - kAlongUVBorder)
      tileMarks.set(i);
  }

  FacePolygon polygon;
  std::map<CellKey, std::vector<HalfPlane>> cells;
  for (uint32_t f = 0; f < target.mFaces.size(); ++f) {
    if (holes.isHole(f))
      continue;
    collectCorners(target, target.mFaces[f], uvSet, coords, normals, polygon);
    cleanCorners(polygon);
    const size_t n = polygon.mUVs.size();
    if (n < 3) {
      flags |= kAlongUVNoPolygon;
      continue;
    }
    if (n > 4) {
      flags |= kAlongUVNotTriOrQuad;
      continue;
    }
    const double D = Polygon2d(polygon.mUVs).signedArea();
    if (std::fabs(D) < kAlongUVMinTwiceArea) {
      flags |= kAlongUVNoPolygon;
      continue;
    }
    if (std::fabs(D) > kAlongUVMaxTwiceArea) {
      flags |= kAlongUVTooLarge;
      continue;
    }
    // Every edge's cell range lies inside the bounding box's, so bounding
    // the box bounds every walk below.
    const double kMin = std::floor(polygon.mMinX), kEnd = std::ceil(polygon.mMaxX);
    const double jMin = std::floor(polygon.mMinY), jEnd = std::ceil(polygon.mMaxY);
    if ((kEnd - kMin) * (jEnd - jMin) > kAlongUVMaxCells) {
      flags |= kAlongUVTooLarge;
      continue;
    }
    const bool counterClockwise = D >= 0.0;

    cells.clear();
    for (size_t r = 0; r < n; ++r)
      addEdgeCells(polygon.mUVs[r], polygon.mUVs[(r + 1) % n], counterClockwise, cells, count);
    const Polygon2d ring(polygon.mUVs);
    for (auto k = static_cast<int64_t>(kMin); k < static_cast<int64_t>(kEnd); ++k)
      for (auto j = static_cast<int64_t>(jMin); j < static_cast<int64_t>(jEnd); ++j) {
        const CellKey key(k, j);
        if (cells.count(key) != 0)
          continue;
        ++count.mCellVisits;
        if (pointInPolygon2d(Point2(static_cast<double>(k) + 0.5, static_cast<double>(j) + 0.5), ring))
          cells.emplace(key, std::vector<HalfPlane>());
      }

    std::unique_ptr<Mapper> mapper;
    if (n == 3)
      mapper = std::make_unique<BarycentricMapper>(polygon.mUVs, polygon.mPositions, polygon.mNormals, D);
    else
      mapper = std::make_unique<BilinearMapper>(polygon.mUVs, polygon.mPositions, polygon.mNormals, counterClockwise);

    for (const auto& [key, planes] : cells) {
      Mesh copy(tile);
      const Point3 offset(static_cast<double>(key.first), 0.0, static_cast<double>(key.second));
      for (Point3& p : copy.mVertexCoords)
        p += offset;
      copy.invalidateCaches();
      boost::dynamic_bitset<uint32_t> marks = tileMarks;
      cutByHalfPlanes(copy, planes, tall, marks);
      if (copy.isEmpty())
        continue;
      if (counterClockwise)
        copy.reverseFaces();
      bool mapped = true;
      for (Point3& p : copy.mVertexCoords) {
        Point3 placed;
        if (!mapper->map(p.x, p.z, heightFactor * p.y, placed)) {
          mapped = false;
          break;
        }
        p = placed;
      }
      if (!mapped) {
        flags |= kAlongUVUnmappable;
        continue;
      }
      copy.invalidateCaches();
      copy.updateFaceNormals();
      ++count.mCellsFilled;
      const size_t before = result->mVertexCoords.size();
      result->appendArrays(copy.mVertexCoords, copy.mVertexNormals, copy.mUVSets, copy.mFaces, copy.mPoints,
                           copy.mLines, copy.mHoles, copy.mVertexLayers, copy.mMaterial, copy.mMaterials,
                           copy.mMaterialStarts, copy.mTagSets, true, false);
      resultMarks.resize(result->mVertexCoords.size(), false);
      for (size_t i = 0; i < copy.mVertexCoords.size() && i < marks.size(); ++i)
        if (marks[i])
          resultMarks.set(before + i);
    }
  }

  if (result->isEmpty())
    return nullptr;
  if (heightFactor < 0.0)
    result->reverseFaces();
  resultMarks.resize(result->mVertexCoords.size(), false);
  result->mergeVertices(kAlongUVWeldDistance, 0, 0, false, nullptr, false, &resultMarks);
  if (tall)
    result->removeDuplicateFaces(1, false, &resultMarks);
  result->invalidateCaches();
  if (result->isEmpty())
    return nullptr;
  return result;
}

} // namespace util
