//===- codecs/vob/vxp/ExportFileWriter.h - One object as one export file ===//
#ifndef VRD_CODECS_VOB_VXP_EXPORTFILEWRITER_H
#define VRD_CODECS_VOB_VXP_EXPORTFILEWRITER_H

#include "codecs/vob/vxp/Handle.h"

#include <cstdint>
#include <string>

namespace vxp {

/// The first four bytes of every file and the layout version written after
/// them (docs/vob-export-format.md).
constexpr char FILE_MAGIC[4] = {'V', 'X', 'P', 'F'};
constexpr uint32_t FILE_VERSION = 1;

/// The bytes of \p object with its materials, layers, nodes and meshes;
/// false when anything it refers to is no longer alive.
bool composeExportFile(Handle object, float unitToMeters, bool keepYZ, std::string& bytes);

/// Composes the file and writes it at \p path. True only when every byte
/// was written and the file closed without error; a file this call created
/// is removed again on failure.
bool writeExportFile(const char* path, Handle object, float unitToMeters, bool keepYZ);

} // namespace vxp

#endif // VRD_CODECS_VOB_VXP_EXPORTFILEWRITER_H
