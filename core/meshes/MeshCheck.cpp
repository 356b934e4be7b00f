//===- core/meshes/MeshCheck.cpp - Validating and repairing builder data --===//
#include "vrdx/MeshBuilder.h"

#include "MeshConstruction.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vrdx {

namespace {

const char* const kViolation = "VRDX mesh violation: ";
const wchar_t* const kCleanup = L"VRDX mesh cleanup: ";

template <typename Error> [[noreturn]] void violation(const std::string& text) {
  throw Error(kViolation + text);
}

uint32_t maxIndex(const std::vector<uint32_t>& indices) {
  return *std::max_element(indices.begin(), indices.end());
}

void addDefaultMaterial(Mesh::Payload& payload, FaceQueue& faces, std::wstring* messages) {
  payload.mMaterials.push_back(MaterialBuilder().createSharedAndReset(nullptr));
  for (MeshBuilder::FaceRecord& face : faces)
    face.mMaterialIndex = 0;
  if (messages != nullptr)
    messages->append(kCleanup).append(L"mesh has no material, adding default material");
}

void checkFace(const MeshBuilder::FaceRecord& face, size_t vertexCount, size_t normalCount,
               const std::vector<size_t>& uvCounts, const std::vector<size_t>& regionCounts, size_t materialCount,
               size_t faceCount) {
  const size_t sets = uvCounts.size();
  const size_t corners = face.mVertexIndices.size();
  if (corners == 0)
    violation<std::invalid_argument>("faces with zero vertex indices are not allowed");
  if (maxIndex(face.mVertexIndices) >= vertexCount)
    violation<std::range_error>("maximum vertex index must not be equal or greater than number of vertices");
  if (!face.mNormalIndices.empty()) {
    if (face.mNormalIndices.size() != corners)
      violation<std::invalid_argument>("vertex normal index count mismatch!");
    if (maxIndex(face.mNormalIndices) >= normalCount)
      violation<std::range_error>(
          "maximum vertex normal index must not be equal or greater than number of vertex normals");
  }
  if (face.mUVIndices.size() > sets)
    violation<std::range_error>("UV index set count must not be greater than UV set count");
  for (size_t k = 0; k < face.mUVIndices.size(); ++k) {
    const std::vector<uint32_t>& uvs = face.mUVIndices[k];
    if (uvs.empty())
      continue;
    if (uvs.size() != corners)
      violation<std::invalid_argument>("uv set " + std::to_string(k) + " index count mismatch!");
    if (maxIndex(uvs) >= uvCounts[k])
      violation<std::range_error>("maximum UV index must not be equal or greater than number of UVs");
    if (k >= face.mTextureRegionIndices.size())
      violation<std::range_error>("all uv coordinate sets need uv texture region associated to them");
  }
  if (face.mTextureRegionIndices.size() > sets)
    violation<std::range_error>("Texture region index uv set count must not be greater than UV set count");
  for (size_t k = 0; k < face.mTextureRegionIndices.size(); ++k)
    if (face.mTextureRegionIndices[k] >= regionCounts[k])
      violation<std::range_error>("maximum texture region index must not be equal or greater than number of UVs");
  if (face.mMaterialIndex >= materialCount)
    violation<std::range_error>("face material index must not be greater or equal material count");
  // Hole indices come from decoded files; the encircling faces are written
  // at them.
  for (uint32_t hole : face.mHoleIndices)
    if (hole >= faceCount)
      violation<std::range_error>("hole index must not be equal or greater than number of faces");
}

void dropZeroLengthNormals(Mesh::Payload& payload, FaceQueue& faces, std::wstring* messages) {
  std::vector<double>& normals = payload.mCoordArrays[1];
  for (size_t i = 0; i + 2 < normals.size(); i += 3) {
    const double x = normals[i], y = normals[i + 1], z = normals[i + 2];
    const double squared = x * x + y * y + z * z;
    if (!(squared < 0.001))
      continue;
    if (messages != nullptr) {
      // The classic locale keeps the text the same under every host locale.
      std::wostringstream text;
      text.imbue(std::locale::classic());
      text.precision(4);
      text << kCleanup << L"detected zero length vertex normal (" << x << L", " << y << L", " << z << L", length ("
           << squared << L" must be > 1e-3), dropping vertex normals from mesh.\n";
      messages->append(text.str());
    }
    normals.clear();
    for (MeshBuilder::FaceRecord& face : faces)
      face.mNormalIndices.clear();
    return;
  }
}

} // namespace

void MeshBuilder::checkAndClean(std::wstring* messages) const {
  FaceQueue& faces = *mFaces;
  if (faces.empty())
    violation<std::range_error>("mesh must contain one face at least");
  Mesh::Payload& p = payload();
  if (p.mMaterials.empty())
    addDefaultMaterial(p, faces, messages);
  if (p.mCoordArrays[0].size() % 3 != 0)
    violation<std::range_error>("vertex array length must be multiple of 3");
  if (p.mCoordArrays[1].size() % 3 != 0)
    violation<std::range_error>("vertex normal array length must be multiple of 3");
  const size_t sets = (p.mCoordArrays.size() - 2) / 2;
  std::vector<size_t> uvCounts(sets), regionCounts(sets);
  for (size_t k = 0; k < sets; ++k) {
    const size_t uvValues = p.mCoordArrays[2 + 2 * k].size();
    if (uvValues % 2 != 0)
      violation<std::range_error>("UV array length must be multiple of 2");
    uvCounts[k] = uvValues / 2;
    const size_t regionValues = p.mCoordArrays[3 + 2 * k].size();
    if (regionValues % 4 != 0)
      violation<std::range_error>("Texture region array length must be multiple of 4");
    regionCounts[k] = regionValues / 4;
  }
  for (const FaceRecord& face : faces)
    checkFace(face, p.mCoordArrays[0].size() / 3, p.mCoordArrays[1].size() / 3, uvCounts, regionCounts,
              p.mMaterials.size(), faces.size());
  dropZeroLengthNormals(p, faces, messages);
}

} // namespace vrdx
