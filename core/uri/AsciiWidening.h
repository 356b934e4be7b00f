//===- core/uri/AsciiWidening.h - Narrow ASCII text made wide in blocks ---===//
#ifndef VRD_CORE_URI_ASCIIWIDENING_H
#define VRD_CORE_URI_ASCIIWIDENING_H

#include <cstddef>

namespace vrdx {

/// Writes the \p size bytes at \p in to \p out as wide characters of the same
/// values and answers whether every byte was in 1-127, the bytes that are the
/// same characters in UTF-8 and in wide text. \p out receives all \p size
/// characters either way. Works on blocks of bytes where the processor allows.
bool widenAscii(const char* in, size_t size, wchar_t* out);

/// widenAscii one byte at a time: what the block form must match, and the
/// form where no block form exists.
bool widenAsciiByByte(const char* in, size_t size, wchar_t* out);

} // namespace vrdx

#endif // VRD_CORE_URI_ASCIIWIDENING_H
