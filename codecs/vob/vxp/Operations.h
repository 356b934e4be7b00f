//===- codecs/vob/vxp/Operations.h - The export layer's operations --------===//
//
// The operations the VOB encoder builds a file with, one per step of its
// export: objects, materials with texture layers, meshes with sub-meshes,
// nodes, writing and freeing. Every call checks its handles; a call with a
// handle of another kind, a freed one or an unknown one fails (null, -1 or
// false) and changes nothing. The layer has no lock of its own: callers
// serialise every use (the encoder's export mutex).
//
// These files are the plug-in's own container (docs/vob-export-format.md),
// not Vue objects.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_VOB_VXP_OPERATIONS_H
#define VRD_CODECS_VOB_VXP_OPERATIONS_H

#include "codecs/vob/vxp/Handle.h"

#include <cstddef>
#include <cstdint>

namespace vxp {

/// The largest array a mesh may hold, in bytes; a mesh whose positions,
/// normals, texture coordinates or indices would be larger is refused.
constexpr uint64_t MAX_ARRAY_BYTES = uint64_t(4) << 30;

Handle VXPObjectCreateUTF16(const wchar_t* name);
/// Unit factor and axis flag of the files written from now on, until
/// VXPFreeAll restores the defaults (1.0 and false).
bool VXPSetInternalUnitToMetersFactor(float factor);
bool VXPKeepYZAtImport(bool keep);
/// The material's index within the object (0, 1, ... in the order of the
/// calls); -1 on failure.
int32_t VXPObjectAddMaterial(Handle object, Handle material);

Handle VXPMaterialCreateUTF16(const wchar_t* name);
bool VXPMaterialSetDiffuse(Handle material, float red, float green, float blue);
bool VXPMaterialSetSpecular(Handle material, float red, float green, float blue);
bool VXPMaterialSetSpecularShine(Handle material, float shine);
bool VXPMaterialSetSpecularStrength(Handle material, float strength);
bool VXPMaterialSetOpacity(Handle material, float opacity);
bool VXPMaterialSetIOR(Handle material, float ior);

Handle VXPMaterialLayerCreateUTF16(int32_t type, const wchar_t* reference, float strength);
bool VXPMaterialLayerSetUOffset(Handle layer, float offset);
bool VXPMaterialLayerSetVOffset(Handle layer, float offset);
bool VXPMaterialLayerSetUTiling(Handle layer, float tiling);
bool VXPMaterialLayerSetVTiling(Handle layer, float tiling);
bool VXPMaterialAddMaterialLayer(Handle material, Handle layer);

/// A mesh with zeroed arrays: positions and normals of 3 floats per vertex,
/// texture coordinates of 2 floats per vertex only when \p hasUVs, indices of
/// 3 int32 per face. Null when an array would exceed MAX_ARRAY_BYTES or
/// cannot be allocated. \p reserved must be 0.
Handle VXPMeshCreate(uint32_t vertexCount, uint32_t faceCount, bool hasUVs, int32_t reserved);
float* VXPMeshGetPositions(Handle mesh);
float* VXPMeshGetNormals(Handle mesh);
/// Null for a mesh created without texture coordinates.
float* VXPMeshGetUVCoords(Handle mesh);
int32_t* VXPMeshGetIndices(Handle mesh);
/// Refused when the index or vertex range lies outside the mesh.
bool VXPMeshAddSubMesh(Handle mesh, uint32_t firstIndex, uint32_t indexCount, uint32_t firstVertex,
                       uint32_t vertexCount, int32_t materialIndex);

Handle VXPNodeCreateUTF16(const wchar_t* name);
bool VXPNodeSetMesh(Handle node, Handle mesh);
bool VXPNodeAddChild(Handle object, Handle node);

/// Writes \p object with everything attached to it into one file at the
/// UTF-8 \p path. True only when the whole file was written and closed
/// without error; on failure no file is left at the path.
bool VXPWrite(const char* path, Handle object);
/// Frees every object of the layer; every handle handed out so far becomes
/// invalid.
void VXPFreeAll();

/// The number of objects alive in the layer (0 after VXPFreeAll).
size_t liveObjectCount();

} // namespace vxp

#endif // VRD_CODECS_VOB_VXP_OPERATIONS_H
