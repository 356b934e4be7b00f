//===- core/geometry/CoreToExtensionConversion.cpp - Core meshes outward --===//
#include "GeometryConversion.h"

#include "HoleGroupIndex.h"
#include "core/materials/MaterialImpl.h"
#include "util/Mesh.h"
#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/Material.h"
#include "vrdx/MeshBuilder.h"

#include <stdexcept>

namespace {

const char* const kFunctionName = "convertCoreGeometryToMeshes";

std::vector<std::shared_ptr<vrdx::Material>> convertMaterials(const util::Mesh& mesh,
                                                              const MaterialCache* materialCache) {
  std::vector<util::Material> single;
  const std::vector<util::Material>* source = &mesh.mMaterials;
  if (source->empty()) {
    single.push_back(mesh.mMaterial);
    source = &single;
  }
  std::vector<std::shared_ptr<vrdx::Material>> result;
  result.reserve(source->size());
  for (const util::Material& material : *source) {
    if (materialCache == nullptr) {
      result.push_back(std::make_shared<vrdx::MaterialImpl>(material));
      continue;
    }
    const auto found = materialCache->find(material);
    if (found == materialCache->end())
      throw util::RuntimeErrorST(std::string(kFunctionName) +
                                 ": material cache did not contain all materials as expected, aborting.");
    result.push_back(found->second);
  }
  return result;
}

// One past the last uv set that holds coordinates.
uint32_t countUsedUVSets(const util::Mesh& mesh) {
  uint32_t count = 0;
  for (uint32_t k = 0; k < mesh.mUVSets.size() && k < util::Mesh::kUVSetCount; ++k)
    if (!mesh.mUVSets[k].empty())
      count = k + 1;
  return count;
}

// Walks the faces in order: the run of a face is the last entry whose start
// lies at or before it, the entries read up to the first start beyond it.
// That first start only moves forward with the face, so the walk is linear
// and answers what Mesh::faceMaterialIndex answers.
class MaterialRunCursor {
public:
  explicit MaterialRunCursor(const util::Mesh& mesh) : mMesh(mesh) {}
  uint32_t indexOf(uint32_t face) {
    if (mMesh.mMaterials.empty())
      return 0;
    const util::IndexList& starts = mMesh.mMaterialStarts;
    while (mNext < starts.size() && starts[mNext] <= face)
      ++mNext;
    return mNext == 0 ? 0 : static_cast<uint32_t>(mNext - 1);
  }

private:
  const util::Mesh& mMesh;
  size_t mNext = 0;
};

void addPolygonFaces(const util::Mesh& mesh, uint32_t uvSetCount, const std::vector<UVSetTextureRegions>* regions,
                     vrdx::MeshBuilder& builder) {
  const HoleGroupIndex holeGroups(mesh.mHoles, mesh.mFaces.size());
  MaterialRunCursor materials(mesh);
  const size_t regionSets = regions == nullptr ? 0 : std::min<size_t>(regions->size(), uvSetCount);
  std::vector<uint32_t> holes;
  std::vector<const uint32_t*> uvIndices;
  std::vector<size_t> uvCounts;
  const uint32_t faceCount = static_cast<uint32_t>(mesh.mFaces.size());
  for (uint32_t f = 0; f < faceCount; ++f) {
    const util::MeshFace& face = mesh.mFaces[f];
    uvIndices.clear();
    uvCounts.clear();
    for (uint32_t k = 0; k < uvSetCount; ++k) {
      if (!face.mIndexLayers.hasLayer(k))
        continue;
      uvIndices.resize(k + 1, nullptr);
      uvCounts.resize(k + 1, 0);
      uvIndices[k] = face.mIndexLayers.mValues.data() + face.mIndexLayers.blockStart(k);
      uvCounts[k] = face.mIndexLayers.mCount;
    }

    uint32_t holeCount = 0;
    const uint32_t* holeFaces = holeGroups.findHoles(f, holeCount);
    holes.assign(holeFaces, holeFaces + holeCount);
    for (uint32_t h : holes)
      if (h >= faceCount)
        throw std::runtime_error("illegal hole index.");

    const uint32_t added = builder.addFace(face.mVertexIndices.data(), face.mVertexIndices.size(), holes.data(),
                                           holes.size(), materials.indexOf(f), face.mNormalIndices.data(),
                                           face.mNormalIndices.size(), uvIndices, uvCounts);
    for (size_t k = 0; k < regionSets; ++k) {
      const std::vector<uint32_t>& faceRegions = (*regions)[k].faceRegionIndices;
      if (f < faceRegions.size())
        builder.setFaceTextureRegionIndex(added, static_cast<uint32_t>(k), faceRegions[f]);
    }
  }
}

void addLinesAndPoints(const util::Mesh& mesh, vrdx::MeshBuilder& builder) {
  if (mesh.mLines.empty() && mesh.mPoints.empty())
    return;
  vrdx::LogFormatter(vrd::LOG_WARNING,
                     "convertCoreGeometryToMeshes() : vertex/edge faces encountered, ignoring material details!");
  const std::vector<const uint32_t*> noUVs;
  const std::vector<size_t> noCounts;
  for (const std::vector<util::MeshFace>* records : {&mesh.mPoints, &mesh.mLines})
    for (const util::MeshFace& record : *records)
      builder.addFace(record.mVertexIndices.data(), record.mVertexIndices.size(), nullptr, 0, 0,
                      record.mNormalIndices.data(), record.mNormalIndices.size(), noUVs, noCounts);
}

void addArrays(const util::Mesh& mesh, const util::Vector3<double>& offset, uint32_t uvSetCount,
               const std::vector<UVSetTextureRegions>* regions, vrdx::MeshBuilder& builder) {
  std::vector<double> flat;
  flat.reserve(3 * mesh.mVertexCoords.size());
  for (const util::Vector3<double>& p : mesh.mVertexCoords) {
    flat.push_back(p.x + offset.x);
    flat.push_back(p.y + offset.y);
    flat.push_back(p.z + offset.z);
  }
  builder.addVertexCoords(flat);

  flat.clear();
  for (const util::Vector3<double>& n : mesh.mVertexNormals) {
    flat.push_back(n.x);
    flat.push_back(n.y);
    flat.push_back(n.z);
  }
  builder.addNormalCoords(flat);

  for (uint32_t k = 0; k < uvSetCount; ++k) {
    flat.clear();
    for (const util::Vector2<double>& uv : mesh.mUVSets[k]) {
      flat.push_back(uv.x);
      flat.push_back(uv.y);
    }
    builder.addUVCoords(k, flat);
    if (regions != nullptr && k < regions->size()) {
      const std::vector<double>& coords = (*regions)[k].regionCoords;
      // The first region is the default one every set starts with.
      if (coords.size() > 4)
        builder.addTextureRegionCoords(k, coords.data() + 4, coords.size() - 4);
    }
  }
}

} // namespace

void convertCoreGeometryToMeshes(const GeometryAssetProxyRef& proxy, const TextureRegionsPerMesh& textureRegions,
                                 const util::Vector3<double>& offset, std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                                 const MaterialCache* materialCache) {
  if (!proxy)
    return;
  const std::vector<util::Mesh*>& coreMeshes = proxy->mMeshes;
  const int meshCount = static_cast<int>(coreMeshes.size());
  // Nothing is appended unless every mesh converts.
  std::vector<std::shared_ptr<vrdx::Mesh>> converted;
  converted.reserve(coreMeshes.size());
  for (int i = 0; i < meshCount; ++i) {
    const util::Mesh* mesh = coreMeshes[i];
    if (mesh == nullptr)
      continue;
    if (mesh->mFaces.empty() && mesh->mLines.empty() && mesh->mPoints.empty()) {
      vrdx::LogFormatter(vrd::LOG_DEBUG, "GeometryImpl::GeometryImpl() : mesh with no faces encountered, ignoring. "
                                         "[mesh '%s', %d of %d of GAP '%s']") %
          mesh->mName % i % meshCount % proxy->mName;
      continue;
    }
    const std::vector<UVSetTextureRegions>* regions =
        static_cast<size_t>(i) < textureRegions.size() ? &textureRegions[i] : nullptr;
    const uint32_t uvSetCount = countUsedUVSets(*mesh);

    vrdx::MeshBuilder builder;
    std::vector<std::shared_ptr<vrdx::Material>> materials = convertMaterials(*mesh, materialCache);
    addPolygonFaces(*mesh, uvSetCount, regions, builder);
    addLinesAndPoints(*mesh, builder);
    addArrays(*mesh, offset, uvSetCount, regions, builder);
    builder.addMaterials(materials);
    builder.setName(util::toUTF16FromUTF8(mesh->mName));

    std::wstring checkText;
    converted.push_back(builder.createSharedAndReset(&checkText));
    if (!checkText.empty())
      vrdx::LogFormatter(vrd::LOG_DEBUG, "convertCoreGeometryToMeshes() : %s") % checkText;
  }
  meshes.insert(meshes.end(), converted.begin(), converted.end());
}
