//===- codecs/fbx/fbxio/AsciiWriter.cpp - ASCII FBX 7.4 --------------------===//
#include "codecs/fbx/fbxio/AsciiWriter.h"

#include "codecs/fbx/fbxio/Base64.h"
#include "codecs/fbx/fbxio/NumberText.h"

namespace fbxio {

namespace {

// Turns a record tree into ASCII FBX text. writeAsciiDocument sends the fixed header first, then
// one block of text per top-level record. writeRecord builds each block by recursing through the
// children with one more tab of indent, and propertyText picks the text form of each value by its
// C++ type. The document's own version is not consulted, so the header says 7.4.0 for any input.
constexpr std::string_view ASCII_HEADER = "; FBX 7.4.0 project file\n"
                                          "; ----------------------------------------------------\n\n";
constexpr std::string_view BINARY_NAME_SEPARATOR{"\x00\x01", 2};

// The name and class swap places around the separator: "Cube\x00\x01Model" becomes "Model::Cube".
// Text without the separator keeps its order.
std::string quotedText(std::string_view text) {
  std::string name(text);
  if (size_t at = name.find(BINARY_NAME_SEPARATOR); at != std::string::npos)
    name = name.substr(at + 2) + "::" + name.substr(0, at);
  std::string out = "\"";
  for (char c : name) {
    if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out + "\"";
}

template <typename T> void appendElements(std::string& out, const std::vector<T>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      out += ',';
    if constexpr (std::is_floating_point_v<T>)
      out += realText(static_cast<double>(values[i]));
    else
      out += integerText(static_cast<int64_t>(values[i]));
  }
}

std::string propertyText(const Property& property, const std::string& indent) {
  return std::visit(
      [&](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // bool must be tested before the integral branch, since it is an integral type too and
        // would otherwise come out as 1 or 0.
        if constexpr (std::is_same_v<T, bool>)
          return v ? "T" : "F";
        else if constexpr (std::is_floating_point_v<T>)
          return realText(static_cast<double>(v));
        else if constexpr (std::is_integral_v<T>)
          return integerText(static_cast<int64_t>(v));
        else if constexpr (std::is_same_v<T, std::string>)
          return property.type() == PropertyType::Raw ? "\n" + indent + " \"" + encodeBase64(v) + "\"" : quotedText(v);
        else {
          // The number after the star counts elements, not bytes: the integers 1, 2, 3 give "*3
          // {", then "a: 1,2,3" on its own line.
          std::string out = "*" + integerText(static_cast<int64_t>(v.size())) + " {\n" + indent + "\ta: ";
          appendElements(out, v);
          return out + "\n" + indent + "} ";
        }
      },
      property.value());
}

void writeRecord(const Record& record, const std::string& indent, std::string& out) {
  out += indent;
  out += record.name;
  out += ": ";
  for (size_t i = 0; i < record.properties.size(); ++i) {
    const Property& property = record.properties[i];
    // A leading comma before raw content, as ASCII files write Content.
    if (i > 0 || property.type() == PropertyType::Raw)
      out += ",";
    out += propertyText(property, indent);
  }
  // A record with neither properties nor children still gets an empty brace pair. writesNullRecord
  // in the binary writer uses the same condition.
  if (!record.children.empty() || record.properties.empty()) {
    out += " {\n";
    for (const Record& child : record.children)
      writeRecord(child, indent + "\t", out);
    out += indent + "}";
  }
  out += "\n";
}

} // namespace

void writeAsciiDocument(const Document& document, const ByteSink& sink) {
  sink(ASCII_HEADER);
  for (const Record& record : document.records) {
    // The text is rebuilt for each top-level record, so memory holds one such record at a time
    // rather than the whole file.
    std::string text;
    writeRecord(record, "", text);
    text += "\n";
    sink(text);
  }
}

std::string writeAsciiDocument(const Document& document) {
  std::string out;
  writeAsciiDocument(document, [&out](std::string_view part) { out.append(part); });
  return out;
}

} // namespace fbxio
