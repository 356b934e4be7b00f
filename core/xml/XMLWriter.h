//===- core/xml/XMLWriter.h - Element writers of the toXML descriptions ---===//
//
// Every element starts on a new line indented by one tab. Wide keys, names and
// values are written as UTF-8; only string values and string-array items are
// escaped (escapeXML), keys and element contents are written as they are.
// Numbers never follow the stream's locale. The writers never check the
// stream's state and answer it, so calls chain.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_XML_XMLWRITER_H
#define VRD_CORE_XML_XMLWRITER_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

/// A copy of the NUL-terminated text with & " < > ' replaced by &amp; &quot;
/// &lt; &gt; &apos;; everything else, the backslash included, is copied.
std::wstring escapeXML(const wchar_t* text);

/// "\n\t<name>value</name>", value in UTF-8 and not escaped.
std::ostream& writeXMLElement(std::ostream& os, const char* name, const std::wstring& value);

/// "\n\t<name>0x" + sixteen upper-case, zero-padded hex digits + "</name>".
/// Leaves the stream's integer base at decimal.
std::ostream& writeXMLPointerElement(std::ostream& os, const char* name, const void* pointer);

/// "\n\t<attribute key=\"key\" value=\"true|false\" type=\"bool\"/>".
std::ostream& writeXMLAttributeBool(std::ostream& os, const wchar_t* key, bool value);

/// Scalar attribute of type "int", value in decimal.
std::ostream& writeXMLAttributeInt(std::ostream& os, const wchar_t* key, int32_t value);

/// Scalar attribute with the key "handle" and type "int64"; ignoredKey is not
/// used (callers may pass one).
std::ostream& writeXMLAttributeHandle(std::ostream& os, int64_t handle, const wchar_t* ignoredKey = nullptr);

/// Scalar attribute of type "float", value as written by writeXMLReal.
std::ostream& writeXMLAttributeFloat(std::ostream& os, const wchar_t* key, double value);

/// Scalar attribute of type "str", value escaped.
std::ostream& writeXMLAttributeString(std::ostream& os, const wchar_t* key, const wchar_t* value);

/// Array attribute of type "bool_array"; each of the count bytes at values
/// is true when non-zero.
std::ostream& writeXMLAttributeBoolArray(std::ostream& os, const wchar_t* key, const bool* values, std::size_t count);

/// Array attribute of type "int_array".
std::ostream& writeXMLAttributeIntArray(std::ostream& os, const wchar_t* key, const int32_t* values, std::size_t count);

/// Array attribute with the key "persistentIds" and type "int64_array";
/// ignoredKey is not used.
std::ostream& writeXMLAttributePersistentIds(std::ostream& os, const int64_t* ids, std::size_t count,
                                             const wchar_t* ignoredKey = nullptr);

/// Array attribute of type "float_array".
std::ostream& writeXMLAttributeFloatArray(std::ostream& os, const wchar_t* key, const double* values,
                                          std::size_t count);

/// Array attribute of type "str_array", each NUL-terminated item escaped.
std::ostream& writeXMLAttributeStringArray(std::ostream& os, const wchar_t* key, const wchar_t* const* values,
                                           std::size_t count);

/// The real-number text alone: fixed notation for 0 and 0.001 <= |v| < 100000,
/// else scientific ("1.0e05", "1.0e-04"); fraction rounded to 15 decimals
/// with trailing zeros dropped but at least one digit kept; "-0.0" is "0.0";
/// "nan", "inf", "-nan", "-inf".
std::ostream& writeXMLReal(std::ostream& os, double value);

#endif // VRD_CORE_XML_XMLWRITER_H
