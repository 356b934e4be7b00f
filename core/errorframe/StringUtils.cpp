//===- core/errorframe/StringUtils.cpp - Text conversions for hosts -------===//
#include "vrd/StringUtils.h"

#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"
#include "core/errorframe/StringUtilsTesting.h"
#include "util/StringConversion.h"
#include "vrdx/URIUtils.h"

#include <stdexcept>
#include <string>

namespace vrd {

namespace {
bool gFailConversionsForTest = false;

// The conversions below cannot fail on this platform; tests make them fail to
// check what the host then gets.
void failIfAskedForTest() {
  if (gFailConversionsForTest)
    throw std::runtime_error("conversion failure for test");
}

/// Copies what \p convert makes into the caller's buffer; a failure sets
/// \p stat and leaves the buffer as it was.
template <typename Char, typename Convert>
Char* convertInto(const char* where, Convert convert, Char* result, size_t* resultSize, Status* stat) {
  try {
    failIfAskedForTest();
    return copyToStringBuffer(convert(), result, resultSize, stat);
  } catch (...) {
    statusFromCurrentException(where, stat);
    return result;
  }
}

} // namespace

void failStringUtilsConversionsForTest(bool fail) {
  gFailConversionsForTest = fail;
}

// The system's narrow encoding is UTF-8 on this platform, so the code-page
// conversions and the UTF-8 ones are the same skipping conversions.

char* StringUtils::toOSNarrowFromUTF16(const wchar_t* utf16String, char* result, size_t* resultSize, Status* stat) {
  try {
    failIfAskedForTest();
    return copyToStringBuffer(util::toOSNarrowFromUTF16(std::wstring(utf16String)), result, resultSize, stat);
  } catch (...) {
    statusFromCurrentException("vrd::StringUtils::toOSNarrowFromUTF16", stat);
    *resultSize = 0;
    return result;
  }
}

wchar_t* StringUtils::toUTF16FromOSNarrow(const char* osString, wchar_t* result, size_t* resultSize, Status* stat) {
  return convertInto("vrd::StringUtils::toUTF16FromOSNarrow", [&] { return util::toUTF16FromOSNarrow(osString); },
                     result, resultSize, stat);
}

wchar_t* StringUtils::toUTF16FromUTF8(const char* utf8String, wchar_t* result, size_t* resultSize, Status* stat) {
  return convertInto("vrd::StringUtils::toUTF16FromUTF8", [&] { return util::toUTF16FromOSNarrow(utf8String); },
                     result, resultSize, stat);
}

char* StringUtils::toUTF8FromUTF16(const wchar_t* utf16String, char* result, size_t* resultSize, Status* stat) {
  return convertInto("vrd::StringUtils::toUTF8FromUTF16", [&] { return util::toOSNarrowFromUTF16(utf16String); },
                     result, resultSize, stat);
}

char* StringUtils::percentEncode(const char* utf8String, char* result, size_t* resultSize, Status* stat) {
  return convertInto("vrd::StringUtils::percentEncode",
                     [&] { return vrdx::URIUtils::percentEncode(std::string(utf8String)); }, result, resultSize, stat);
}

} // namespace vrd
