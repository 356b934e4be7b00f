//===- core/callbacks/OutputText.h - Text into output bytes ---------------===//
//
// The one encoding step of every text written into an output of the
// ready-made callbacks: line feeds become CR LF, then the output's string
// encoding applies.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_CALLBACKS_OUTPUTTEXT_H
#define VRD_CORE_CALLBACKS_OUTPUTTEXT_H

#include "vrd/SimpleOutputCallbacks.h"

#include <string>
#include <string_view>

namespace vrd {

/// The bytes of \p text in \p encoding: UTF-8 for SE_NATIVE and SE_UTF8,
/// UTF-16 little-endian code units without a byte-order mark for SE_UTF16,
/// nothing for any other value. With \p lineFeedsToCRLF every line feed is
/// preceded by a carriage return (also one already preceded by one). Invalid
/// code points are dropped. The text ends at its first NUL.
std::string encodeOutputText(std::wstring_view text, SimpleOutputCallbacks::StringEncoding encoding,
                             bool lineFeedsToCRLF = true);

/// The byte-order mark a file output of \p encoding starts with (FF FE for
/// SE_UTF16), else empty.
std::string_view outputByteOrderMark(SimpleOutputCallbacks::StringEncoding encoding);

} // namespace vrd

#endif // VRD_CORE_CALLBACKS_OUTPUTTEXT_H
