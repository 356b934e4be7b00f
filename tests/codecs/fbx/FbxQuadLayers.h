//===- tests/codecs/fbx/FbxQuadLayers.h - The unit quad's layers ----------===//
#ifndef VRD_TESTS_CODECS_FBX_FBXQUADLAYERS_H
#define VRD_TESTS_CODECS_FBX_FBXQUADLAYERS_H

#include "codecs/fbx/fbxio/Scene.h"

namespace fbxtest {

/// Gives a four-corner quad the uv set "map1" (its corners at the unit
/// square's, by polygon vertex) and one material for all its polygons.
inline void addQuadUvAndMaterialLayers(fbxio::Mesh& quad) {
  fbxio::LayerElement<fbxio::Vec2> uvs;
  uvs.name = "map1";
  uvs.mapping = fbxio::MappingMode::ByPolygonVertex;
  uvs.reference = fbxio::ReferenceMode::IndexToDirect;
  uvs.direct = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  uvs.index = {0, 1, 2, 3};
  quad.uvSets.push_back(uvs);
  fbxio::LayerElement<int32_t> materials;
  materials.mapping = fbxio::MappingMode::AllSame;
  materials.reference = fbxio::ReferenceMode::IndexToDirect;
  materials.direct = {0};
  quad.materials.push_back(materials);
}

} // namespace fbxtest

#endif // VRD_TESTS_CODECS_FBX_FBXQUADLAYERS_H
