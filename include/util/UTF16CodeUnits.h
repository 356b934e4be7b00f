//===- util/UTF16CodeUnits.h - Wide text as UTF-16 code units -------------===//
//
// A wchar_t holds one code point here; the few places that need real UTF-16
// (UTF-16 outputs, hashes over UTF-16 code units) walk the text through this
// one function.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_UTF16CODEUNITS_H
#define UTIL_UTF16CODEUNITS_H

#include "vrd/Export.h"

#include <string>
#include <string_view>

namespace util {

/// The UTF-16 code units of \p text: a code point below U+10000 as one unit,
/// one above as a surrogate pair. Lone surrogate values (U+D800-U+DFFF) and
/// values above U+10FFFF are dropped. The whole view is converted, NULs
/// included. Never fails.
VRD_API std::u16string toUTF16CodeUnits(std::wstring_view text);

} // namespace util

#endif // UTIL_UTF16CODEUNITS_H
