//===- core/hostobjects/StringBuffer.h - Text results into caller buffers -===//
//
// Every host-API function that answers text delivers it through this one
// rule, for narrow and wide text alike.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_HOSTOBJECTS_STRINGBUFFER_H
#define VRD_CORE_HOSTOBJECTS_STRINGBUFFER_H

#include "vrd/Status.h"

#include <cstddef>
#include <string_view>

namespace vrd {

/// Copies \p text into the caller's buffer \p result. On entry \p *resultSize
/// is the buffer's capacity in characters (bytes, or wchar_t for wide text)
/// including room for the NUL; on return it is the size the whole text needs
/// (length + 1). With a capacity n > 0 the first n characters of the buffer
/// receive the text as a bounded copy (cut to n, the rest NUL-filled) and
/// character n-1 always becomes NUL; with n = 0 the buffer is not touched and
/// may be null. \p stat, when not null, receives 26 ("String truncated.") when
/// the text did not fit, else 0. \p resultSize must not be null. Answers
/// \p result.
char* copyToStringBuffer(std::string_view text, char* result, size_t* resultSize, Status* stat);
wchar_t* copyToStringBuffer(std::wstring_view text, wchar_t* result, size_t* resultSize, Status* stat);

} // namespace vrd

#endif // VRD_CORE_HOSTOBJECTS_STRINGBUFFER_H
