//===- core/components/ComponentSource.cpp - One mesh prepared for comp --===//
#include "core/components/ComponentSource.h"

#include <utility>

// Holds one owned mesh and derives lookup maps from it lazily. A null pointer means not built yet,
// so a getter constructs its map from the mesh as it stands at that request and hands out the same
// object until it is reset.
ComponentSource::ComponentSource(std::unique_ptr<util::Mesh> mesh, uint32_t meshIndex)
    : mMesh(std::move(mesh)), mMeshIndex(meshIndex) {}

const util::MeshEdgeMap& ComponentSource::getEdgeMap() {
  if (!mEdgeMap)
    mEdgeMap = std::make_unique<util::MeshEdgeMap>(*mMesh, nullptr, 0, nullptr);
  return *mEdgeMap;
}

const util::FaceHoleMap& ComponentSource::getHoleMap() {
  if (!mHoleMap)
    mHoleMap = std::make_unique<util::FaceHoleMap>(mMesh->mHoles);
  return *mHoleMap;
}

const EdgeTagMap& ComponentSource::getEdgeTags() {
  if (!mEdgeTags)
    mEdgeTags = std::make_unique<EdgeTagMap>(*mMesh);
  return *mEdgeTags;
}

const VertexTagMap& ComponentSource::getVertexTags() {
  if (!mVertexTags)
    mVertexTags = std::make_unique<VertexTagMap>(*mMesh);
  return *mVertexTags;
}

// References from earlier getEdgeMap calls dangle after this; the next call rebuilds from the
// current mesh.
void ComponentSource::forgetFaceOrientation() {
  mEdgeMap.reset();
}
