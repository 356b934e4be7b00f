//===- util/cutting/PlaneCut.cpp - Cutting faces and meshes by a plane ----===//
#include "util/cutting/PlaneCut.h"

#include "util/FaceMeasures.h"
#include "util/cutting/CuttingTolerances.h"
#include "util/cutting/DistanceCut.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace util {

namespace {

// Cuts faces and meshes by the signed distances of their vertices to a plane. `cutFaceByPlane`
// first sorts out faces that need no rebuilding, then walks the corners through a `FaceRebuild`,
// which gathers the surviving corners and new crossings in `FaceCutBuffers` and writes them back.
// `cutMeshByPlane` prepares plane and distances for one such face, while `trimMeshByPlanes` leaves
// a whole mesh to `cutByDistances`. Near-zero distances are set to exactly 0 beforehand, which is
// why the walk can compare signs without a tolerance.
constexpr double kPlaneCutTolerance = 0.0008;
/// Edges shorter than this interpolate nothing: the crossing takes the
/// attributes of the edge's start.
constexpr double kShortEdge = 1e-8;

// Turns [a, b, c] into [c, a, b]. The size test matters for an empty list, which has no last
// element to step back to.
void rotateRightByOne(IndexList& list) {
  if (list.size() > 1)
    std::rotate(list.begin(), list.end() - 1, list.end());
}

enum class Side { None, Positive, Negative, Mixed };

// Corners on the plane don't vote: distances 0, 0.5, 0 give `Positive`, and `None` means that no
// corner is off the plane. Once `Mixed`, the result stays so, since no corner compares equal to
// it.
Side classifyCorners(const MeshFace& face, const std::vector<double>& distances) {
  Side side = Side::None;
  for (const uint32_t v : face.mVertexIndices) {
    // A vertex beyond the list counts as on the plane, the same default `distanceAt` uses, so
    // classification and walk agree.
    const double d = v < distances.size() ? distances[v] : 0.0;
    if (d == 0.0)
      continue;
    const Side corner = d > 0.0 ? Side::Positive : Side::Negative;
    if (side == Side::None)
      side = corner;
    else if (side != corner)
      side = Side::Mixed;
  }
  return side;
}

// Builds the new corner lists in parallel: each append adds one entry to the vertex list and to
// every attribute list the face has, so position i describes the same corner in all of them.
class FaceRebuild {
public:
  FaceRebuild(Mesh& mesh, const MeshFace& face, FaceCutBuffers& buffers) : mMesh(mesh), mFace(face), mBuffers(buffers) {
    mHasNormals = !face.mNormalIndices.empty();
    // A layer takes part only if its count matches the corner count, because the walk indexes it
    // by corner. Other layers are absent from the stored result.
    for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k)
      mHasUV[k] = face.mIndexLayers.hasLayer(k) && face.mIndexLayers.mCount == face.getCornerCount();
    for (uint32_t e = 0; e < 2; ++e)
      mHasEdgeLayer[e] = face.mIndexLayers.hasLayer(FaceIndexLayers::kEdgeTagLayer + e) &&
                         face.mIndexLayers.mCount == face.getCornerCount();
  }

  void appendCorner(uint32_t j) {
    mBuffers.mVertices.push_back(mFace.mVertexIndices[j]);
    if (mHasNormals)
      mBuffers.mNormals.push_back(mFace.mNormalIndices[j]);
    for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k)
      if (mHasUV[k])
        mBuffers.mUVs[k].push_back(mFace.mIndexLayers.at(k, j));
    for (uint32_t e = 0; e < 2; ++e)
      if (mHasEdgeLayer[e])
        mBuffers.mEdgeLayers[e].push_back(mFace.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer + e, j));
  }

  /// The crossing of edge M = corner \p j to L = corner \p l, appended
  /// unless it falls within 0.0008 of the kept corner of the edge.
  void appendCrossing(uint32_t j, uint32_t l, bool entering, double d, const Vector3<double>& n) {
    const Vector3<double> m = mMesh.mVertexCoords[mFace.mVertexIndices[j]];
    const Vector3<double> lp = mMesh.mVertexCoords[mFace.mVertexIndices[l]];
    const Vector3<double> edge = lp - m;
    // Solves n·(m + edge * t) + d = 0. With n = (0, 0, 1), d = -2, M at z = 5 and L at z = 1, t is
    // (2 - 5) / -4 = 0.75 and the crossing lies at z = 2.
    const double t = (-d - n.dot(m)) / n.dot(edge);
    const Vector3<double> x = m + edge * t;
    const double edgeLength = edge.length();
    const Vector3<double>& keptCorner = entering ? lp : m;
    // The crossing must lie between the ends and away from the kept one. If the kept corner is
    // itself on the plane, the crossing falls onto it and is dropped, which avoids a duplicate
    // corner. The negated form also rejects a NaN.
    if (!((x - m).length() < edgeLength && (x - lp).length() < edgeLength &&
          (x - keptCorner).lengthSquared() > kCutVertexReuseSquared))
      return;
    // Weight of M's attributes, with L getting the rest: a crossing three quarters of the way from
    // M to L has w = 0.25.
    const double w = edgeLength > kShortEdge ? (lp - x).length() / edgeLength : 1.0;

    mBuffers.mVertices.push_back(mMesh.addVertex(x));
    if (mHasNormals) {
      Vector3<double> normal =
          mMesh.mVertexNormals[mFace.mNormalIndices[j]] * w + mMesh.mVertexNormals[mFace.mNormalIndices[l]] * (1.0 - w);
      normal.normalize();
      // The size before the push is the index of the new normal; the uv code below relies on the
      // same order.
      mBuffers.mNormals.push_back(static_cast<uint32_t>(mMesh.mVertexNormals.size()));
      mMesh.mVertexNormals.push_back(normal);
    }
    for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k) {
      if (!mHasUV[k])
        continue;
      std::vector<Vector2<double>>& uvs = mMesh.mUVSets[k];
      const Vector2<double> a = uvs[mFace.mIndexLayers.at(k, j)];
      const Vector2<double> b = uvs[mFace.mIndexLayers.at(k, l)];
      mBuffers.mUVs[k].push_back(static_cast<uint32_t>(uvs.size()));
      uvs.emplace_back(a.x * w + b.x * (1.0 - w), a.y * w + b.y * (1.0 - w));
    }
    // An entering crossing starts the rest of the edge M -> L; a leaving
    // one starts the stretch along the cut, which has no edge tags.
    if (mHasEdgeLayer[0])
      mBuffers.mEdgeLayers[0].push_back(entering ? mFace.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, j) : kNoIndex);
    // The second tag layer isn't inherited in either direction; a crossing gets no tag there.
    if (mHasEdgeLayer[1])
      mBuffers.mEdgeLayers[1].push_back(kNoIndex);
  }

  /// The collected lists as the face's corners, rotated right by one when
  /// \p rotate.
  void store(MeshFace& target, bool rotate) {
    const uint32_t n = static_cast<uint32_t>(mBuffers.mVertices.size());
    // All lists turn together, or corners would lose their own normals, uvs and tags.
    if (rotate) {
      rotateRightByOne(mBuffers.mVertices);
      rotateRightByOne(mBuffers.mNormals);
      for (IndexList& uv : mBuffers.mUVs)
        rotateRightByOne(uv);
      for (IndexList& layer : mBuffers.mEdgeLayers)
        rotateRightByOne(layer);
    }
    // Starting from empty layers drops whatever the face had that wasn't collected. Its normal and
    // tag set aren't touched.
    FaceIndexLayers layers;
    for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k)
      if (mHasUV[k])
        layers.setLayer(k, mBuffers.mUVs[k].data(), n);
    for (uint32_t e = 0; e < 2; ++e)
      if (mHasEdgeLayer[e])
        layers.setLayer(FaceIndexLayers::kEdgeTagLayer + e, mBuffers.mEdgeLayers[e].data(), n);
    target.mVertexIndices = mBuffers.mVertices;
    target.mNormalIndices = mBuffers.mNormals;
    target.mIndexLayers = std::move(layers);
  }

private:
  Mesh& mMesh;
  const MeshFace mFace;
  FaceCutBuffers& mBuffers;
  bool mHasNormals = false;
  bool mHasUV[FaceIndexLayers::kUVLayerCount] = {};
  bool mHasEdgeLayer[2] = {};
};

} // namespace

void FaceCutBuffers::clear() {
  mVertices.clear();
  mNormals.clear();
  for (IndexList& uv : mUVs)
    uv.clear();
  for (IndexList& layer : mEdgeLayers)
    layer.clear();
}

CutOutcome cutFaceByPlane(Mesh& mesh, uint32_t faceIndex, double d, const Vector3<double>& normal,
                          const std::vector<double>& distances, FaceCutBuffers& buffers) {
  if (faceIndex >= mesh.mFaces.size())
    return CutOutcome::Unchanged;
  MeshFace& face = mesh.mFaces[faceIndex];
  const Side side = classifyCorners(face, distances);
  if (side == Side::None || side == Side::Positive)
    return CutOutcome::Unchanged;
  if (side == Side::Negative) {
    // The face is emptied but keeps its slot, so the indices of other faces stay valid.
    face.clear();
    return CutOutcome::Removed;
  }
  const auto distanceAt = [&](uint32_t v) { return v < distances.size() ? distances[v] : 0.0; };

  buffers.clear();
  // The face is copied: adding vertices and uvs must not move what the
  // walk reads.
  FaceRebuild rebuild(mesh, face, buffers);
  const uint32_t k = face.getCornerCount();
  // Set when corners 0 and 1 are both cut away. For a triangle with only corner 2 kept, the walk
  // yields [X, 2, Y], X entering and Y leaving; the rotation makes it [Y, X, 2], so the stretch
  // along the cut takes the place of the removed first edge.
  bool firstEdgeRemoved = false;
  for (uint32_t j = 0; j < k; ++j) {
    const uint32_t l = (j + 1) % k;
    const double dm = distanceAt(face.mVertexIndices[j]);
    const double dl = distanceAt(face.mVertexIndices[l]);
    // A corner on the plane counts as kept, so a cut through an existing corner reuses it.
    if (dm >= 0.0) {
      rebuild.appendCorner(j);
      if (dl < 0.0)
        rebuild.appendCrossing(j, l, false, d, normal);
    } else if (dl >= 0.0) {
      rebuild.appendCrossing(j, l, true, d, normal);
    } else if (j == 0) {
      firstEdgeRemoved = true;
    }
  }
  MeshFace& target = mesh.mFaces[faceIndex];
  // Returning before `store` is what leaves the face whole. A mesh's only face goes on to the area
  // test instead.
  if (buffers.mVertices.size() < 3 && mesh.mFaces.size() > 1)
    return CutOutcome::Unchanged;
  rebuild.store(target, firstEdgeRemoved);
  // Measured after `store`, since the area is that of the new corners, taken with the normal the
  // face already had.
  if (computeFaceArea(mesh.mVertexCoords, target, target.mNormal) < kCapFaceMinArea) {
    target.clear();
    return CutOutcome::Removed;
  }
  return CutOutcome::Changed;
}

void cutMeshByPlane(Mesh& mesh, uint32_t face, const Mesh& reference, uint32_t referenceFace, bool flip) {
  if (referenceFace >= reference.mFaces.size() || reference.mFaces[referenceFace].mVertexIndices.empty())
    return;
  const MeshFace& cutter = reference.mFaces[referenceFace];
  const Vector3<double> n = flip ? cutter.mNormal * -1.0 : cutter.mNormal;
  // Uses the already flipped n, so plane and offset change sign together. For a corner at z = 3
  // and normal (0, 0, 1), d is -3 and a vertex at z = 5 has distance 2; flipped, d is 3 and the
  // distance is -2.
  const double d = -n.dot(reference.mVertexCoords[cutter.mVertexIndices[0]]);
  std::vector<double> distances;
  Mesh::computePlaneDistances(mesh.mVertexCoords, {n.x, n.y, n.z, d}, distances, kPlaneCutTolerance);
  FaceCutBuffers buffers;
  cutFaceByPlane(mesh, face, d, n, distances, buffers);
  mesh.invalidateCaches();
}

void trimMeshByPlanes(Mesh& mesh, const std::array<double, 4>& plane) {
  std::vector<double> distances;
  Mesh::computePlaneDistances(mesh.mVertexCoords, plane, distances, kPlaneCutTolerance);
  // Receives whatever the cut hands back for the other side; it is discarded.
  std::unique_ptr<Mesh> other;
  mesh.cutByDistances(distances, false, other, false, nullptr, kCutByVertices, kPlaneCutTolerance, true, nullptr);
  other.reset();
}

// Tops up a list as vertices are appended: with 12 coordinates and 8 distances only entries 8 to
// 11 are computed. The existing entries must therefore belong to the same plane, and their
// vertices must not have moved.
void Mesh::extendFacePlaneDistances(const std::vector<Vector3<double>>& coords, const Mesh& cutter, uint32_t face,
                                    std::vector<double>& distances, double tolerance) {
  if (distances.size() >= coords.size() || face >= cutter.mFaces.size() || cutter.mFaces[face].mVertexIndices.empty())
    return;
  const MeshFace& cutterFace = cutter.mFaces[face];
  const Vector3<double>& n = cutterFace.mNormal;
  const double offset = n.dot(cutter.mVertexCoords[cutterFace.mVertexIndices[0]]);
  for (size_t i = distances.size(); i < coords.size(); ++i) {
    const double value = n.dot(coords[i]) - offset;
    distances.push_back(std::fabs(value) < tolerance ? 0.0 : value);
  }
}

} // namespace util
