//===- codecs/fbx/FBXOptionLimits.h - The FBX encoder's clamped options ---===//
//
// Read by the options validator and by the encoder's init alike, so both
// clamp the same way.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_FBX_FBXOPTIONLIMITS_H
#define VRD_CODECS_FBX_FBXOPTIONLIMITS_H

#include <cstdint>

namespace vrd {
class AttributeMap;
}

namespace fbx {

constexpr double MIN_PRECISION = 0.00001;
constexpr double MAX_PRECISION = 1.0;
constexpr int32_t MIN_ATLAS_DIM = 4;
constexpr int32_t MAX_ATLAS_DIM = 16;

/// "vertexPrecision" (fallback 0.001), clamped to 0.00001..1.
double readVertexPrecision(const vrd::AttributeMap& options);
/// "normalPrecision" (fallback 0.001), clamped to 0.00001..1.
double readNormalPrecision(const vrd::AttributeMap& options);
/// "texcoordPrecision" (fallback 0.0001), clamped to 0.00001..1.
double readTexcoordPrecision(const vrd::AttributeMap& options);
/// "maxAtlasDim" (fallback 11), clamped to 4..16.
int32_t readMaxAtlasDim(const vrd::AttributeMap& options);

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXOPTIONLIMITS_H
