//===- codecs/vob/vxp/FunctionTable.h - The layer's operations by name ----===//
//
// The encoder reaches the layer only through this table, filled by name, so
// that a library bound at run time (a resolver over dlsym) could take the
// place of the built-in layer without a change to the encoder.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_VOB_VXP_FUNCTIONTABLE_H
#define VRD_CODECS_VOB_VXP_FUNCTIONTABLE_H

#include "codecs/vob/vxp/Operations.h"

namespace vxp {

#define VRD_VXP_OPERATIONS(X)                                                                                          \
  X(VXPObjectCreateUTF16)                                                                                              \
  X(VXPSetInternalUnitToMetersFactor)                                                                                  \
  X(VXPKeepYZAtImport)                                                                                                 \
  X(VXPObjectAddMaterial)                                                                                              \
  X(VXPMaterialCreateUTF16)                                                                                            \
  X(VXPMaterialSetDiffuse)                                                                                             \
  X(VXPMaterialSetSpecular)                                                                                            \
  X(VXPMaterialSetSpecularShine)                                                                                       \
  X(VXPMaterialSetSpecularStrength)                                                                                    \
  X(VXPMaterialSetOpacity)                                                                                             \
  X(VXPMaterialSetIOR)                                                                                                 \
  X(VXPMaterialLayerCreateUTF16)                                                                                       \
  X(VXPMaterialLayerSetUOffset)                                                                                        \
  X(VXPMaterialLayerSetVOffset)                                                                                        \
  X(VXPMaterialLayerSetUTiling)                                                                                        \
  X(VXPMaterialLayerSetVTiling)                                                                                        \
  X(VXPMaterialAddMaterialLayer)                                                                                       \
  X(VXPMeshCreate)                                                                                                     \
  X(VXPMeshGetPositions)                                                                                               \
  X(VXPMeshGetNormals)                                                                                                 \
  X(VXPMeshGetUVCoords)                                                                                                \
  X(VXPMeshGetIndices)                                                                                                 \
  X(VXPMeshAddSubMesh)                                                                                                 \
  X(VXPNodeCreateUTF16)                                                                                                \
  X(VXPNodeSetMesh)                                                                                                    \
  X(VXPNodeAddChild)                                                                                                   \
  X(VXPWrite)                                                                                                          \
  X(VXPFreeAll)

/// One typed pointer per operation, named as the operation.
struct FunctionTable {
#define VRD_VXP_MEMBER(name) decltype(&vxp::name) name = nullptr;
  VRD_VXP_OPERATIONS(VRD_VXP_MEMBER)
#undef VRD_VXP_MEMBER
};

/// A resolver answers the address of the operation \p name, or null.
using Resolver = void* (*)(const char* name);

/// The built-in layer's resolver: each of the 28 names answers its
/// operation, anything else null.
void* findBuiltinOperation(const char* name);

/// Fills \p table through \p resolve; false when any name is missing (the
/// table is then left empty).
bool bindFunctionTable(Resolver resolve, FunctionTable& table);

/// The table over the built-in layer, filled once.
const FunctionTable& builtinFunctionTable();

} // namespace vxp

#endif // VRD_CODECS_VOB_VXP_FUNCTIONTABLE_H
