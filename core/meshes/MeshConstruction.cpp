//===- core/meshes/MeshConstruction.cpp - Flat arrays from face records ---===//
#include "MeshConstruction.h"

#include "vrdx/MeshUtils.h"

#include <algorithm>
#include <cfloat>

namespace vrdx {

namespace {

class MeshImpl final : public Mesh {
public:
  explicit MeshImpl(const Payload* payload) : Mesh(payload) {}
};

template <typename T> void appendAll(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// The offset of a face is where the previous face's run ends.
void appendOffset(std::vector<uint32_t>& offsets, const std::vector<uint32_t>& counts) {
  offsets.push_back(offsets.empty() ? 0 : offsets.back() + counts.back());
}

void computeBoundingBox(Mesh::Payload& p) {
  const std::vector<double>& coords = p.mCoordArrays[0];
  BoundingBox& box = p.mBoundingBox;
  box = BoundingBox(std::vector<double>(3, DBL_MAX), std::vector<double>(3, -DBL_MAX));
  for (uint32_t v : p.mIndexArrays[0])
    box.add(coords[3 * size_t(v)], coords[3 * size_t(v) + 1], coords[3 * size_t(v) + 2]);
}

} // namespace

std::shared_ptr<Mesh> createMesh(Mesh::Payload* payload, const FaceQueue& faces) {
  Mesh::Payload& p = *payload;
  const size_t sets = (p.mCoordArrays.size() - 2) / 2;
  const size_t faceCount = faces.size();
  if (p.mIndexArrays.size() < 2 * sets + 4)
    p.mIndexArrays.resize(2 * sets + 4);
  if (p.mCountArrays.size() < sets + 3)
    p.mCountArrays.resize(sets + 3);
  if (p.mOffsetArrays.size() < sets + 3)
    p.mOffsetArrays.resize(sets + 3);

  p.mIndexArrays[0].reserve(3 * faceCount);
  p.mIndexArrays[2].reserve(faceCount);
  for (size_t k = 0; k < sets; ++k) {
    p.mIndexArrays[4 + 2 * k].reserve(3 * faceCount);
    p.mIndexArrays[5 + 2 * k].reserve(faceCount);
  }
  for (auto& counts : p.mCountArrays)
    counts.reserve(faceCount);
  for (auto& offsets : p.mOffsetArrays)
    offsets.reserve(faceCount);

  for (const MeshBuilder::FaceRecord& face : faces) {
    appendAll(p.mIndexArrays[0], face.mVertexIndices);
    appendAll(p.mIndexArrays[1], face.mHoleIndices);
    p.mIndexArrays[2].push_back(face.mMaterialIndex);
    appendAll(p.mIndexArrays[3], face.mNormalIndices);
    for (size_t k = 0; k < sets; ++k) {
      std::vector<uint32_t>& counts = p.mCountArrays[3 + k];
      appendOffset(p.mOffsetArrays[3 + k], counts);
      if (k < face.mUVIndices.size()) {
        appendAll(p.mIndexArrays[4 + 2 * k], face.mUVIndices[k]);
        counts.push_back(static_cast<uint32_t>(face.mUVIndices[k].size()));
      } else {
        counts.push_back(0);
      }
      if (k < face.mTextureRegionIndices.size())
        p.mIndexArrays[5 + 2 * k].push_back(face.mTextureRegionIndices[k]);
      else if (!p.mCoordArrays[3 + 2 * k].empty())
        p.mIndexArrays[5 + 2 * k].push_back(0);
    }
    for (size_t role = 0; role < 3; ++role)
      appendOffset(p.mOffsetArrays[role], p.mCountArrays[role]);
    p.mCountArrays[0].push_back(static_cast<uint32_t>(face.mVertexIndices.size()));
    p.mCountArrays[1].push_back(static_cast<uint32_t>(face.mHoleIndices.size()));
    p.mCountArrays[2].push_back(static_cast<uint32_t>(face.mNormalIndices.size()));
  }

  p.mEncirclingFaces.assign(faceCount, -1);
  int32_t i = 0;
  for (const MeshBuilder::FaceRecord& face : faces) {
    for (uint32_t h : face.mHoleIndices)
      p.mEncirclingFaces[h] = i;
    ++i;
  }

  computeBoundingBox(p);
  return std::make_shared<MeshImpl>(payload);
}

void copyFromMesh(Mesh::Payload* payload, FaceQueue* faces, const Mesh& mesh, const std::vector<double>* matrix) {
  Mesh::Payload& p = *payload;
  const uint32_t sets = mesh.getUVSetsCount();
  p.mName = mesh.getName();
  p.mCoordArrays.resize(2 + 2 * size_t(sets));
  p.mCoordArrays[0] = mesh.getVertexCoords();
  p.mCoordArrays[1] = mesh.getVertexNormalsCoords();
  for (uint32_t k = 0; k < sets; ++k) {
    p.mCoordArrays[2 + 2 * size_t(k)] = mesh.getUVCoords(k);
    p.mCoordArrays[3 + 2 * size_t(k)] = mesh.getTextureRegions(k);
  }
  if (matrix != nullptr) {
    MeshUtils::transformCoords(p.mCoordArrays[0], *matrix);
    MeshUtils::transformNormals(p.mCoordArrays[1], *matrix);
  }

  // The mesh's own payload is read through the accessors' arrays so every
  // face's runs come out without per-face checks.
  const uint32_t faceCount = mesh.getFaceCount();
  const std::vector<uint32_t>& vertexCounts = mesh.getFaceVertexCounts();
  const std::vector<uint32_t>& holeCounts = mesh.getFaceHolesCounts();
  const std::vector<uint32_t>& normalCounts = mesh.getFaceVertexNormalCounts();
  for (uint32_t f = 0; f < faceCount; ++f) {
    MeshBuilder::FaceRecord& face = faces->emplace_back();
    const uint32_t* vertices = mesh.getFaceVertexIndices(f);
    face.mVertexIndices.assign(vertices, vertices + vertexCounts[f]);
    if (const uint32_t* holes = mesh.getFaceHolesIndices(f))
      face.mHoleIndices.assign(holes, holes + holeCounts[f]);
    if (const uint32_t* normals = mesh.getFaceVertexNormalIndices(f))
      face.mNormalIndices.assign(normals, normals + normalCounts[f]);
    face.mUVIndices.resize(sets);
    face.mTextureRegionIndices.assign(sets, 0);
    for (uint32_t k = 0; k < sets; ++k) {
      const uint32_t count = mesh.getFaceUVCount(f, k);
      if (count == 0)
        continue;
      const uint32_t* uvs = mesh.getFaceUVIndices(f, k);
      face.mUVIndices[k].assign(uvs, uvs + count);
      face.mTextureRegionIndices[k] = mesh.getFaceTextureRegionIndex(f, k);
    }
    face.mMaterialIndex = mesh.getFaceMaterialIndex(f);
  }
  appendAll(p.mMaterials, mesh.getMaterials());
}

} // namespace vrdx
