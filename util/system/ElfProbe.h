//===- util/system/ElfProbe.h - Exported functions read from an ELF file --===//
#ifndef VRD_UTIL_SYSTEM_ELFPROBE_H
#define VRD_UTIL_SYSTEM_ELFPROBE_H

#include <set>
#include <string>

namespace util {

/// Names that a shared library exports as functions, compared without copying.
using ExportedFunctions = std::set<std::string, std::less<>>;

/// Reads the ELF header, the section headers and the dynamic symbol table of
/// the shared library at \p path (UTF-8) and answers the names of its defined
/// global or weak functions with default visibility. Only reads the file: no
/// code of it runs and no dependency is loaded. The file is untrusted; every
/// offset and size is checked against the file's size. Failure throws
/// std::runtime_error with a text in the dynamic loader's style,
/// "<path>: invalid ELF header".
ExportedFunctions probeElfFunctions(const std::string& path);

} // namespace util

#endif // VRD_UTIL_SYSTEM_ELFPROBE_H
