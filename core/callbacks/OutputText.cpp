//===- core/callbacks/OutputText.cpp - Text into output bytes -------------===//
#include "core/callbacks/OutputText.h"

#include "util/StringConversion.h"
#include "util/UTF16CodeUnits.h"

namespace vrd {

// Turns rule text into the bytes an output stores. encodeOutputText cuts the text at its first
// NUL, passes it through withCRLF if asked, then encodes it, while outputByteOrderMark gives the
// separate prefix for files. withCRLF puts a CR before each LF without looking back, so CR LF
// comes out as CR CR LF.
static std::wstring withCRLF(std::wstring_view text) {
  std::wstring result;
  result.reserve(text.size() + text.size() / 16 + 1);
  for (wchar_t c : text) {
    if (c == L'\n')
      result.push_back(L'\r');
    result.push_back(c);
  }
  return result;
}

std::string encodeOutputText(std::wstring_view text, SimpleOutputCallbacks::StringEncoding encoding,
                             bool lineFeedsToCRLF) {
  const size_t end = text.find(L'\0');
  if (end != std::wstring_view::npos)
    text = text.substr(0, end);
  // Lives at function scope because text becomes a view into it.
  std::wstring converted;
  if (lineFeedsToCRLF) {
    converted = withCRLF(text);
    text = converted;
  }
  switch (encoding) {
  case SimpleOutputCallbacks::SE_NATIVE:
  case SimpleOutputCallbacks::SE_UTF8: return util::toOSNarrowFromUTF16(text);
  case SimpleOutputCallbacks::SE_UTF16: {
    const std::u16string units = util::toUTF16CodeUnits(text);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
      // Low byte first: U+20AC becomes AC 20.
      bytes.push_back(static_cast<char>(u & 0xFFu));
      bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
  }
  }
  return std::string();
}

std::string_view outputByteOrderMark(SimpleOutputCallbacks::StringEncoding encoding) {
  return encoding == SimpleOutputCallbacks::SE_UTF16 ? std::string_view("\xFF\xFE", 2) : std::string_view();
}

} // namespace vrd
