//===- core/meshes/MeshBuilder.cpp - vrdx::MeshBuilder --------------------===//
#include "vrdx/MeshBuilder.h"

#include "MeshConstruction.h"

#include "vrdx/MeshUtils.h"

#include <stdexcept>

namespace vrdx {

namespace {

// Collects mesh data piece by piece and turns it into Mesh objects. Name, materials and
// coordinates gather in a payload that is made on first use, while faces wait as records in a
// separate queue. To create a mesh, checkAndClean goes over the collected data and createMesh then
// joins payload and faces. The indices that the single-item add methods return are the ones face
// records refer to, so existing entries must keep their places.
const double kDefaultRegion[4] = {0.0, 0.0, 1.0, 1.0};

// A missing payload stays missing in the copy. Materials are held by shared pointer, so both
// payloads refer to the same material objects.
std::unique_ptr<Mesh::Payload> copyPayload(const std::unique_ptr<Mesh::Payload>& payload) {
  return payload ? std::make_unique<Mesh::Payload>(*payload) : nullptr;
}

// A face's uv lists and region entries reach set s.
void extendUVLists(MeshBuilder::FaceRecord& face, uint32_t s) {
  // Sets that were skipped get empty lists and region 0: reaching set 2 on a new face also creates
  // entries for sets 0 and 1.
  if (face.mUVIndices.size() <= s)
    face.mUVIndices.resize(size_t(s) + 1);
  if (face.mTextureRegionIndices.size() <= s)
    face.mTextureRegionIndices.resize(size_t(s) + 1, 0);
}

} // namespace

MeshBuilder::MeshBuilder() : mFaces(std::make_unique<FaceQueue>()) {}

MeshBuilder::MeshBuilder(const MeshBuilder& other)
    : SharedPtrBuilder<Mesh>(other), mPayload(copyPayload(other.mPayload)),
      mFaces(std::make_unique<FaceQueue>(*other.mFaces)) {}

// Copies first, so the other builder keeps its untransformed coordinates. Only vertices and
// normals change; uv coordinates and regions do not depend on the matrix.
MeshBuilder::MeshBuilder(const MeshBuilder& other, const std::vector<double>& matrix) : MeshBuilder(other) {
  if (mPayload) {
    MeshUtils::transformCoords(mPayload->mCoordArrays[0], matrix);
    MeshUtils::transformNormals(mPayload->mCoordArrays[1], matrix);
  }
}

MeshBuilder::MeshBuilder(const Mesh& mesh)
    : mPayload(std::make_unique<Mesh::Payload>()), mFaces(std::make_unique<FaceQueue>()) {
  copyFromMesh(mPayload.get(), mFaces.get(), mesh, nullptr);
}

MeshBuilder::MeshBuilder(const Mesh& mesh, const std::vector<double>& matrix)
    : mPayload(std::make_unique<Mesh::Payload>()), mFaces(std::make_unique<FaceQueue>()) {
  copyFromMesh(mPayload.get(), mFaces.get(), mesh, &matrix);
}

// Assigning to itself is skipped as needless copying. The queue is overwritten in place, because
// the other methods use mFaces without a null check.
MeshBuilder& MeshBuilder::operator=(const MeshBuilder& other) {
  if (this != &other) {
    mPayload = copyPayload(other.mPayload);
    *mFaces = *other.mFaces;
  }
  return *this;
}

MeshBuilder::~MeshBuilder() = default;

// Creates the payload on demand, even from const methods. Code that must tell an untouched builder
// from a used one has to test mPayload directly instead of calling this.
Mesh::Payload& MeshBuilder::payload() const {
  if (!mPayload)
    mPayload = std::make_unique<Mesh::Payload>();
  return *mPayload;
}

std::shared_ptr<Mesh> MeshBuilder::createShared(std::wstring* messages) const {
  // An untouched builder skips the check and yields a mesh with a fresh payload.
  if (mPayload || !mFaces->empty())
    checkAndClean(messages);
  // Copied after the check, so that the mesh gets the data as checkAndClean left it, while the
  // builder keeps its own payload for further use.
  auto copy = mPayload ? std::make_unique<Mesh::Payload>(*mPayload) : std::make_unique<Mesh::Payload>();
  std::shared_ptr<Mesh> mesh = createMesh(copy.get(), *mFaces);
  // The mesh now owns the payload. Until createMesh returns, the unique_ptr keeps it, so that it
  // is freed if building the mesh throws.
  copy.release();
  return mesh;
}

std::shared_ptr<Mesh> MeshBuilder::createSharedAndReset(std::wstring* messages) {
  checkAndClean(messages);
  std::shared_ptr<Mesh> mesh = createMesh(mPayload.get(), *mFaces);
  // Ownership passes without a copy. Releasing and clearing only after createMesh has returned
  // means that an exception leaves payload and faces in the builder.
  mPayload.release();
  mFaces->clear();
  return mesh;
}

void MeshBuilder::reset() {
  mPayload.reset();
  mFaces->clear();
}

// Faces keep their material indices, which then refer to whatever materials are added next.
void MeshBuilder::resetMaterials() {
  payload().mMaterials.clear();
}

void MeshBuilder::setName(const std::wstring& name) {
  payload().mName = name;
}

// Equal materials are not merged: adding the same one twice gives two indices.
uint32_t MeshBuilder::addMaterial(const std::shared_ptr<Material>& material) {
  std::vector<std::shared_ptr<Material>>& materials = payload().mMaterials;
  materials.push_back(material);
  return static_cast<uint32_t>(materials.size() - 1);
}

// Returns no index; the first new material gets the number of materials present before the call.
void MeshBuilder::addMaterials(const std::vector<std::shared_ptr<Material>>& materials) {
  std::vector<std::shared_ptr<Material>>& own = payload().mMaterials;
  own.insert(own.end(), materials.begin(), materials.end());
}

std::vector<double>& MeshBuilder::coordArray(size_t index) {
  return payload().mCoordArrays[index];
}

// Adds uv and region arrays in pairs until set s exists. For s = 1 and two arrays the test sees 0,
// then 1, and stops at 2 with six arrays; lower sets are created on the way.
void MeshBuilder::ensureUVSet(uint32_t s) {
  std::vector<std::vector<double>>& arrays = payload().mCoordArrays;
  while ((arrays.size() - 2) / 2 <= s) {
    arrays.emplace_back();
    // A new set starts with the default region as entry 0, which is the region index that new
    // faces receive.
    arrays.emplace_back(kDefaultRegion, kDefaultRegion + 4);
  }
}

namespace {

// Returns the index of the tuple, not of the double: with width 3, growing to 9 values gives 9 / 3
// - 1 = 2. This holds only while the array length is a multiple of the width, so bulk additions
// must pass whole tuples.
uint32_t appendTuple(std::vector<double>& array, const double* values, size_t width) {
  array.insert(array.end(), values, values + width);
  return static_cast<uint32_t>(array.size() / width - 1);
}

} // namespace

uint32_t MeshBuilder::addVertexCoords(const double* xyz) {
  return appendTuple(coordArray(0), xyz, 3);
}
// The count is in doubles, not in vertices: two vertices need a count of 6.
void MeshBuilder::addVertexCoords(const double* values, size_t count) {
  coordArray(0).insert(coordArray(0).end(), values, values + count);
}
void MeshBuilder::addVertexCoords(const std::vector<double>& values) {
  addVertexCoords(values.data(), values.size());
}

uint32_t MeshBuilder::addNormalCoords(const double* xyz) {
  return appendTuple(coordArray(1), xyz, 3);
}
void MeshBuilder::addNormalCoords(const double* values, size_t count) {
  coordArray(1).insert(coordArray(1).end(), values, values + count);
}
void MeshBuilder::addNormalCoords(const std::vector<double>& values) {
  addNormalCoords(values.data(), values.size());
}

uint32_t MeshBuilder::addUVCoords(uint32_t s, const double* uv) {
  ensureUVSet(s);
  return appendTuple(coordArray(2 + 2 * size_t(s)), uv, 2);
}
void MeshBuilder::addUVCoords(uint32_t s, const double* values, size_t count) {
  ensureUVSet(s);
  std::vector<double>& array = coordArray(2 + 2 * size_t(s));
  array.insert(array.end(), values, values + count);
}
void MeshBuilder::addUVCoords(uint32_t s, const std::vector<double>& values) {
  addUVCoords(s, values.data(), values.size());
}

// In a set newly made by ensureUVSet the default region is already entry 0, so the first region
// added here gets index 8 / 4 - 1 = 1.
uint32_t MeshBuilder::addTextureRegionCoords(uint32_t s, const double* region) {
  ensureUVSet(s);
  return appendTuple(coordArray(3 + 2 * size_t(s)), region, 4);
}
void MeshBuilder::addTextureRegionCoords(uint32_t s, const double* values, size_t count) {
  ensureUVSet(s);
  std::vector<double>& array = coordArray(3 + 2 * size_t(s));
  array.insert(array.end(), values, values + count);
}
void MeshBuilder::addTextureRegionCoords(uint32_t s, const std::vector<double>& values) {
  addTextureRegionCoords(s, values.data(), values.size());
}

// The new face has empty lists and is filled through the face methods below, using the returned
// index. The payload is not touched.
uint32_t MeshBuilder::addFace() {
  mFaces->emplace_back();
  return static_cast<uint32_t>(mFaces->size() - 1);
}

uint32_t MeshBuilder::addFace(const std::vector<uint32_t>& vertexIndices, const std::vector<uint32_t>& holeIndices,
                              uint32_t materialIndex, const std::vector<uint32_t>& normalIndices,
                              const std::vector<std::vector<uint32_t>>& uvIndices) {
  FaceRecord& face = mFaces->emplace_back();
  face.mVertexIndices = vertexIndices;
  face.mHoleIndices = holeIndices;
  face.mMaterialIndex = materialIndex;
  face.mNormalIndices = normalIndices;
  face.mUVIndices = uvIndices;
  // One entry per uv list, all pointing at region 0 until setFaceTextureRegionIndex changes them.
  face.mTextureRegionIndices.assign(uvIndices.size(), 0);
  return static_cast<uint32_t>(mFaces->size() - 1);
}

uint32_t MeshBuilder::addFace(const uint32_t* vertexIndices, size_t vertexCount, const uint32_t* holeIndices,
                              size_t holeCount, uint32_t materialIndex, const uint32_t* normalIndices,
                              size_t normalCount, const std::vector<const uint32_t*>& uvIndices,
                              const std::vector<size_t>& uvCounts) {
  // Reading past the shorter list would take counts or pointers that were
  // never given.
  if (uvIndices.size() != uvCounts.size())
    throw std::invalid_argument("uv index and count lists differ in length");
  // Appended only after the length check, so a rejected call leaves no half-filled face behind.
  FaceRecord& face = mFaces->emplace_back();
  // The counts are numbers of indices. A null pointer is fine where its count is 0, since the
  // range is then empty.
  face.mVertexIndices.assign(vertexIndices, vertexIndices + vertexCount);
  face.mHoleIndices.assign(holeIndices, holeIndices + holeCount);
  face.mMaterialIndex = materialIndex;
  face.mNormalIndices.assign(normalIndices, normalIndices + normalCount);
  face.mUVIndices.resize(uvIndices.size());
  for (size_t i = 0; i < uvIndices.size(); ++i)
    face.mUVIndices[i].assign(uvIndices[i], uvIndices[i] + uvCounts[i]);
  face.mTextureRegionIndices.assign(uvIndices.size(), 0);
  return static_cast<uint32_t>(mFaces->size() - 1);
}

MeshBuilder::FaceRecord& MeshBuilder::face(uint32_t faceIndex) {
  // Face indices come from decoded files; a wrong one must not write into
  // foreign memory.
  if (faceIndex >= mFaces->size())
    throw std::out_of_range("illegal face index");
  return (*mFaces)[faceIndex];
}

void MeshBuilder::addFaceVertexIndex(uint32_t faceIndex, uint32_t vertexIndex) {
  face(faceIndex).mVertexIndices.push_back(vertexIndex);
}

void MeshBuilder::addFaceHoleIndex(uint32_t faceIndex, uint32_t holeFaceIndex) {
  face(faceIndex).mHoleIndices.push_back(holeFaceIndex);
}

void MeshBuilder::addFaceNormalIndex(uint32_t faceIndex, uint32_t normalIndex) {
  face(faceIndex).mNormalIndices.push_back(normalIndex);
}

// Extends only the face's own lists. The coordinates of the set have to be added separately
// through addUVCoords.
void MeshBuilder::addFaceUVIndex(uint32_t faceIndex, uint32_t s, uint32_t uvIndex) {
  FaceRecord& f = face(faceIndex);
  extendUVLists(f, s);
  f.mUVIndices[s].push_back(uvIndex);
}

void MeshBuilder::setFaceVertexIndices(uint32_t faceIndex, const std::vector<uint32_t>& vertexIndices) {
  face(faceIndex).mVertexIndices = vertexIndices;
}

void MeshBuilder::setFaceNormalIndices(uint32_t faceIndex, const std::vector<uint32_t>& normalIndices) {
  face(faceIndex).mNormalIndices = normalIndices;
}

// Replaces the list of set s, whereas addFaceUVIndex appends to it; the region index already
// chosen for the set stays.
void MeshBuilder::setFaceUVIndices(uint32_t faceIndex, uint32_t s, const std::vector<uint32_t>& uvIndices) {
  FaceRecord& f = face(faceIndex);
  extendUVLists(f, s);
  f.mUVIndices[s] = uvIndices;
}

void MeshBuilder::setFaceMaterialIndex(uint32_t faceIndex, uint32_t materialIndex) {
  face(faceIndex).mMaterialIndex = materialIndex;
}

// Grows only the region entries and leaves the uv lists alone, so a region can be chosen before
// the face has uv indices. Skipped sets get region 0.
void MeshBuilder::setFaceTextureRegionIndex(uint32_t faceIndex, uint32_t s, uint32_t regionIndex) {
  FaceRecord& f = face(faceIndex);
  if (f.mTextureRegionIndices.size() <= s)
    f.mTextureRegionIndices.resize(size_t(s) + 1, 0);
  f.mTextureRegionIndices[s] = regionIndex;
}

bool MeshBuilder::isEmpty() const {
  if (!mPayload)
    return true;
  const Mesh::Payload& p = *mPayload;
  if (!p.mName.empty())
    return false;
  // Looking at set 0 is enough for sets made by ensureUVSet: it creates lower sets first and gives
  // each a default region, so such a set counts as content even without uv coordinates.
  const bool noUVSet = p.mCoordArrays.size() < 4 || (p.mCoordArrays[2].empty() && p.mCoordArrays[3].empty());
  return p.mCoordArrays[0].empty() && p.mCoordArrays[1].empty() && noUVSet && mFaces->empty() && p.mMaterials.empty();
}

} // namespace vrdx
