//===- core/uri/TextScan.h - The pass that prepares a text for parsing ----===//
#ifndef VRD_CORE_URI_TEXTSCAN_H
#define VRD_CORE_URI_TEXTSCAN_H

#include <cstddef>

namespace vrdx {

/// What the pass that prepares a text for parsing found in it.
struct TextScan {
  bool mAllUriCharacters = true;
  bool mMayHaveDotSegment = false; ///< "./" somewhere
};

/// Narrows \p size code units of \p in to their low 8 bits into \p out,
/// turning backslashes into "/", and checks the result in the same pass:
/// whether every character is one a URI text may hold (the 85 of "%", the
/// gen-delims, the sub-delims, "-._~", letters and digits) and whether "./"
/// occurs. Works on blocks of characters where the processor allows.
TextScan narrowAndScan(const wchar_t* in, size_t size, char* out);
/// The same over narrow text; \p out may be \p in itself.
TextScan narrowAndScan(const char* in, size_t size, char* out);

/// narrowAndScan one character at a time: what the block forms must match,
/// and the forms where no block form exists.
TextScan narrowAndScanByCharacter(const wchar_t* in, size_t size, char* out);
TextScan narrowAndScanByCharacter(const char* in, size_t size, char* out);

} // namespace vrdx

#endif // VRD_CORE_URI_TEXTSCAN_H
