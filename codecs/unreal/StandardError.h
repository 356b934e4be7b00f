//===- codecs/unreal/StandardError.h - The plug-in's lines on stderr ------===//
#ifndef VRD_CODECS_UNREAL_STANDARDERROR_H
#define VRD_CODECS_UNREAL_STANDARDERROR_H

#include <string_view>

namespace unreal {

/// Writes \p line followed by a line end to the standard error stream in a
/// single write, so lines of several threads never interleave. Never
/// throws; a failed write is lost, as there is nowhere left to report it.
void writeStandardErrorLine(std::string_view line) noexcept;

} // namespace unreal

#endif // VRD_CODECS_UNREAL_STANDARDERROR_H
