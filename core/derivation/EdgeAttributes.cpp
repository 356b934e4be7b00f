//===- core/derivation/EdgeAttributes.cpp - Values on initial-shape edges -===//
#include "core/derivation/EdgeAttributes.h"

#include "core/derivation/EdgePieceSplitting.h"

#include "core/shapes/Shape.h"

#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/math/LinearCofactors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

using Vector = util::Vector3<double>;

/// cos 0.5°: a shape whose normal is closer than that to the reference
/// face's lies in its plane, and candidate faces must face the reference
/// side by more than 1 - cos 0.5°.
const double kCosHalfDegree = std::cos(0.5 * util::kDegreesToRadians);
/// A piece counts as in front of the shape from this x on.
constexpr double kInFrontMin = -8e-4;
/// The tolerance in the reference face's distance from the shape's centre.
constexpr double kPlaneDistanceSlack = 8e-4;
/// Below this length the summed normal of a shape has no direction.
constexpr double kDegenerateNormalLength = 1e-6;

Vector mapped(const util::Matrix<double>& m, const Vector& p) {
  Vector out;
  return m.transformPoint(out, p);
}

/// The centre of the shape's vertices under \p M and its area-weighted
/// normal under \p A; false when the normal has no direction.
bool centreAndNormal(const Shape& shape, const util::Matrix<double>& M, const util::Matrix<double>& A, Vector& centre,
                     Vector& normal) {
  Vector sum(0, 0, 0), normalSum(0, 0, 0);
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    for (const Vector& v : mesh->mVertexCoords)
      sum += mapped(M, v);
    for (const util::MeshFace& face : mesh->mFaces) {
      Vector n;
      A.transformDirection(n, face.mNormal);
      // A face normal too short to scale is left as it is.
      const double length = n.length();
      if (length > util::kDegenerateLength)
        n = n * (1.0 / length);
      normalSum += n * util::computeFaceArea(mesh->mVertexCoords, face, face.mNormal);
    }
    for (const util::MeshFace& line : mesh->mLines) {
      Vector n;
      A.transformDirection(n, line.mNormal);
      n.normalize();
      const double length =
          line.getCornerCount() >= 2
              ? (mesh->mVertexCoords[line.mVertexIndices[1]] - mesh->mVertexCoords[line.mVertexIndices[0]]).length()
              : 0.0;
      normalSum += n * length;
    }
    for (const util::MeshFace& point : mesh->mPoints) {
      Vector n;
      A.transformDirection(n, point.mNormal);
      n.normalize();
      normalSum += n;
    }
  }
  const uint64_t count = GeometryAssetProxy::countVertices(*shape.mGeometry);
  centre = sum * (1.0 / static_cast<double>(count));
  double length;
  normal = normalSum;
  return normal.normalize(length) && !(length < kDegenerateNormalLength);
}

/// The first record of the shape's first mesh: a point, else a line, else
/// a face; null when that mesh has none.
const util::MeshFace* firstRecord(const Shape& shape, const util::Mesh*& owner) {
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    owner = mesh;
    if (!mesh->mPoints.empty())
      return &mesh->mPoints.front();
    if (!mesh->mLines.empty())
      return &mesh->mLines.front();
    return mesh->mFaces.empty() ? nullptr : &mesh->mFaces.front();
  }
  return nullptr;
}

struct PlanePoint {
  double x, y;
};

/// Whether \p candidate replaces \p stored at one start y: in front beats
/// behind, the nearer in front wins, the less far behind wins; equal mid-x
/// keeps the stored piece.
bool isPreferred(const EdgePiece& candidate, const EdgePiece& stored) {
  const double a = 0.5 * (candidate.mX0 + candidate.mX1);
  const double b = 0.5 * (stored.mX0 + stored.mX1);
  const bool aFront = a >= kInFrontMin, bFront = b >= kInFrontMin;
  if (aFront != bFront)
    return aFront;
  return aFront ? a < b : a > b;
}

template <typename T> std::optional<T> selectValue(const EdgeValueTable& table, const std::vector<T>& values) {
  if (table.mPieces.empty())
    return std::nullopt;
  if (table.mPieces.size() == 1) {
    const uint64_t edge = table.mPieces.begin()->second.mEdge;
    return edge < values.size() ? std::optional<T>(values[edge]) : std::nullopt;
  }
  // The total of each distinct value (equal values, compared exactly, share
  // one; a NaN never equals another), found by hashing.
  std::unordered_map<T, double> totals;
  double withoutValue = 0.0;
  double bestTotal = -1.0;
  const T* best = nullptr;
  for (const auto& [y0, piece] : table.mPieces) {
    const double length = piece.mY1 - piece.mY0;
    if (piece.mEdge >= values.size()) {
      withoutValue += length;
      continue;
    }
    const T& value = values[piece.mEdge];
    double& total = totals[value];
    total += length;
    if (total > bestTotal) {
      bestTotal = total;
      best = &value;
    }
  }
  if (best == nullptr || bestTotal < withoutValue)
    return std::nullopt;
  return *best;
}

template <typename Map> const typename Map::mapped_type* findValues(const Map* map, const std::wstring& name) {
  if (map == nullptr)
    return nullptr;
  const auto it = map->find(name);
  return it == map->end() ? nullptr : &it->second;
}

} // namespace

std::optional<uint8_t> EdgeValueTable::selectBool(const std::vector<uint8_t>& values) const {
  return selectValue(*this, values);
}

std::optional<double> EdgeValueTable::selectFloat(const std::vector<double>& values) const {
  return selectValue(*this, values);
}

std::optional<std::wstring> EdgeValueTable::selectString(const std::vector<std::wstring>& values) const {
  return selectValue(*this, values);
}

EdgeAttributes::~EdgeAttributes() = default;

bool EdgeAttributes::getBool(const Shape& shape, const std::wstring& name) const {
  const auto* values = findValues(mBools.get(), name);
  if (values == nullptr)
    return false;
  EdgeValueTable table;
  computeEdgeValues(shape, table);
  const std::optional<uint8_t> value = table.selectBool(*values);
  return value.has_value() && *value != 0;
}

double EdgeAttributes::getFloat(const Shape& shape, const std::wstring& name) const {
  const auto* values = findValues(mFloats.get(), name);
  if (values == nullptr)
    return 0.0;
  EdgeValueTable table;
  computeEdgeValues(shape, table);
  return table.selectFloat(*values).value_or(0.0);
}

std::wstring EdgeAttributes::getString(const Shape& shape, const std::wstring& name) const {
  const auto* values = findValues(mStrings.get(), name);
  if (values == nullptr)
    return std::wstring();
  EdgeValueTable table;
  computeEdgeValues(shape, table);
  return table.selectString(*values).value_or(std::wstring());
}

const util::Mesh& EdgeAttributes::getEdgeMesh() const {
  std::lock_guard<std::mutex> lock(mEdgeMeshMutex);
  if (!mEdgeMesh) {
    const std::vector<util::Mesh*>& meshes = mRoot->mGeometry->mMeshes;
    const util::Mesh* first = nullptr;
    for (const util::Mesh* mesh : meshes)
      if (mesh != nullptr && first == nullptr)
        first = mesh;
    auto edgeMesh = std::make_unique<util::Mesh>(first != nullptr ? first->mName : std::string());
    for (const util::Mesh* mesh : meshes)
      if (mesh != nullptr)
        edgeMesh->append(*mesh, false, false);
    edgeMesh->removeNormals();
    edgeMesh->invalidateCaches();
    for (uint32_t k = 0; k < util::Mesh::kUVSetCount; ++k)
      edgeMesh->deleteUVSet(k);
    edgeMesh->transform(mRoot->computeTrackingTransform());
    mEdgeMesh = std::move(edgeMesh);
  }
  return *mEdgeMesh;
}

void EdgeAttributes::computeEdgeValues(const Shape& shape, EdgeValueTable& table) const {
  table.mPieces.clear();
  if (shape.isGeometryEmpty())
    return;

  // Step 1-2: the shape's frame, centre and normal. Normals turn with the
  // pivot and scope rotations only.
  const util::Matrix<double> M = shape.computeTrackingTransform();
  util::Matrix<double> rigid = shape.getPivotMatrix();
  util::translateMatrix4(rigid, shape.mScopePosition);
  util::rotateMatrix4XYZ(rigid, shape.mScopeRotation);
  const util::Matrix<double> A = util::linearCofactorMatrix(rigid);
  Vector C, nS;
  const bool hasNormal = centreAndNormal(shape, M, A, C, nS);

  // Step 3: the faces of the initial geometry nearest to the centre's plane.
  const util::Mesh& E = getEdgeMesh();
  const std::vector<util::MeshFace>& faces = E.mFaces;
  std::vector<double> distance(faces.size(), std::numeric_limits<double>::infinity());
  size_t nearest = faces.size();
  for (size_t i = 0; i < faces.size(); ++i) {
    if (faces[i].mVertexIndices.empty())
      continue;
    distance[i] = std::fabs(faces[i].mNormal.dot(E.mVertexCoords[faces[i].mVertexIndices[0]] - C));
    if (nearest == faces.size() || distance[i] < distance[nearest])
      nearest = i;
  }
  if (nearest == faces.size())
    return;

  // Step 4: the reference face, the most perpendicular of the nearest.
  size_t reference = nearest;
  double h = std::numeric_limits<double>::infinity();
  if (hasNormal) {
    for (size_t i = 0; i < faces.size(); ++i) {
      if (!(distance[i] < distance[nearest] + kPlaneDistanceSlack))
        continue;
      const double d = std::fabs(nS.dot(faces[i].mNormal));
      if (d < h) {
        h = d;
        reference = i;
      }
    }
  }
  Vector nF = faces[reference].mNormal;
  if (E.isListedHole(static_cast<uint32_t>(reference)))
    nF = -nF;

  // Step 5: a shape in the reference plane faces across its first edge.
  if (h > kCosHalfDegree) {
    const util::Mesh* owner = nullptr;
    const util::MeshFace* record = firstRecord(shape, owner);
    if (record == nullptr || record->getCornerCount() < 2)
      return;
    const Vector e = mapped(M, owner->mVertexCoords[record->mVertexIndices[1]]) -
                     mapped(M, owner->mVertexCoords[record->mVertexIndices[0]]);
    nS = e.cross(nF);
    if (!nS.normalize())
      return;
  }

  // Step 6: the plane frame.
  Vector a = nF.cross(nS);
  if (!a.normalize())
    return;
  const Vector b = a.cross(nF);
  auto toPlane = [&](const Vector& p) {
    const Vector d = p - C;
    return PlanePoint{d.dot(b), d.dot(a)};
  };

  // Step 7: the shape's width.
  double g = std::numeric_limits<double>::infinity(), f = -std::numeric_limits<double>::infinity();
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    for (const Vector& v : mesh->mVertexCoords) {
      const double y = toPlane(mapped(M, v)).y;
      g = std::min(g, y);
      f = std::max(f, y);
    }
  }

  // Steps 8-9: the edges of the faces facing the reference side that run
  // across the width, clipped to it.
  std::vector<PlanePoint> candidates;
  size_t cornerCount = 0;
  for (const util::MeshFace& face : faces)
    cornerCount += face.mVertexIndices.size();
  candidates.reserve(cornerCount);
  std::vector<EdgePiece> pieces;
  uint64_t edgeNumber = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    const util::MeshFace& face = faces[i];
    const uint32_t n = face.getCornerCount();
    Vector normal = face.mNormal;
    if (E.isListedHole(static_cast<uint32_t>(i)))
      normal = -normal;
    if (!(normal.dot(nF) > 1.0 - kCosHalfDegree)) {
      edgeNumber += n;
      continue;
    }
    const size_t firstCorner = candidates.size();
    for (uint32_t j = 0; j < n; ++j)
      candidates.push_back(toPlane(E.mVertexCoords[face.mVertexIndices[j]]));
    for (uint32_t j = 0; j < n; ++j, ++edgeNumber) {
      const PlanePoint p0 = candidates[firstCorner + j];
      const PlanePoint p1 = candidates[j + 1 < n ? firstCorner + j + 1 : firstCorner];
      if (!(p1.y > p0.y && p1.y > g && p0.y < f))
        continue;
      EdgePiece piece{edgeNumber, p0.x, p0.y, p1.x, p1.y};
      if (piece.mY1 > f)
        cutEdgePiece(piece, f);
      if (piece.mY0 < g)
        piece = cutEdgePiece(piece, g);
      pieces.push_back(piece);
    }
  }

  // Step 10: split where pieces cross x = 0.
  std::vector<PlanePoint> crossings;
  const size_t before = pieces.size();
  for (size_t k = 0; k < before; ++k) {
    EdgePiece& piece = pieces[k];
    if (!((piece.mX0 < 0.0 && piece.mX1 > 0.0) || (piece.mX0 > 0.0 && piece.mX1 < 0.0)))
      continue;
    const double y = piece.mY0 + (piece.mY1 - piece.mY0) * (-piece.mX0) / (piece.mX1 - piece.mX0);
    if (!(piece.mY0 < y && y < piece.mY1))
      continue;
    EdgePiece upper{piece.mEdge, 0.0, y, piece.mX1, piece.mY1};
    piece.mX1 = 0.0;
    piece.mY1 = y;
    pieces.push_back(upper);
    crossings.push_back(PlanePoint{0.0, y});
  }

  // Step 11: split every piece at every breakpoint inside the width.
  std::vector<double> breakpoints;
  breakpoints.reserve(candidates.size() + crossings.size());
  for (const PlanePoint& p : candidates)
    breakpoints.push_back(p.y);
  for (const PlanePoint& p : crossings)
    breakpoints.push_back(p.y);
  splitEdgePieces(pieces, breakpoints, g, f);

  // Step 12: per start y the preferred piece.
  for (const EdgePiece& piece : pieces) {
    auto [it, inserted] = table.mPieces.emplace(piece.mY0, piece);
    if (!inserted && isPreferred(piece, it->second))
      it->second = piece;
  }
}

void EdgeAttributes::getEdgeTags(std::vector<std::vector<std::wstring>>& tags) const {
  tags.clear();
  if (!mStrings)
    return;
  const util::Mesh& E = getEdgeMesh();
  uint64_t edges = 0;
  for (const util::MeshFace& face : E.mFaces)
    edges += face.getCornerCount();
  // Ascending names, so that every run lists the tags alike.
  std::vector<const StringMap::value_type*> attributes;
  for (const auto& entry : *mStrings)
    attributes.push_back(&entry);
  std::sort(attributes.begin(), attributes.end(), [](const auto* x, const auto* y) { return x->first < y->first; });
  tags.assign(edges, {});
  for (uint64_t i = 0; i < edges; ++i)
    for (const auto* attribute : attributes) {
      std::wstring tag = L"edgeattr." + attribute->first + L".";
      if (i < attribute->second.size())
        tag += attribute->second[i];
      tags[i].push_back(std::move(tag));
    }
}
