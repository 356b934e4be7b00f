//===- core/meshes/Mesh.cpp - vrdx::Mesh accessors ------------------------===//
#include "vrdx/Mesh.h"

#include <stdexcept>

namespace vrdx {

// Serves read-only views of a mesh payload that the mesh owns from construction and deletes at its
// end, so returned references and pointers die with the mesh. The data lies in numbered arrays:
// fixed slots for vertices, normals, holes and materials come first, then slots for each uv set,
// found by arithmetic on the set number. A face's indices are a run in a flat array, located by an
// offset and measured by a count. Uv set numbers are checked, but face numbers are not and must be
// below getFaceCount().
Mesh::Mesh(const Payload* payload) : mPayload(payload) {}

Mesh::~Mesh() {
  delete mPayload;
}

// With no uv sets the count is 0, so even set 0 throws.
void Mesh::requireUVSet(uint32_t s) const {
  if (s >= getUVSetsCount())
    throw std::range_error("illegal uvset");
}

const std::wstring& Mesh::getName() const {
  return mPayload->mName;
}
const BoundingBox& Mesh::getBoundingBox() const {
  return mPayload->mBoundingBox;
}
const std::vector<double>& Mesh::getVertexCoords() const {
  return mPayload->mCoordArrays[0];
}
const std::vector<double>& Mesh::getVertexNormalsCoords() const {
  return mPayload->mCoordArrays[1];
}

// Slots 0 and 1 hold vertices and normals, and each set adds a uv array and a region array: 6
// arrays make (6 - 2) / 2 = 2 sets. At least two arrays must exist, or the unsigned subtraction
// wraps.
uint32_t Mesh::getUVSetsCount() const {
  return static_cast<uint32_t>((mPayload->mCoordArrays.size() - 2) / 2);
}

const std::vector<double>& Mesh::getUVCoords(uint32_t s) const {
  requireUVSet(s);
  return mPayload->mCoordArrays[2 + 2 * size_t(s)];
}

const std::vector<double>& Mesh::getTextureRegions(uint32_t s) const {
  requireUVSet(s);
  return mPayload->mCoordArrays[3 + 2 * size_t(s)];
}

const std::vector<std::shared_ptr<Material>>& Mesh::getMaterials() const {
  return mPayload->mMaterials;
}

// Index array 2 holds one material index per face, so its length is the face count.
uint32_t Mesh::getFaceCount() const {
  return static_cast<uint32_t>(mPayload->mIndexArrays[2].size());
}
const std::vector<uint32_t>& Mesh::getFaceVertexCounts() const {
  return mPayload->mCountArrays[0];
}
uint32_t Mesh::getFaceVertexCount(uint32_t f) const {
  return mPayload->mCountArrays[0][f];
}

const uint32_t* Mesh::getFaceVertexIndices(uint32_t f) const {
  return mPayload->mIndexArrays[0].data() + mPayload->mOffsetArrays[0][f];
}

// The total over all faces, unlike getFaceHolesCount.
uint32_t Mesh::getHolesCount() const {
  return static_cast<uint32_t>(mPayload->mIndexArrays[1].size());
}
const std::vector<uint32_t>& Mesh::getFaceHolesCounts() const {
  return mPayload->mCountArrays[1];
}
uint32_t Mesh::getFaceHolesCount(uint32_t f) const {
  return mPayload->mCountArrays[1][f];
}

// The offset alone decides the result: with one hole index stored, a face at offset 1 gets
// nullptr. A non-null pointer does not prove that the face has holes, so read getFaceHolesCount
// first.
const uint32_t* Mesh::getFaceHolesIndices(uint32_t f) const {
  const std::vector<uint32_t>& holes = mPayload->mIndexArrays[1];
  const uint32_t offset = mPayload->mOffsetArrays[1][f];
  if (holes.empty() || offset >= holes.size())
    return nullptr;
  return holes.data() + offset;
}

const std::vector<uint32_t>& Mesh::getFaceMaterialIndices() const {
  return mPayload->mIndexArrays[2];
}
uint32_t Mesh::getFaceMaterialIndex(uint32_t f) const {
  return mPayload->mIndexArrays[2][f];
}

const std::vector<uint32_t>& Mesh::getFaceVertexNormalCounts() const {
  return mPayload->mCountArrays[2];
}
uint32_t Mesh::getFaceVertexNormalCount(uint32_t f) const {
  return mPayload->mCountArrays[2][f];
}

// Returns nullptr when the mesh has no normal indices at all; otherwise getFaceVertexNormalCount
// gives the length of the run.
const uint32_t* Mesh::getFaceVertexNormalIndices(uint32_t f) const {
  const std::vector<uint32_t>& normals = mPayload->mIndexArrays[3];
  if (normals.empty())
    return nullptr;
  return normals.data() + mPayload->mOffsetArrays[2][f];
}

const std::vector<uint32_t>& Mesh::getFaceUVCounts(uint32_t s) const {
  requireUVSet(s);
  return mPayload->mCountArrays[3 + size_t(s)];
}

uint32_t Mesh::getFaceUVCount(uint32_t f, uint32_t s) const {
  return getFaceUVCounts(s)[f];
}

// Index arrays come in pairs per set after four fixed ones, counts and offsets singly after three:
// set 1 uses index array 6 and offset array 4.
const uint32_t* Mesh::getFaceUVIndices(uint32_t f, uint32_t s) const {
  requireUVSet(s);
  const std::vector<uint32_t>& uvs = mPayload->mIndexArrays[4 + 2 * size_t(s)];
  if (uvs.empty())
    return nullptr;
  return uvs.data() + mPayload->mOffsetArrays[3 + size_t(s)][f];
}

const std::vector<uint32_t>& Mesh::getFaceTextureRegionIndices(uint32_t s) const {
  requireUVSet(s);
  return mPayload->mIndexArrays[5 + 2 * size_t(s)];
}

uint32_t Mesh::getFaceTextureRegionIndex(uint32_t f, uint32_t s) const {
  return getFaceTextureRegionIndices(s)[f];
}

int32_t Mesh::getFaceEncirclingFace(uint32_t f) const {
  return mPayload->mEncirclingFaces[f];
}

namespace {

// Counts capacity rather than size, as reserved but unused room takes memory too.
template <typename T> uint64_t arraysMem(const std::vector<std::vector<T>>& arrays) {
  uint64_t bytes = arrays.capacity() * sizeof(std::vector<T>);
  for (const std::vector<T>& a : arrays)
    bytes += a.capacity() * sizeof(T);
  return bytes;
}

} // namespace

uint64_t Mesh::getUsedMem() const {
  // The concrete mesh adds no members, so this object's size is the mesh's.
  uint64_t bytes = sizeof(Mesh);
  if (mPayload == nullptr)
    return bytes;
  bytes += sizeof(BoundingBox);
  bytes += mPayload->mName.capacity() * sizeof(wchar_t);
  bytes += arraysMem(mPayload->mCoordArrays) + arraysMem(mPayload->mIndexArrays) + arraysMem(mPayload->mCountArrays) +
           arraysMem(mPayload->mOffsetArrays);
  // Only the pointers are counted; the materials may be shared with other meshes.
  bytes += mPayload->mMaterials.capacity() * sizeof(std::shared_ptr<Material>);
  bytes += mPayload->mEncirclingFaces.capacity() * sizeof(int32_t);
  return bytes;
}

} // namespace vrdx
