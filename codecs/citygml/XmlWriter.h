//===- codecs/citygml/XmlWriter.h - The CityGML document's XML writer -----===//
//
// The encoder writes its document as a stream: nodes call the writer in
// document order and every call writes finished lines at once. One element
// per line, indented by one space per nesting level, UTF-8, LF line ends.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_XMLWRITER_H
#define VRD_CODECS_CITYGML_XMLWRITER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace gml {

struct Envelope;

/// Ordered by key (wchar_t value), so attributes come out in key order.
using XmlAttributes = std::map<std::wstring, std::wstring>;

/// Writes XML text to a narrow stream it does not own. Texts and attribute
/// values are escaped and stripped of characters XML 1.0 forbids; a NUL ends
/// any name or text. Element names and attribute keys must be XML names:
/// anything else throws std::invalid_argument naming it, before any byte of
/// that call is written. The writer never looks at the stream's state.
class XmlWriter {
public:
  /// Imbues \p stream with the classic locale; the stream must outlive the
  /// writer.
  explicit XmlWriter(std::ostream& stream);

  /// Start tag at depth + 1: gml:id first when \p id is not empty, then the
  /// attributes in key order. Pushes the name.
  void startElement(std::wstring_view name, std::wstring_view id = {}, const XmlAttributes& attributes = {});
  /// End tag of the innermost open element, then depth - 1. Does nothing
  /// when no element is open.
  void endElement();
  /// One line: start tag, the escaped text, end tag.
  void writeTextElement(std::wstring_view name, std::wstring_view text);
  /// One line: the three values in general notation with six significant
  /// digits, separated by single spaces.
  void writeTripleElement(std::wstring_view name, double a, double b, double c);
  /// Two lines: the start tag with the attributes, then every value and the
  /// first min(closingCount, size) values again in coordinate format, each
  /// followed by one space, and the end tag directly after them.
  /// Throws std::runtime_error "Failed to convert coordinate to string."
  /// when a value does not fit; what was written before stays.
  void writeListElement(std::wstring_view name, const double* values, size_t count, uint8_t closingCount,
                        const XmlAttributes& attributes = {});
  void writeListElement(std::wstring_view name, const std::vector<double>& values, uint8_t closingCount,
                        const XmlAttributes& attributes = {}) {
    writeListElement(name, values.data(), values.size(), closingCount, attributes);
  }
  /// "<core:CityModel" with mRootAttributes: "schemaLocation" as
  /// xsi:schemaLocation, the empty key as xmlns, others as xmlns:<key>.
  void openCityModel();
  /// gml:boundedBy with gml:Envelope, corners turned to z-up; the depth is
  /// the same afterwards and mOpenElements is not touched.
  void writeEnvelope(const Envelope& envelope);

  /// Appends \p value in coordinate format and one space to \p out: fixed
  /// notation with the writer's precision (6 when negative), correctly
  /// rounded, sign kept for -0, non-finite values as "inf", "nan",
  /// "nan(snan)", "nan(ind)" with "-" for a set sign bit.
  /// Throws std::runtime_error "Failed to convert coordinate to string."
  /// when the text exceeds 321 characters or the precision is 10^9 or more.
  static void appendCoordinate(std::string& out, double value, int32_t precision);

  /// Whether \p id was written as a gml:id in this document.
  bool hasWrittenId(const std::wstring& id) const { return mWrittenIds.count(id) != 0; }

  XmlAttributes mRootAttributes;
  std::vector<std::wstring> mOpenElements;
  uint32_t mDepth = 0;
  int32_t mVersion = 3;
  int32_t mPrecision = 6;

private:
  void appendIndent(std::string& line) const;
  void appendStartTag(std::string& line, const std::string& name, std::wstring_view id,
                      const XmlAttributes& attributes);
  void put(const std::string& line);
  /// Indentation and start tag of a one-line element; answers the UTF-8 name.
  std::string startLeafLine(std::wstring_view name);
  void endLeafLine(const std::string& utf8Name);

  std::ostream& mStream;
  std::unordered_set<std::wstring> mWrittenIds;
  std::string mLine; // reused for every line
};

/// Whether \p name (cut at a NUL) is an XML 1.0 Name.
bool isXmlName(std::wstring_view name);
/// Whether \p name is an XML NCName: a Name without ":".
bool isNcName(std::wstring_view name);

} // namespace gml

#endif // VRD_CODECS_CITYGML_XMLWRITER_H
