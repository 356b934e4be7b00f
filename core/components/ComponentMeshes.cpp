//===- core/components/ComponentMeshes.cpp - Meshes of chosen components -===//
#include "core/components/ComponentMeshes.h"

#include "core/components/Component.h"
#include "core/components/ComponentSource.h"
#include "util/FaceHoleMap.h"
#include "util/MaterialRuns.h"
#include "util/mesh/FaceExtraction.h"

#include <numeric>
#include <unordered_map>

namespace {

/// The number of records of the list SingleComponent::getFace indexes.
size_t elementCount(const util::Mesh& mesh) {
  // Points take precedence over lines and lines over faces; appendFaceWithHoles relies on the same
  // order when it rules out hole faces.
  if (!mesh.mPoints.empty())
    return mesh.mPoints.size();
  if (!mesh.mLines.empty())
    return mesh.mLines.size();
  return mesh.mFaces.size();
}

util::IndexList countingList(size_t n) {
  util::IndexList values(n);
  std::iota(values.begin(), values.end(), 0u);
  return values;
}

std::unique_ptr<util::Mesh> meshOfRecords(const util::Mesh& source, const std::vector<util::MeshFace>& faces,
                                          const util::IndexList& holes, const util::IndexList& materialPositions) {
  // The first record decides the kind of the whole mesh, so the records of one call must all be
  // points, all lines or all faces.
  const uint32_t corners = faces.empty() ? 0 : faces.front().getCornerCount();
  if (corners == 1 || corners == 2) {
    const std::vector<util::MeshFace> none;
    const util::Material material(util::Shader::getDefaultShader());
    return std::make_unique<util::Mesh>(source.mName, source.mVertexCoords, corners == 2 ? faces : none,
                                        corners == 1 ? faces : none, material);
  }
  auto mesh = std::make_unique<util::Mesh>(source.mName, source.mVertexCoords, source.mVertexNormals, source.mUVSets,
                                           faces, source.mMaterial, holes);
  // There is one position per record, hole faces included. A single run becomes the material of
  // the whole mesh; several need the start list as well.
  if (!materialPositions.empty()) {
    std::vector<util::Material> runs;
    util::IndexList starts;
    util::buildMaterialRuns(source.mMaterials, materialPositions, runs, starts);
    if (runs.size() == 1) {
      mesh->setMaterial(runs.front());
    } else {
      mesh->mMaterials = std::move(runs);
      mesh->mMaterialStarts = std::move(starts);
    }
  }
  return mesh;
}

} // namespace

void appendFaceWithHoles(const SingleComponent& component, std::vector<util::MeshFace>& faces, util::IndexList& holes,
                         util::IndexList* sources) {
  ComponentSource& source = *component.mSource;
  const util::Mesh& mesh = *source.mMesh;
  // Taken before the push, so it is the index the outer face is about to get.
  const uint32_t outer = static_cast<uint32_t>(faces.size());
  faces.push_back(component.getFace());
  // A record outside the source's list has no source index to report and no hole faces to look up.
  const bool ownListed = component.mIndex < elementCount(mesh);
  if (sources != nullptr && ownListed)
    sources->push_back(component.mIndex);
  // Only faces of the source's face list have hole faces.
  if (mesh.mHoles.empty() || !ownListed || !mesh.mPoints.empty() || !mesh.mLines.empty())
    return;
  const util::IndexList* holeFaces = source.getHoleMap().getHoles(component.mIndex);
  if (holeFaces == nullptr || holeFaces->empty())
    return;
  // A group is the outer index, the hole indices and an end mark. With two faces already in the
  // list, a face with two holes adds 2, 3, 4, kNoIndex.
  holes.push_back(outer);
  for (const uint32_t hole : *holeFaces) {
    faces.push_back(mesh.mFaces[hole]);
    holes.push_back(static_cast<uint32_t>(faces.size() - 1));
    if (sources != nullptr)
      sources->push_back(hole);
  }
  holes.push_back(util::kNoIndex);
}

void buildComponentMeshes(const std::vector<SingleComponent*>& singles, std::vector<std::unique_ptr<util::Mesh>>& meshes,
                          util::FaceExtraction* tracking) {
  meshes.clear();
  if (tracking != nullptr)
    tracking->reset();

  // The hash map has no useful order, so it only finds the slot; bySource holds the groups in
  // order of first appearance. For a source already seen, emplace changes nothing and returns its
  // old slot.
  std::unordered_map<const ComponentSource*, size_t> slotOf;
  std::vector<std::vector<const SingleComponent*>> bySource;
  for (const SingleComponent* single : singles) {
    const auto inserted = slotOf.emplace(single->mSource, bySource.size());
    if (inserted.second)
      bySource.emplace_back();
    bySource[inserted.first->second].push_back(single);
  }

  meshes.reserve(bySource.size());
  for (const std::vector<const SingleComponent*>& group : bySource) {
    const ComponentSource& source = *group.front()->mSource;
    const util::Mesh& mesh = *source.mMesh;
    util::IndexList* faceSources = nullptr;
    if (tracking != nullptr) {
      tracking->mMeshIndices.push_back(source.mMeshIndex);
      tracking->mFaceSources.emplace_back();
      // Fetched anew for each group, because emplace_back may move the lists of earlier groups.
      faceSources = &tracking->mFaceSources.back();
    }
    std::vector<util::MeshFace> faces;
    util::IndexList holes;
    util::IndexList materialPositions;
    for (const SingleComponent* single : group) {
      const size_t first = faces.size();
      appendFaceWithHoles(*single, faces, holes, faceSources);
      if (!mesh.mMaterials.empty() && faces.front().getCornerCount() > 2) {
        const uint32_t position = single->mIndex < mesh.mFaces.size() ? mesh.faceMaterialIndex(single->mIndex) : 0;
        // Hole faces take the material of their outer face: if the list grew from 4 to 7 records,
        // the position is added three times.
        materialPositions.insert(materialPositions.end(), faces.size() - first, position);
      }
    }

    std::unique_ptr<util::Mesh> out = meshOfRecords(mesh, faces, holes, materialPositions);
    // The table is copied whole because the copied faces keep their tag-set indices into it.
    if (!mesh.mTagSets.empty())
      out->mTagSets = mesh.mTagSets;
    if (tracking != nullptr) {
      // Layer 0 numbers the source vertices, so that after the removal it
      // names the source vertex of each one kept.
      out->setVertexLayer(0, countingList(out->mVertexCoords.size()));
      out->removeUnusedVertices();
      // Must be read before the layer is renumbered. If source vertices 1, 3 and 4 were kept,
      // these are recorded here and the layer then becomes 0, 1, 2.
      tracking->mVertexSources.push_back(out->mVertexLayers[0]);
      out->setVertexLayer(0, countingList(out->mVertexCoords.size()));
    } else {
      out->removeUnusedVertices();
    }
    meshes.push_back(std::move(out));
  }
}
