//===- util/triangulation/MeshAttributeTransfer.cpp - Attributes onto rebuilt meshes ===//
#include "util/MeshAttributeTransfer.h"

#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/Triangulator.h"
#include "util/triangulation/FlatTriangleGrid.h"

#include <algorithm>
#include <cmath>

namespace util {

namespace {

// A non-planar source's holes must face within this of face 0 (degrees).
constexpr double kPlanarDegrees = 0.1;
// Weights and normals are merged within this after interpolation.
constexpr double kMergeTolerance = 1e-8;
// Extrapolated heights of a triangle steeper than 80 degrees are clamped.
constexpr double kCosEightyDegrees = 0.17364817766693041;
// Every uv set the mesh can have.
constexpr uint32_t kAllUVSets = 10;

// (x, y, z) -> (x, z, -y): the captured surface lies in the local xz plane
// with local y as the height along its normal.
Matrix<double> toXZPlane() {
  Matrix<double> c;
  c[5] = 0.0;
  c[6] = -1.0;
  c[9] = 1.0;
  c[10] = 0.0;
  return c;
}

} // namespace

MeshAttributeTransfer::MeshAttributeTransfer(Triangulator& triangulator, const Mesh& source, int32_t mode,
                                             bool outsideByArea)
    : mToLocal(toXZPlane()), mOutsideByArea(outsideByArea ? 1 : 0) {
  // at() throws for a source without faces; face 0 sets the projection direction for the whole
  // capture.
  const MeshFace& face0 = source.mFaces.at(0);
  Matrix<double> F;
  // Mode 0 looks along face 0's own normal. Mode 1 uses the y axis, other modes the axis where
  // that normal is largest, in both cases with the normal's sign.
  if (mode == 0) {
    Mesh::computeFaceFrame(F, source, 0);
  } else {
    const Vector3<double>& n = face0.mNormal;
    size_t k = 1;
    if (mode != 1) {
      const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
      // For n = (0.2, -0.9, 0.3), k is 1 and the direction becomes (0, -1, 0). On equal sizes x
      // goes before y and z, and y before z, since both tests are strict.
      k = az > std::max(ax, ay) ? 2 : (ay > ax ? 1 : 0);
    }
    Vector3<double> r;
    r[k] = n[k] > 0.0 ? 1.0 : (n[k] < 0.0 ? -1.0 : 0.0);
    makeFrameFromNormal(F, r, 0);
  }
  // mToLocal is both a factor and the destination of the product, so the factor is copied first.
  const Matrix<double> C0 = mToLocal;
  multiplyMatrix4(mToLocal, C0, F);
  // The transpose stands in for the inverse, which holds as long as mToLocal is a rotation without
  // translation.
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j)
      mToWorld.at(i, j) = mToLocal.at(j, i);

  const FaceHoleMap holeMap(source.mHoles);
  if (!source.mVertexNormals.empty())
    mTransferFlags |= kTransferNormals;
  for (const auto& set : source.mUVSets)
    if (!set.empty())
      mTransferFlags |= kTransferUVs;
  // Heights can be skipped only when a planar source is viewed in face 0's own frame; in other
  // cases the captured surface may rise out of the local xz plane.
  if (mode != 0 || !source.isPlanar(kPlanarDegrees))
    mTransferFlags |= kTransferHeights;
  const IndexList* holes = holeMap.getHoles(0);
  if (!(mTransferFlags & kTransferHeights) && holes != nullptr)
    for (uint32_t h : *holes) {
      const double E = angleBetweenUnitVectors(face0.mNormal, -source.mFaces[h].mNormal) * kRadiansToDegrees;
      // Taking the smaller of E and 180 - E accepts a hole facing either way: 179.95 degrees
      // counts as 0.05 and stays within the limit.
      if (std::min(E, 180.0 - E) > kPlanarDegrees) {
        mTransferFlags |= kTransferHeights;
        break;
      }
    }
  // With nothing to transfer, mTriangles and mGrid stay null and apply returns at once.
  if (mTransferFlags == 0)
    return;

  const Mesh local(source, mToLocal);
  std::unique_ptr<Mesh> filled;
  if (holes != nullptr) {
    // Reversed copies of face 0's holes cover them with faces oriented like
    // face 0, so the triangles reach every point of its outline.
    std::vector<MeshFace> faces(local.mFaces);
    for (uint32_t h : *holes) {
      faces.push_back(local.mFaces[h]);
      faces.back().reverse();
    }
    // The hole list goes along unchanged: the original holes are still cut out of face 0, while
    // the appended copies are not listed in it and become polygons of their own.
    filled = std::make_unique<Mesh>("tmp", local.mVertexCoords, local.mVertexNormals, local.mUVSets, faces,
                                    local.mMaterial, local.mHoles);
  }
  const Mesh& toTriangulate = filled ? *filled : local;

  std::unique_ptr<TriangleMesh> Q;
  if (mTransferFlags & (kTransferUVs | kTransferNormals))
    Q = triangulator.triangulateWithAttributes(toTriangulate, toTriangulate.mMaterial, kAllUVSets);
  else
    Q = triangulator.triangulateToTriangleMesh(toTriangulate,
                                               std::make_unique<TriangleMesh::Points>(toTriangulate.mVertexCoords), 0);

  // The heights are saved before the flattening below wipes them. Both arrays keep the same vertex
  // order, so an index found in the flat mesh also reads its height here.
  mLocalCoords = *Q->mPositions;
  auto flat = std::make_unique<TriangleMesh::Points>(*Q->mPositions);
  // With y at zero the search sees the mesh straight from above, and distances to edges count only
  // x and z.
  for (Vector3<double>& p : *flat)
    p.y = 0.0;
  std::unique_ptr<TriangleMesh::Points> normals;
  if (Q->mNormals)
    normals = std::make_unique<TriangleMesh::Points>(*Q->mNormals);
  std::unique_ptr<TriangleMesh::UVList> uvs;
  if (Q->mUVs) {
    uvs = std::make_unique<TriangleMesh::UVList>();
    for (const auto& set : *Q->mUVs)
      uvs->push_back(set ? std::make_unique<TriangleMesh::UVVector>(*set) : nullptr);
  }
  std::unique_ptr<IndexList> edges;
  if (Q->mEdges)
    edges = std::make_unique<IndexList>(*Q->mEdges);
  mTriangles = std::make_unique<TriangleMesh>(std::move(flat), std::move(normals), std::move(uvs),
                                              std::make_unique<IndexList>(*Q->mIndices), std::move(edges));
  // The grid's search needs at least one triangle. It also keeps a reference to mTriangles, which
  // must not be replaced or changed afterwards.
  if (mTriangles->mIndices->size() >= 3)
    mGrid = std::make_unique<FlatTriangleGrid>(*mTriangles);
}

// Defaulted here, where FlatTriangleGrid is a complete type, as unique_ptr needs to delete it.
MeshAttributeTransfer::~MeshAttributeTransfer() = default;

// Builds new faces, normals, uv sets and coordinates beside the target and swaps the finished mesh
// in with the last statement, so an exception on the way leaves the target as it was.
void MeshAttributeTransfer::apply(std::unique_ptr<Mesh>& target) const {
  // A capture without a triangle has nothing to interpolate from: the
  // target stays as it is.
  if (mTransferFlags == 0 || !mGrid || !target)
    return;
  const Mesh& G = *target;
  std::unique_ptr<std::vector<MeshFace>> faces;
  std::unique_ptr<std::vector<Vector3<double>>> normals;
  std::unique_ptr<std::vector<std::vector<Vector2<double>>>> uvSets;
  std::unique_ptr<std::vector<Vector3<double>>> coords;
  Vector3<double> local;
  // Every corner of a vertex, and its height, read the same weights: each
  // vertex is searched for once.
  std::vector<InterpolationWeights> weights(G.mVertexCoords.size());
  std::vector<uint8_t> weighed(G.mVertexCoords.size(), 0);
  const auto weightsOf = [&](uint32_t vertex) -> const InterpolationWeights& {
    // A separate flag marks finished vertices, because the initial zero weights do not tell
    // whether a search has run. The vector has its full size from the start, so returned
    // references stay valid.
    if (!weighed[vertex]) {
      Vector3<double> at;
      mToLocal.transformPoint(at, G.mVertexCoords[vertex]);
      mGrid->findWeights(at, mOutsideByArea != 0, weights[vertex]);
      weighed[vertex] = 1;
    }
    return weights[vertex];
  };

  if ((mTransferFlags & kTransferNormals) && mTriangles->mNormals) {
    const std::vector<Vector3<double>>& N = *mTriangles->mNormals;
    faces = std::make_unique<std::vector<MeshFace>>(G.mFaces);
    normals = std::make_unique<std::vector<Vector3<double>>>();
    for (MeshFace& face : *faces) {
      const uint32_t n = face.getCornerCount();
      face.mNormalIndices.resize(n);
      face.mNormalsPerEdge = 0;
      for (uint32_t j = 0; j < n; ++j) {
        const InterpolationWeights& found = weightsOf(face.mVertexIndices[j]);
        const uint32_t(&i)[3] = found.mIndex;
        const double(&w)[3] = found.mWeight;
        Vector3<double> normal = N[i[0]] * w[0] + N[i[1]] * w[1] + N[i[2]] * w[2];
        normal.normalize();
        mToWorld.transformDirection(normal, normal);
        // Each corner gets a normal of its own; mergeNormals at the end joins the equal ones.
        face.mNormalIndices[j] = static_cast<uint32_t>(normals->size());
        normals->push_back(normal);
      }
    }
  }

  if (mTransferFlags & kTransferUVs) {
    // Faces already given new normal indices are carried on; a fresh copy here would lose them.
    if (!faces)
      faces = std::make_unique<std::vector<MeshFace>>(G.mFaces);
    uvSets = std::make_unique<std::vector<std::vector<Vector2<double>>>>(G.mUVSets.size());
    for (MeshFace& face : *faces) {
      const uint32_t n = face.getCornerCount();
      for (uint32_t k = 0; k < kAllUVSets; ++k) {
        const TriangleMesh::UVVector* U = nullptr;
        if (mTriangles->mUVs && k < mTriangles->mUVs->size() && (*mTriangles->mUVs)[k] &&
            !(*mTriangles->mUVs)[k]->empty())
          U = (*mTriangles->mUVs)[k].get();
        // The new uv sets start empty, so a layer the source cannot fill is removed; its old
        // indices would point at nothing.
        if (U == nullptr) {
          if (face.mIndexLayers.hasLayer(k))
            face.mIndexLayers.removeLayer(k);
          continue;
        }
        face.mIndexLayers.addLayer(k, n);
        std::vector<Vector2<double>>& set = (*uvSets)[k];
        for (uint32_t j = 0; j < n; ++j) {
          const InterpolationWeights& found = weightsOf(face.mVertexIndices[j]);
          const uint32_t(&i)[3] = found.mIndex;
          const double(&w)[3] = found.mWeight;
          const Vector2<double> uv = (*U)[i[0]] * w[0] + (*U)[i[1]] * w[1] + (*U)[i[2]] * w[2];
          face.mIndexLayers.at(k, j) = static_cast<uint32_t>(set.size());
          set.push_back(uv);
        }
      }
    }
  }

  if (mTransferFlags & kTransferHeights) {
    coords = std::make_unique<std::vector<Vector3<double>>>(G.mVertexCoords);
    for (uint32_t vertex = 0; vertex < coords->size(); ++vertex) {
      Vector3<double>& p = (*coords)[vertex];
      const InterpolationWeights& found = weightsOf(vertex);
      const uint32_t(&i)[3] = found.mIndex;
      const double(&w)[3] = found.mWeight;
      mToLocal.transformPoint(local, p);
      // The heights come from the unflattened coordinates; with weights 0.5, 0.25, 0.25 and
      // heights 0, 4, 8 the vertex lands at 3.
      const double y0 = mLocalCoords[i[0]].y, y1 = mLocalCoords[i[1]].y, y2 = mLocalCoords[i[2]].y;
      double h = w[0] * y0 + w[1] * y1 + w[2] * y2;
      // A negative weight means the vertex lies outside the triangle and h is extrapolated.
      // Weights 1.5, -0.5, 0 over heights 2, 10, 4 give -2, which a steep triangle clamps to its
      // lowest corner, 2.
      if (w[0] < 0.0 || w[1] < 0.0 || w[2] < 0.0) {
        const Vector3<double> g =
            (mLocalCoords[i[1]] - mLocalCoords[i[0]]).cross(mLocalCoords[i[2]] - mLocalCoords[i[0]]);
        const double length = g.length();
        // The ratio is the cosine between the triangle's normal and the y axis, so a small one
        // means a steep triangle. The length test comes first and keeps a degenerate triangle out
        // of the division.
        if (length <= kDegenerateLength || std::fabs(g.y) / length < kCosEightyDegrees) {
          const double lowest = std::min({y0, y1, y2}), highest = std::max({y0, y1, y2});
          if (h < lowest)
            h = lowest;
          else if (h > highest)
            h = highest;
        }
      }
      // Only the height is replaced; local x and z keep the vertex where it was seen from above.
      local.y = h;
      mToWorld.transformPoint(p, local);
    }
  }

  auto result =
      std::make_unique<Mesh>(G.mName, coords ? *coords : G.mVertexCoords, normals ? *normals : G.mVertexNormals,
                             uvSets ? *uvSets : G.mUVSets, faces ? *faces : G.mFaces, G.mMaterial, G.mHoles);
  result->mTagSets = G.mTagSets;
  if (!G.mVertexLayers.empty() && !G.mVertexLayers[0].empty())
    result->setVertexLayer(0, G.mVertexLayers[0]);
  // Moved vertices tilt the faces, so the copied face normals no longer fit and are computed
  // again.
  if (coords)
    result->updateFaceNormals();
  if (normals)
    result->mergeNormals(kMergeTolerance, 0);
  if (uvSets)
    for (uint32_t k = 0; k < kAllUVSets; ++k)
      result->mergeUVs(k, kMergeTolerance, 0);
  target = std::move(result);
}

} // namespace util
