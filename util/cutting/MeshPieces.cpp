//===- util/cutting/MeshPieces.cpp - Pieces of a face cut by many planes --===//
#include "util/cutting/MeshPieces.h"

#include "util/TriangleMesh.h"

#include <boost/dynamic_bitset.hpp>

#include <utility>

namespace util {

namespace {

constexpr double kPieceWeldDistance = 0.0008;
constexpr const char* kScratchMeshName = "tmpMesh";

/// A scratch mesh that borrows coordinates (and layers) for one step and
/// hands them back, changed, when it goes: the pieces' own normals and uvs
/// stay in the cut mesh, untouched by a weld or merge.
class BorrowedPieceMesh {
public:
  BorrowedPieceMesh(std::vector<Vector3<double>>& coords, std::vector<MeshFace>& pieces, std::vector<IndexList>* layers)
      : mCoords(coords), mPieces(pieces), mLayers(layers), mMesh(kScratchMeshName) {
    mMesh.mVertexCoords.swap(coords);
    mMesh.mFaces.swap(pieces);
    if (layers)
      mMesh.mVertexLayers.swap(*layers);
  }
  BorrowedPieceMesh(const BorrowedPieceMesh&) = delete;
  BorrowedPieceMesh& operator=(const BorrowedPieceMesh&) = delete;
  ~BorrowedPieceMesh() {
    mCoords.swap(mMesh.mVertexCoords);
    mPieces.swap(mMesh.mFaces);
    if (mLayers)
      mLayers->swap(mMesh.mVertexLayers);
  }
  Mesh& mesh() { return mMesh; }

private:
  std::vector<Vector3<double>>& mCoords;
  std::vector<MeshFace>& mPieces;
  std::vector<IndexList>* mLayers;
  Mesh mMesh;
};

} // namespace

void splitPiecesByMeshPlanes(Mesh& mesh, std::vector<MeshFace>& pieces, const Mesh& cutter,
                             PlaneDistanceLists& distances, double tolerance) {
  std::vector<MeshFace> next;
  for (uint32_t k = 0; k < cutter.mFaces.size(); ++k) {
    Mesh::extendFacePlaneDistances(mesh.mVertexCoords, cutter, k, distances[k], tolerance);
    next.clear();
    next.reserve(pieces.size() + 2);
    for (const MeshFace& piece : pieces)
      mesh.splitFace(piece, distances[k], next);
    pieces.swap(next);
  }
}

Vector3<double> computeFaceCentroid(const std::vector<Vector3<double>>& coords, const MeshFace& face) {
  Vector3<double> sum(0.0, 0.0, 0.0);
  if (face.mVertexIndices.empty())
    return sum;
  for (const uint32_t v : face.mVertexIndices)
    sum += coords[v];
  const double n = static_cast<double>(face.mVertexIndices.size());
  return Vector3<double>(sum.x / n, sum.y / n, sum.z / n);
}

bool removePiecesInsideMesh(const std::vector<Vector3<double>>& coords, const TriangleMesh& inside,
                            std::vector<MeshFace>& pieces) {
  size_t kept = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (isPointInsideMesh(computeFaceCentroid(coords, pieces[i]), inside))
      continue;
    if (kept != i)
      pieces[kept] = std::move(pieces[i]);
    ++kept;
  }
  const bool removed = kept != pieces.size();
  pieces.resize(kept);
  return removed;
}

uint64_t weldPieces(uint32_t baseVertexCount, std::vector<Vector3<double>>& coords, PlaneDistanceLists& distances,
                    std::vector<MeshFace>& pieces, bool dropEmpty, std::vector<IndexList>* layers) {
  boost::dynamic_bitset<uint32_t> used(coords.size());
  for (const MeshFace& piece : pieces)
    for (const uint32_t v : piece.mVertexIndices)
      if (v < used.size())
        used.set(v);
  uint64_t welded = 0;
  {
    BorrowedPieceMesh scratch(coords, pieces, layers);
    // Empty pieces stay and no vertex is compacted away: the other faces
    // of the cut mesh still use the borrowed coordinates.
    welded =
        scratch.mesh().mergeVertices(kPieceWeldDistance, baseVertexCount, baseVertexCount, true, nullptr, false, &used);
  }
  if (welded != 0) {
    if (dropEmpty)
      removeEmptyFaceRecords(pieces);
    for (std::vector<double>& list : distances)
      if (list.size() > baseVertexCount)
        list.resize(baseVertexCount);
  }
  return welded;
}

void mergePieces(std::vector<Vector3<double>>& coords, std::vector<MeshFace>& pieces, IndexList& holes,
                 std::vector<IndexList>* layers) {
  BorrowedPieceMesh scratch(coords, pieces, layers);
  Mesh& mesh = scratch.mesh();
  // Empty faces are removed below without compacting the vertices, which
  // the other faces of the cut mesh still use.
  mesh.mergeCoplanarFaces(180.0, false, true, nullptr, false, false, nullptr);
  mesh.removeEmptyFaces();
  holes = mesh.mHoles;
}

void keepPieceMaterials(Mesh& mesh, uint32_t entryFaces, const IndexList& sourceOfAppended) {
  if (mesh.mMaterials.empty() || sourceOfAppended.empty())
    return;
  std::vector<Material> materials;
  IndexList starts;
  uint32_t last = kNoIndex;
  for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
    const uint32_t source = f < entryFaces ? f : sourceOfAppended[f - entryFaces];
    const uint32_t k = mesh.faceMaterialIndex(source);
    if (k == last)
      continue;
    materials.push_back(mesh.mMaterials[k]);
    starts.push_back(f);
    last = k;
  }
  mesh.setMaterials(materials, starts);
}

} // namespace util
