//===- core/xml/XMLWriter.cpp - Element writers of the toXML descriptions -===//
#include "core/xml/XMLWriter.h"

#include "util/StringConversion.h"

#include <charconv>
#include <ostream>
#include <string_view>

// Unformatted writes: the caller's width, fill and locale must not touch the
// element text.
static void writeText(std::ostream& os, std::string_view text) {
  // The length is passed explicitly because the text need not end in a NUL, as with the digit
  // buffers below.
  os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

static void writeUTF8(std::ostream& os, std::wstring_view text) {
  writeText(os, util::toOSNarrowFromUTF16(text));
}

static void writeInteger(std::ostream& os, int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars always has room and
  // its error code needs no test.
  char buffer[24];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  // to_chars writes no NUL; result.ptr is one past the last digit and gives the length.
  writeText(os, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

static void writeBool(std::ostream& os, bool value) {
  writeText(os, value ? "true" : "false");
}

static void writeEscaped(std::ostream& os, const wchar_t* text) {
  writeUTF8(os, escapeXML(text));
}

// The scalar form: key, value and type name in one element.
template <typename WriteValue>
static std::ostream& writeScalar(std::ostream& os, std::wstring_view key, std::string_view typeName,
                                 WriteValue writeValue) {
  // Key "height" with the int 5 yields an attribute element with key="height" value="5"
  // type="int", in that order.
  writeText(os, "\n\t<attribute key=\"");
  writeUTF8(os, key);
  writeText(os, "\" value=\"");
  // The callback writes straight between the quotes, so it must not emit a bare quote or other
  // markup; string values therefore go through writeEscaped.
  writeValue(os);
  writeText(os, "\" type=\"");
  writeText(os, typeName);
  writeText(os, "\"/>");
  return os;
}

// The array form: opening tag, one <item> per value, closing tag.
template <typename T, typename WriteItem>
static std::ostream& writeArray(std::ostream& os, std::wstring_view key, std::string_view typeName, const T* values,
                                std::size_t count, WriteItem writeItem) {
  // Unlike the scalar form, the type follows the key directly, since the values become child
  // elements.
  writeText(os, "\n\t<attribute key=\"");
  writeUTF8(os, key);
  writeText(os, "\" type=\"");
  writeText(os, typeName);
  writeText(os, "\">");
  // With a count of zero the values pointer is never read, and the opening tag is followed at once
  // by the closing one.
  for (std::size_t i = 0; i < count; ++i) {
    writeText(os, "<item>");
    writeItem(os, values[i]);
    writeText(os, "</item>");
  }
  writeText(os, "</attribute>");
  return os;
}

std::wstring escapeXML(const wchar_t* text) {
  std::wstring result;
  // One pass over the input, appending to a separate result, keeps the ampersands of the
  // replacements from being escaped again. Text that is already escaped does get escaped a second
  // time. The pointer must not be null, as the first character is read before anything else.
  for (const wchar_t* p = text; *p != L'\0'; ++p) {
    switch (*p) {
    case L'&': result += L"&amp;"; break;
    case L'"': result += L"&quot;"; break;
    case L'<': result += L"&lt;"; break;
    case L'>': result += L"&gt;"; break;
    case L'\'': result += L"&apos;"; break;
    default: result += *p; break;
    }
  }
  return result;
}

std::ostream& writeXMLElement(std::ostream& os, const char* name, const std::wstring& value) {
  writeText(os, "\n\t<");
  writeText(os, name);
  writeText(os, ">");
  writeUTF8(os, value);
  writeText(os, "</");
  writeText(os, name);
  writeText(os, ">");
  return os;
}

std::ostream& writeXMLPointerElement(std::ostream& os, const char* name, const void* pointer) {
  // Formatted by hand: glibc's "<< void*" writes lower case without padding.
  const std::string& digits = util::getHexDigits();
  // The integer form allows the shifting and masking below; a null pointer comes out as all zeros
  // on the usual platforms.
  uintptr_t bits = reinterpret_cast<uintptr_t>(pointer);
  // Two digits per byte, so 16 characters for a 64-bit pointer, with no room for a NUL.
  char hex[2 * sizeof(uintptr_t)];
  // Fills from the last digit backwards, taking four bits a time. For 0x2F the last slot gets F,
  // the one before it 2, and the rest 0. The test compares before it decrements, so the unsigned
  // index ends cleanly after slot 0.
  for (std::size_t i = sizeof(hex); i-- > 0; bits >>= 4)
    hex[i] = digits[bits & 0xFu];
  writeText(os, "\n\t<");
  writeText(os, name);
  writeText(os, ">0x");
  writeText(os, std::string_view(hex, sizeof(hex)));
  writeText(os, "</");
  writeText(os, name);
  writeText(os, ">");
  // The mask clears hex or oct before dec is set. The digits above did not depend on the base; the
  // change shows only in what the caller later prints to this stream.
  os.setf(std::ios_base::dec, std::ios_base::basefield);
  return os;
}

std::ostream& writeXMLAttributeBool(std::ostream& os, const wchar_t* key, bool value) {
  return writeScalar(os, key, "bool", [&](std::ostream& out) { writeBool(out, value); });
}

// The value widens to int64_t without loss, so every integer form shares writeInteger.
std::ostream& writeXMLAttributeInt(std::ostream& os, const wchar_t* key, int32_t value) {
  return writeScalar(os, key, "int", [&](std::ostream& out) { writeInteger(out, value); });
}

std::ostream& writeXMLAttributeHandle(std::ostream& os, int64_t handle, const wchar_t* /*ignoredKey*/) {
  return writeScalar(os, L"handle", "int64", [&](std::ostream& out) { writeInteger(out, handle); });
}

// The type name is "float" although the value is a double and is written with double precision.
std::ostream& writeXMLAttributeFloat(std::ostream& os, const wchar_t* key, double value) {
  return writeScalar(os, key, "float", [&](std::ostream& out) { writeXMLReal(out, value); });
}

std::ostream& writeXMLAttributeString(std::ostream& os, const wchar_t* key, const wchar_t* value) {
  return writeScalar(os, key, "str", [&](std::ostream& out) { writeEscaped(out, value); });
}

std::ostream& writeXMLAttributeBoolArray(std::ostream& os, const wchar_t* key, const bool* values, std::size_t count) {
  // Read as bytes: any non-zero byte is true, even one that is no valid bool.
  return writeArray(os, key, "bool_array", reinterpret_cast<const unsigned char*>(values), count,
                    [](std::ostream& out, unsigned char byte) { writeBool(out, byte != 0); });
}

std::ostream& writeXMLAttributeIntArray(std::ostream& os, const wchar_t* key, const int32_t* values,
                                        std::size_t count) {
  return writeArray(os, key, "int_array", values, count, [](std::ostream& out, int32_t v) { writeInteger(out, v); });
}

std::ostream& writeXMLAttributePersistentIds(std::ostream& os, const int64_t* ids, std::size_t count,
                                             const wchar_t* /*ignoredKey*/) {
  return writeArray(os, L"persistentIds", "int64_array", ids, count,
                    [](std::ostream& out, int64_t v) { writeInteger(out, v); });
}

// Items use the same writer as the scalar form, so a number reads alike in both: 0.5 stays 0.5 and
// 100000 becomes 1.0e05.
std::ostream& writeXMLAttributeFloatArray(std::ostream& os, const wchar_t* key, const double* values,
                                          std::size_t count) {
  return writeArray(os, key, "float_array", values, count, [](std::ostream& out, double v) { writeXMLReal(out, v); });
}

// Each of the count pointers must be non-null, because escapeXML reads through it.
std::ostream& writeXMLAttributeStringArray(std::ostream& os, const wchar_t* key, const wchar_t* const* values,
                                           std::size_t count) {
  return writeArray(os, key, "str_array", values, count,
                    [](std::ostream& out, const wchar_t* v) { writeEscaped(out, v); });
}
