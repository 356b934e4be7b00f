//===- util/mesh/Mesh.cpp - Constructors, copies and look-ups of util::Mesh //
#include "util/Mesh.h"

#include "util/FaceMeasures.h"
#include "util/mesh/FaceFrames.h"

#include <cmath>
#include <utility>

namespace util {

static Material defaultMaterial() {
  return Material(Shader::getDefaultShader());
}

void Mesh::padUVSets() {
  mUVSets.resize(kUVSetCount);
}

Mesh::Mesh(const std::string& name) : Mesh(name, defaultMaterial()) {}

Mesh::Mesh(const std::string& name, const Material& material) : mName(name), mMaterial(material) {
  padUVSets();
}

Mesh::Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces)
    : Mesh(name, coords, faces, defaultMaterial()) {}

Mesh::Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
           const Material& material)
    : mName(name), mVertexCoords(coords), mFaces(faces), mMaterial(material) {
  padUVSets();
}

Mesh::Mesh(const std::string& name, const std::vector<Vector3<double>>& coords,
           const std::vector<Vector3<double>>& normals, const std::vector<MeshFace>& faces)
    : mName(name), mVertexCoords(coords), mVertexNormals(normals), mFaces(faces), mMaterial(defaultMaterial()) {
  padUVSets();
}

Mesh::Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& lines,
           const std::vector<MeshFace>& points, const Material& material)
    : mName(name), mVertexCoords(coords), mLines(lines), mPoints(points), mMaterial(material) {
  padUVSets();
}

Mesh::Mesh(const std::string& name, const std::vector<Vector3<double>>& coords,
           const std::vector<Vector3<double>>& normals, const std::vector<std::vector<Vector2<double>>>& uvSets,
           const std::vector<MeshFace>& faces, const Material& material)
    : Mesh(name, coords, normals, uvSets, faces, material, IndexList()) {}

Mesh::Mesh(const std::string& name, const std::vector<Vector3<double>>& coords,
           const std::vector<Vector3<double>>& normals, const std::vector<std::vector<Vector2<double>>>& uvSets,
           const std::vector<MeshFace>& faces, const Material& material, const IndexList& holes)
    : mName(name), mVertexCoords(coords), mVertexNormals(normals), mFaces(faces), mMaterial(material), mHoles(holes) {
  // Only the first ten sets are copied; padUVSets adds the missing ones.
  mUVSets.assign(uvSets.begin(), uvSets.begin() + std::min(uvSets.size(), kUVSetCount));
  padUVSets();
}

Mesh::Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
           const IndexList& holes)
    : mName(name), mVertexCoords(coords), mFaces(faces), mMaterial(defaultMaterial()), mHoles(holes) {
  padUVSets();
}

Mesh::Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const MeshFace& face)
    : mName(name), mVertexCoords(coords), mFaces(1, face), mMaterial(defaultMaterial()) {
  padUVSets();
}

// The lazy data holds a mutex and pointers computed for the other mesh's
// state, so copies never take it.
Mesh::Mesh(const Mesh& other)
    : MeshBase(other), mName(other.mName), mVertexCoords(other.mVertexCoords), mVertexNormals(other.mVertexNormals),
      mUVSets(other.mUVSets), mFaces(other.mFaces), mLines(other.mLines), mPoints(other.mPoints),
      mVertexLayers(other.mVertexLayers), mMaterial(other.mMaterial), mMaterials(other.mMaterials),
      mMaterialStarts(other.mMaterialStarts), mHoles(other.mHoles), mTagSets(other.mTagSets) {
  padUVSets();
}

Mesh::Mesh(const Mesh& other, const Material& material) : Mesh(other) {
  replaceMaterial(material);
}

Mesh::Mesh(const Mesh& other, const Matrix<double>& transform, const Material* material) : Mesh(other) {
  if (material)
    replaceMaterial(*material);
  transformInPlace(transform, true);
}

void Mesh::replaceMaterial(const Material& material) {
  mMaterial = material;
  mMaterials.clear();
  mMaterialStarts.clear();
}

void Mesh::transformInPlace(const Matrix<double>& transform, bool normalsOfRecordsFirst) {
  for (Vector3<double>& p : mVertexCoords)
    transform.transformPoint(p, p);
  if (!mVertexNormals.empty() || !mLines.empty() || !mPoints.empty()) {
    // Normals follow the cofactor matrix: no division, so a singular
    // transform still gives a (degenerate) answer.
    Matrix<double> cofactor;
    cofactorMatrix4(transform, cofactor);
    auto carry = [&cofactor](Vector3<double>& n) {
      cofactor.transformDirection(n, n);
      n.normalize();
    };
    auto carryRecords = [&carry](std::vector<MeshFace>& records) {
      for (MeshFace& record : records)
        carry(record.mNormal);
    };
    if (normalsOfRecordsFirst) {
      carryRecords(mPoints);
      carryRecords(mLines);
    }
    for (Vector3<double>& n : mVertexNormals)
      carry(n);
    if (!normalsOfRecordsFirst) {
      carryRecords(mLines);
      carryRecords(mPoints);
    }
  }
  updateFaceNormals();
}

Mesh::Mesh(Mesh&& other) noexcept
    : MeshBase(other), mName(std::move(other.mName)), mVertexCoords(std::move(other.mVertexCoords)),
      mVertexNormals(std::move(other.mVertexNormals)), mUVSets(std::move(other.mUVSets)),
      mFaces(std::move(other.mFaces)), mLines(std::move(other.mLines)), mPoints(std::move(other.mPoints)),
      mVertexLayers(std::move(other.mVertexLayers)), mMaterial(other.mMaterial),
      mMaterials(std::move(other.mMaterials)), mMaterialStarts(std::move(other.mMaterialStarts)),
      mHoles(std::move(other.mHoles)), mTagSets(std::move(other.mTagSets)) {
  other.mLazy.clear();
  padUVSets();
  other.padUVSets();
}

Mesh& Mesh::operator=(const Mesh& other) {
  assign(other);
  return *this;
}

Mesh& Mesh::operator=(Mesh&& other) noexcept {
  if (this == &other)
    return *this;
  mMaterial = other.mMaterial;
  mName = std::move(other.mName);
  mVertexCoords = std::move(other.mVertexCoords);
  mVertexNormals = std::move(other.mVertexNormals);
  mUVSets = std::move(other.mUVSets);
  mFaces = std::move(other.mFaces);
  mLines = std::move(other.mLines);
  mPoints = std::move(other.mPoints);
  mVertexLayers = std::move(other.mVertexLayers);
  mMaterials = std::move(other.mMaterials);
  mMaterialStarts = std::move(other.mMaterialStarts);
  mHoles = std::move(other.mHoles);
  mTagSets = std::move(other.mTagSets);
  mLazy.clear();
  other.mLazy.clear();
  padUVSets();
  other.padUVSets();
  return *this;
}

Mesh::~Mesh() = default;

std::unique_ptr<Mesh> Mesh::clone(const Matrix<double>& transform) const {
  return std::make_unique<Mesh>(*this, transform);
}

namespace {

// A line or point record as a geometry-only copy keeps it: corners and its
// own normal, tags only when asked. Normal indices and uv layers would point
// into lists the copy does not have.
void stripToGeometry(MeshFace& record, bool keepTags) {
  record.mNormalIndices.clear();
  record.mNormalsPerEdge = 0;
  FaceIndexLayers layers;
  if (keepTags) {
    for (uint32_t k : {FaceIndexLayers::kEdgeTagLayer, FaceIndexLayers::kVertexTagLayer})
      if (record.mIndexLayers.hasLayer(k))
        layers.setLayer(k, &record.mIndexLayers.mValues[record.mIndexLayers.blockStart(k)], record.mIndexLayers.mCount);
  } else {
    record.mTagSet = kNoIndex;
  }
  record.mIndexLayers = std::move(layers);
}

} // namespace

std::unique_ptr<Mesh> Mesh::cloneGeometry(const Matrix<double>& transform, bool keepTags) const {
  std::vector<Vector3<double>> coords(mVertexCoords.size());
  for (size_t i = 0; i < coords.size(); ++i)
    transform.transformPoint(coords[i], mVertexCoords[i]);
  std::unique_ptr<Mesh> copy;
  if (!mPoints.empty() || !mLines.empty()) {
    const bool points = !mPoints.empty();
    copy = std::make_unique<Mesh>(mName, coords, points ? std::vector<MeshFace>() : mLines,
                                  points ? mPoints : std::vector<MeshFace>(), mMaterial);
    Matrix<double> cofactor;
    cofactorMatrix4(transform, cofactor);
    for (MeshFace& record : points ? copy->mPoints : copy->mLines) {
      cofactor.transformDirection(record.mNormal, record.mNormal);
      record.mNormal.normalize();
      stripToGeometry(record, keepTags);
    }
  } else {
    std::vector<MeshFace> faces;
    faces.reserve(mFaces.size());
    for (const MeshFace& face : mFaces) {
      faces.emplace_back(face.mVertexIndices);
      if (keepTags) {
        faces.back().mTagSet = face.mTagSet;
        faces.back().mIndexLayers = face.mIndexLayers;
        stripToGeometry(faces.back(), true);
      }
    }
    copy = std::make_unique<Mesh>(mName, coords, faces, mHoles);
    copy->updateFaceNormals();
  }
  if (keepTags)
    copy->mTagSets = mTagSets;
  return copy;
}

void Mesh::assign(const Mesh& other) {
  mMaterial = other.mMaterial;
  if (this != &other) {
    mName = other.mName;
    mVertexCoords = other.mVertexCoords;
    mVertexNormals = other.mVertexNormals;
    mUVSets = other.mUVSets;
    mFaces = other.mFaces;
    mLines = other.mLines;
    mPoints = other.mPoints;
    mVertexLayers = other.mVertexLayers;
    mMaterials = other.mMaterials;
    mMaterialStarts = other.mMaterialStarts;
    mHoles = other.mHoles;
    mTagSets = other.mTagSets;
  }
  invalidateCaches();
}

void Mesh::updateFaceNormals() {
  for (MeshFace& face : mFaces)
    computeFaceNormal(mVertexCoords, &face, face.mNormal);
}

uint32_t Mesh::faceMaterialIndex(uint32_t face) const {
  if (mMaterials.empty())
    return 0;
  uint32_t k = 0;
  for (size_t j = 0; j < mMaterialStarts.size() && mMaterialStarts[j] <= face; ++j)
    k = static_cast<uint32_t>(j);
  return k;
}

const Material& Mesh::findFaceGroup(uint32_t face) const {
  return mMaterials.empty() ? mMaterial : mMaterials[faceMaterialIndex(face)];
}

Matrix<double>& Mesh::computeFaceFrame(Matrix<double>& out, const Mesh& mesh, uint32_t faceIndex) {
  return computeFaceFrameOfRecord(out, mesh.mVertexCoords, mesh.mFaces[faceIndex]);
}

Matrix<double>& Mesh::computeFaceFrameAtCorner(Matrix<double>& out, const Mesh& mesh, uint32_t faceIndex,
                                               int32_t corner) {
  return computeFaceFrameOfRecordAtCorner(out, mesh.mVertexCoords, mesh.mFaces[faceIndex], corner);
}

void Mesh::computePlaneDistances(const std::vector<Vector3<double>>& coords, const std::array<double, 4>& plane,
                                 std::vector<double>& out, double tolerance) {
  out.resize(coords.size());
  for (size_t i = 0; i < coords.size(); ++i) {
    const Vector3<double>& p = coords[i];
    const double distance = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
    out[i] = std::fabs(distance) < tolerance ? 0.0 : distance;
  }
}

} // namespace util
