//===- codecs/vob/VOBOptionReaders.h - The VOB encoder's option values ----===//
//
// The enumerated options as the VOB encoder offers them (subsets of the
// shared lists that keep the shared numbers) and the readers of the options
// the validator corrects and the encoder reads: a value that is missing or
// not offered gives the option's default.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_VOB_VOBOPTIONREADERS_H
#define VRD_CODECS_VOB_VOBOPTIONREADERS_H

#include "vrdx/StringEnum.h"

#include <cstdint>

namespace vrd {
class AttributeMap;
}

namespace vob {

const vrdx::StringEnum& meshGranularityChoices();    ///< AS_GENERATED 0, PER_MATERIAL 1
const vrdx::StringEnum& vertexNormalsChoices();      ///< SET_MISSING 2, SET_ALL 3
const vrdx::StringEnum& textureCoordinatesChoices(); ///< NONE 0, FIRST 1

int readFileGranularity(const vrd::AttributeMap& options);    ///< default 0 (MEMORY_BUDGET)
int readMeshGranularity(const vrd::AttributeMap& options);    ///< default 1 (PER_MATERIAL)
int readVertexNormals(const vrd::AttributeMap& options);      ///< default 2 (SET_MISSING)
int readTextureCoordinates(const vrd::AttributeMap& options); ///< default 1 (FIRST)
int readLocalOffset(const vrd::AttributeMap& options);        ///< default 0 (NONE)
int readExistingFiles(const vrd::AttributeMap& options);      ///< default 0 (OVERWRITE)

/// Clamped to 1e-05 to 1; a missing (or NaN) value takes its default
/// (0.001, 0.001, 0.0001) unclamped.
double readVertexPrecision(const vrd::AttributeMap& options);
double readNormalPrecision(const vrd::AttributeMap& options);
double readTexcoordPrecision(const vrd::AttributeMap& options);
/// Clamped to 4 to 16; 11 when missing.
int32_t readMaxAtlasDim(const vrd::AttributeMap& options);

} // namespace vob

#endif // VRD_CODECS_VOB_VOBOPTIONREADERS_H
