//===- codecs/citygml/XmlWriter.cpp - The CityGML document's XML writer ---===//
#include "codecs/citygml/XmlWriter.h"

#include "codecs/citygml/Nodes.h"

#include "util/StringConversion.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <locale>
#include <stdexcept>

namespace gml {

namespace {

constexpr size_t COORDINATE_BUFFER_CHARS = 321;
constexpr int32_t PRECISION_LIMIT = 1000000000;
constexpr int32_t DEFAULT_PRECISION = 6;
constexpr const char* COORDINATE_ERROR = "Failed to convert coordinate to string.";

std::wstring_view untilNul(std::wstring_view text) {
  const size_t nul = text.find(L'\0');
  return nul == std::wstring_view::npos ? text : text.substr(0, nul);
}

// XML 1.0's Char production; everything else cannot appear in a document,
// not even as a character reference.
bool isXmlChar(wchar_t c) {
  const uint32_t u = static_cast<uint32_t>(c);
  return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
         (u >= 0x10000 && u <= 0x10FFFF);
}

bool isNameStartChar(wchar_t c) {
  const uint32_t u = static_cast<uint32_t>(c);
  return u == ':' || (u >= 'A' && u <= 'Z') || u == '_' || (u >= 'a' && u <= 'z') || (u >= 0xC0 && u <= 0xD6) ||
         (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF) || (u >= 0x370 && u <= 0x37D) ||
         (u >= 0x37F && u <= 0x1FFF) || (u >= 0x200C && u <= 0x200D) || (u >= 0x2070 && u <= 0x218F) ||
         (u >= 0x2C00 && u <= 0x2FEF) || (u >= 0x3001 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFDCF) ||
         (u >= 0xFDF0 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0xEFFFF);
}

bool isNameChar(wchar_t c) {
  const uint32_t u = static_cast<uint32_t>(c);
  return isNameStartChar(c) || u == '-' || u == '.' || (u >= '0' && u <= '9') || u == 0xB7 ||
         (u >= 0x300 && u <= 0x36F) || (u >= 0x203F && u <= 0x2040);
}

// The last gate before a name reaches the document: the builders keep
// invalid names away, so one that arrives here is a fault worth an error.
std::string checkedName(std::wstring_view name, const char* what) {
  const std::wstring_view cut = untilNul(name);
  if (!isXmlName(cut))
    throw std::invalid_argument(std::string("not an XML name for ") + what + ": '" + util::toUTF8FromUTF16(cut) + "'");
  return util::toUTF8FromUTF16(cut);
}

// Text content needs & < > escaped (">" for "]]>"); attribute values also
// the quote, and the white space that attribute normalisation would turn
// into blanks.
std::string escaped(std::wstring_view text, bool attribute) {
  const std::wstring_view cut = untilNul(text);
  std::wstring out;
  out.reserve(cut.size());
  for (const wchar_t c : cut) {
    if (!isXmlChar(c))
      continue;
    switch (c) {
    case L'&': out += L"&amp;"; break;
    case L'<': out += L"&lt;"; break;
    case L'>': out += L"&gt;"; break;
    case L'"':
      if (attribute)
        out += L"&quot;";
      else
        out += c;
      break;
    case L'\t':
      if (attribute)
        out += L"&#9;";
      else
        out += c;
      break;
    case L'\n':
      if (attribute)
        out += L"&#10;";
      else
        out += c;
      break;
    case L'\r':
      // A bare CR in text would be read back as LF.
      out += L"&#13;";
      break;
    default: out += c;
    }
  }
  return util::toUTF8FromUTF16(out);
}

void appendAttribute(std::string& line, const std::string& key, std::wstring_view value) {
  line += ' ';
  line += key;
  line += "=\"";
  line += escaped(value, true);
  line += '"';
}

void appendNonFinite(std::string& out, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  if (std::signbit(value))
    out += '-';
  if (std::isinf(value)) {
    out += "inf";
    return;
  }
  constexpr uint64_t QUIET_BIT = uint64_t(1) << 51;
  constexpr uint64_t PAYLOAD_MASK = QUIET_BIT - 1;
  if ((bits & QUIET_BIT) == 0)
    out += "nan(snan)";
  else if (std::signbit(value) && (bits & PAYLOAD_MASK) == 0)
    out += "nan(ind)";
  else
    out += "nan";
}

} // namespace

bool isXmlName(std::wstring_view name) {
  if (name.empty() || !isNameStartChar(name[0]))
    return false;
  for (size_t i = 1; i < name.size(); ++i)
    if (!isNameChar(name[i]))
      return false;
  return true;
}

bool isNcName(std::wstring_view name) {
  return isXmlName(name) && name.find(L':') == std::wstring_view::npos;
}

XmlWriter::XmlWriter(std::ostream& stream) : mStream(stream) {
  mStream.imbue(std::locale::classic());
}

void XmlWriter::appendCoordinate(std::string& out, double value, int32_t precision) {
  if (precision >= PRECISION_LIMIT)
    throw std::runtime_error(COORDINATE_ERROR);
  if (precision < 0)
    precision = DEFAULT_PRECISION;
  if (!std::isfinite(value)) {
    appendNonFinite(out, value);
    out += ' ';
    return;
  }
  char buffer[COORDINATE_BUFFER_CHARS];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  if (result.ec != std::errc())
    throw std::runtime_error(COORDINATE_ERROR);
  out.append(buffer, result.ptr);
  out += ' ';
}

void XmlWriter::appendIndent(std::string& line) const {
  line.append(mDepth, ' ');
}

void XmlWriter::appendStartTag(std::string& line, const std::string& name, std::wstring_view id,
                               const XmlAttributes& attributes) {
  std::vector<std::string> keys;
  keys.reserve(attributes.size());
  for (const auto& entry : attributes)
    keys.push_back(checkedName(entry.first, "an attribute key"));
  line += '<';
  line += name;
  const std::wstring_view cutId = untilNul(id);
  if (!cutId.empty()) {
    appendAttribute(line, "gml:id", cutId);
    mWrittenIds.emplace(cutId);
  }
  size_t i = 0;
  for (const auto& entry : attributes)
    appendAttribute(line, keys[i++], entry.second);
  line += '>';
}

void XmlWriter::put(const std::string& line) {
  mStream.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void XmlWriter::startElement(std::wstring_view name, std::wstring_view id, const XmlAttributes& attributes) {
  const std::string utf8Name = checkedName(name, "an element");
  mLine.clear();
  ++mDepth;
  appendIndent(mLine);
  try {
    appendStartTag(mLine, utf8Name, id, attributes);
  } catch (...) {
    --mDepth;
    throw;
  }
  mLine += '\n';
  mOpenElements.emplace_back(untilNul(name));
  put(mLine);
}

void XmlWriter::endElement() {
  if (mOpenElements.empty())
    return;
  mLine.clear();
  appendIndent(mLine);
  mLine += "</";
  mLine += util::toUTF8FromUTF16(mOpenElements.back());
  mLine += ">\n";
  mOpenElements.pop_back();
  if (mDepth > 0)
    --mDepth;
  put(mLine);
}

std::string XmlWriter::startLeafLine(std::wstring_view name) {
  std::string utf8Name = checkedName(name, "an element");
  mLine.clear();
  appendIndent(mLine);
  mLine += '<';
  mLine += utf8Name;
  mLine += '>';
  return utf8Name;
}

void XmlWriter::endLeafLine(const std::string& utf8Name) {
  mLine += "</";
  mLine += utf8Name;
  mLine += ">\n";
  put(mLine);
}

void XmlWriter::writeTextElement(std::wstring_view name, std::wstring_view text) {
  const std::string utf8Name = startLeafLine(name);
  mLine += escaped(text, false);
  endLeafLine(utf8Name);
}

void XmlWriter::writeTripleElement(std::wstring_view name, double a, double b, double c) {
  const std::string utf8Name = startLeafLine(name);
  const double values[3] = {a, b, c};
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0)
      mLine += ' ';
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, values[i], std::chars_format::general, 6);
    mLine.append(buffer, result.ptr);
  }
  endLeafLine(utf8Name);
}

void XmlWriter::writeListElement(std::wstring_view name, const double* values, size_t count, uint8_t closingCount,
                                 const XmlAttributes& attributes) {
  const std::string utf8Name = checkedName(name, "an element");
  mLine.clear();
  appendIndent(mLine);
  appendStartTag(mLine, utf8Name, {}, attributes);
  mLine += '\n';
  put(mLine);
  mLine.clear();
  appendIndent(mLine);
  // Written value by value: a failing value leaves what came before it in
  // the stream, as a writer without a line buffer would.
  const size_t closing = count < closingCount ? count : closingCount;
  for (size_t i = 0; i < count + closing; ++i) {
    try {
      appendCoordinate(mLine, values[i < count ? i : i - count], mPrecision);
    } catch (...) {
      put(mLine);
      throw;
    }
  }
  mLine += "</";
  mLine += utf8Name;
  mLine += ">\n";
  put(mLine);
}

void XmlWriter::openCityModel() {
  mLine.clear();
  appendIndent(mLine);
  mLine += "<core:CityModel";
  for (const auto& entry : mRootAttributes) {
    if (entry.first == L"schemaLocation")
      appendAttribute(mLine, "xsi:schemaLocation", entry.second);
    else if (entry.first.empty())
      appendAttribute(mLine, "xmlns", entry.second);
    else
      appendAttribute(mLine, checkedName(L"xmlns:" + entry.first, "a namespace prefix"), entry.second);
  }
  mLine += ">\n";
  put(mLine);
}

void XmlWriter::writeEnvelope(const Envelope& envelope) {
  const std::vector<double>& min = envelope.boundingBox.getMin();
  const std::vector<double>& max = envelope.boundingBox.getMax();
  auto at = [](const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : 0.0; };
  // z-up: (x, -z, y); negating z swaps its minimum and maximum.
  const double lower[3] = {at(min, 0), -at(max, 2), at(min, 1)};
  const double upper[3] = {at(max, 0), -at(min, 2), at(max, 1)};
  const uint32_t depth = mDepth;
  std::string block;
  block.append(depth, ' ');
  block += "<gml:boundedBy>\n";
  block.append(depth + 1, ' ');
  block += "<gml:Envelope";
  const std::wstring_view srsName = untilNul(envelope.srsName);
  if (!srsName.empty())
    appendAttribute(block, "srsName", srsName);
  block += " srsDimension=\"3\">\n";
  const char* const tags[2] = {"lowerCorner", "upperCorner"};
  const double* const corners[2] = {lower, upper};
  for (size_t c = 0; c < 2; ++c) {
    block.append(depth + 2, ' ');
    block += "<gml:";
    block += tags[c];
    block += '>';
    for (size_t i = 0; i < 3; ++i)
      appendCoordinate(block, corners[c][i], mPrecision);
    block += "</gml:";
    block += tags[c];
    block += ">\n";
  }
  block.append(depth + 1, ' ');
  block += "</gml:Envelope>\n";
  block.append(depth, ' ');
  block += "</gml:boundedBy>\n";
  put(block);
  mDepth = depth;
}

} // namespace gml
