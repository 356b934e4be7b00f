//===- codecs/gltf/GLTFMaterials.h - Materials as glTF materials -----------===//
//
// Every distinct material of a file becomes one glTF material of the
// metallic-roughness model: base colour with the 2.2 power, alpha mode,
// and for the built-in PBR shader the metallic, roughness and emissive
// factors.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFMATERIALS_H
#define VRD_CODECS_GLTF_GLTFMATERIALS_H

#include "codecs/gltf/GLTFExportStats.h"
#include "codecs/gltf/gltfio/Document.h"

#include <cstdint>

namespace vrdx {
class Material;
}

namespace gltf {

/// Appends one glTF material and answers its index. Textures are not
/// written yet: a material with a valid texture in a slot it would export
/// throws vrdx::StatusException 1 "not implemented: GLTFEncoder::getTexture".
int32_t addMaterial(const vrdx::Material& material, gltfio::Document& document, GLTFExportStats& stats);

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFMATERIALS_H
