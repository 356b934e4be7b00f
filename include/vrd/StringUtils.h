//===- vrd/StringUtils.h - Text conversions for hosts ---------------------===//
#ifndef VRD_STRINGUTILS_H
#define VRD_STRINGUTILS_H

#include "vrd/Export.h"
#include "vrd/Status.h"

#include <cstddef>

namespace vrd {

/// Conversions between wide text ("UTF16": the platform's wide encoding, one
/// code point per wchar_t here), UTF-8 and the narrow encoding of the system
/// (UTF-8 on this platform), so that hosts and plug-ins agree on one
/// conversion. Each writes its result into the caller's buffer under the
/// string-buffer rule: \p resultSize holds the capacity on entry (bytes for
/// narrow results, wchar_t for wide ones) and the size needed, NUL included,
/// on return; \p stat receives 26 when the result was cut, else 0. The input
/// must not be null. None of them needs vrd::init.
class VRD_API StringUtils {
public:
  /// Wide text to the system's narrow encoding. On an internal failure the
  /// size is set to 0.
  static char* toOSNarrowFromUTF16(const wchar_t* utf16String, char* result, size_t* resultSize,
                                   Status* stat = nullptr);
  /// The system's narrow encoding to wide text.
  static wchar_t* toUTF16FromOSNarrow(const char* osString, wchar_t* result, size_t* resultSize,
                                      Status* stat = nullptr);
  /// UTF-8 to wide text; invalid sequences are skipped.
  static wchar_t* toUTF16FromUTF8(const char* utf8String, wchar_t* result, size_t* resultSize,
                                  Status* stat = nullptr);
  /// Wide text to UTF-8; invalid code points are skipped.
  static char* toUTF8FromUTF16(const wchar_t* utf16String, char* result, size_t* resultSize,
                               Status* stat = nullptr);
  /// Percent-encodes UTF-8 URI text (see vrdx::URIUtils::percentEncode).
  static char* percentEncode(const char* utf8String, char* result, size_t* resultSize, Status* stat = nullptr);
};

} // namespace vrd

#endif // VRD_STRINGUTILS_H
