//===- util/mesh/MeshPartRecord.cpp - One mesh piece of a cut or split ----===//
#include "util/mesh/MeshPartRecord.h"

// Builds a mesh from copies of the piece's lists, so the piece itself stays unchanged. The first
// record decides the kind for the whole piece, so faces, lines and points must not be mixed. The
// material runs are set after construction because they replace the default material.
std::unique_ptr<util::Mesh> MeshPartRecord::toMesh(const std::string& name) const {
  if (mRecords.empty())
    return std::make_unique<util::Mesh>(name);
  const util::Material material(util::Shader::getDefaultShader());
  std::unique_ptr<util::Mesh> mesh;
  switch (mRecords.front().getCornerCount()) {
  case 1: mesh = std::make_unique<util::Mesh>(name, mCoords, std::vector<util::MeshFace>{}, mRecords, material); break;
  case 2: mesh = std::make_unique<util::Mesh>(name, mCoords, mRecords, std::vector<util::MeshFace>{}, material); break;
  default: mesh = std::make_unique<util::Mesh>(name, mCoords, mNormals, mUVSets, mRecords, material, mHoles); break;
  }
  mesh->mTagSets = mTagSets;
  mesh->setMaterials(mMaterials, mMaterialStarts);
  mesh->setVertexLayer(0, mVertexLayer);
  return mesh;
}
