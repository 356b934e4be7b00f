//===- codecs/citygml/CityObjectNodes.cpp - City objects and their content ===//
#include "codecs/citygml/CityObjectNodes.h"

#include "codecs/citygml/XmlWriter.h"

#include "util/StringConversion.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <utility>
#include <vector>

namespace gml {

const std::array<std::wstring_view, 34> BUILDING_PROPERTIES = {
    L"bldg:class",
    L"bldg:function",
    L"bldg:usage",
    L"bldg:yearOfConstruction",
    L"bldg:yearOfDemolition",
    L"bldg:roofType",
    L"bldg:measuredHeight",
    L"bldg:storeysAboveGround",
    L"bldg:storeysBelowGround",
    L"bldg:storeyHeightsAboveGround",
    L"bldg:storeyHeightsBelowGround",
    L"bldg:lod0FootPrint",
    L"bldg:lod0RoofEdge",
    L"bldg:lod1Solid",
    L"bldg:lod1MultiSurface",
    L"bldg:lod1TerrainIntersection",
    L"bldg:lod2Solid",
    L"bldg:lod2MultiSurface",
    L"bldg:lod2MultiCurve",
    L"bldg:lod2TerrainIntersection",
    L"bldg:outerBuildingInstallation",
    L"bldg:interiorBuildingInstallation",
    L"bldg:boundedBy",
    L"bldg:lod3Solid",
    L"bldg:lod3MultiSurface",
    L"bldg:lod3MultiCurve",
    L"bldg:lod3TerrainIntersection",
    L"bldg:lod4Solid",
    L"bldg:lod4MultiSurface",
    L"bldg:lod4MultiCurve",
    L"bldg:lod4TerrainIntersection",
    L"bldg:interiorRoom",
    L"bldg:consistsOfBuildingPart",
    L"bldg:address",
};

const std::array<std::wstring_view, 28> BRIDGE_PROPERTIES = {
    L"brid:class",
    L"brid:function",
    L"brid:usage",
    L"brid:yearOfConstruction",
    L"brid:yearOfDemolition",
    L"brid:isMovable",
    L"brid:lod1Solid",
    L"brid:lod1MultiSurface",
    L"brid:lod1TerrainIntersection",
    L"brid:lod2Solid",
    L"brid:lod2MultiSurface",
    L"brid:lod2MultiCurve",
    L"brid:lod2TerrainIntersection",
    L"brid:outerBridgeConstruction",
    L"brid:outerBridgeInstallation",
    L"brid:interiorBridgeInstallation",
    L"brid:boundedBy",
    L"brid:lod3Solid",
    L"brid:lod3MultiSurface",
    L"brid:lod3MultiCurve",
    L"brid:lod3TerrainIntersection",
    L"brid:lod4Solid",
    L"brid:lod4MultiSurface",
    L"brid:lod4MultiCurve",
    L"brid:lod4TerrainIntersection",
    L"brid:interiorBridgeRoom",
    L"brid:consistsOfBridgePart",
    L"brid:address",
};

const std::array<std::wstring_view, 10> TRANSPORTATION_PROPERTIES = {
    L"trans:class",           L"trans:function",        L"trans:usage",
    L"trans:trafficArea",     L"trans:auxiliaryTrafficArea", L"trans:lod0Network",
    L"trans:lod1MultiSurface", L"trans:lod2MultiSurface", L"trans:lod3MultiSurface",
    L"trans:lod4MultiSurface",
};

const std::array<std::wstring_view, 2> RELIEF_PROPERTIES = {L"dem:lod", L"dem:reliefComponent"};

namespace {

constexpr std::wstring_view INT_TYPE[2] = {L"intAttribute", L"IntAttribute"};
constexpr std::wstring_view DOUBLE_TYPE[2] = {L"doubleAttribute", L"DoubleAttribute"};
constexpr std::wstring_view STRING_TYPE[2] = {L"stringAttribute", L"StringAttribute"};

// The C library's number syntax without the host's LC_NUMERIC: made once,
// never freed (it lives as long as the plug-in's tables).
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return locale;
}

size_t positionInTable(const std::wstring_view* table, size_t size, std::wstring_view name) {
  for (size_t i = 0; i < size; ++i)
    if (table[i] == name)
      return i;
  return size;
}

// Each child's position is looked up once; the stable sort keeps children
// of one position in the order the tree builder added them.
void sortByTable(std::vector<std::shared_ptr<CityElementNode>>& children, const std::wstring_view* table,
                 size_t size) {
  if (children.size() < 2)
    return;
  std::vector<std::pair<size_t, std::shared_ptr<CityElementNode>>> keyed;
  keyed.reserve(children.size());
  for (std::shared_ptr<CityElementNode>& child : children)
    keyed.emplace_back(positionInTable(table, size, child->mName), std::move(child));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i)
    children[i] = std::move(keyed[i].second);
}

template <size_t N>
void orderByVersion(std::vector<std::shared_ptr<CityElementNode>>& children, int32_t version,
                    const std::array<std::wstring_view, N>& table) {
  if (version == 2)
    sortByTable(children, table.data(), table.size());
  else if (version >= 3)
    sortChildren(children, version);
}

// Narrow text for the C parsers; a NUL inside the text survives the
// conversion and stops the parser short of the end, so it refuses.
std::string numberBytes(std::wstring_view text) {
  return util::toUTF8FromUTF16(text);
}

size_t versionIndex(const XmlWriter& writer) {
  return writer.mVersion >= 3 ? 1 : 0;
}

} // namespace

bool precedesInTable(const std::wstring_view* table, size_t size, std::wstring_view a, std::wstring_view b) {
  for (size_t i = 0; i < size; ++i) {
    if (table[i] == b)
      return false;
    if (table[i] == a)
      return true;
  }
  return false;
}

void BuildingTypeNode::orderChildren(XmlWriter& writer) {
  orderByVersion(mChildren, writer.mVersion, BUILDING_PROPERTIES);
}

void BridgeTypeNode::orderChildren(XmlWriter& writer) {
  orderByVersion(mChildren, writer.mVersion, BRIDGE_PROPERTIES);
}

void TransportationTypeNode::orderChildren(XmlWriter& writer) {
  orderByVersion(mChildren, writer.mVersion, TRANSPORTATION_PROPERTIES);
}

void ReliefComponentType::orderChildren(XmlWriter&) {
  sortByTable(mChildren, RELIEF_PROPERTIES.data(), RELIEF_PROPERTIES.size());
}

bool ReliefComponentType::isReliefComponent() const {
  return true;
}

bool tryParseInt(std::wstring_view text, int32_t& value) {
  const std::string bytes = numberBytes(text);
  const char* begin = bytes.c_str();
  char* end = nullptr;
  errno = 0;
  const long long parsed = strtoll_l(begin, &end, 10, cLocale());
  if (end == begin || end != begin + bytes.size() || errno == ERANGE)
    return false;
  // strtoll is 64-bit here: the int32 range is ours to check.
  if (parsed < INT32_MIN || parsed > INT32_MAX)
    return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

bool tryParseDouble(std::wstring_view text, double& value) {
  const std::string bytes = numberBytes(text);
  const char* begin = bytes.c_str();
  char* end = nullptr;
  errno = 0;
  const double parsed = strtod_l(begin, &end, cLocale());
  if (end == begin || end != begin + bytes.size() || errno == ERANGE)
    return false;
  value = parsed;
  return true;
}

std::wstring decimalText(int64_t value) {
  char buffer[24];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::wstring(buffer, result.ptr);
}

std::wstring fixedSixText(double value) {
  // 309 integer digits, a sign, a point and six decimals at most.
  char buffer[400];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::wstring(buffer, result.ptr);
}

bool isPropertyElementKey(std::wstring_view key, const XmlWriter& writer) {
  const size_t colon = key.find(L':');
  if (colon == std::wstring_view::npos || !isXmlName(key))
    return false;
  const std::wstring_view prefix = key.substr(0, colon);
  const std::wstring_view local = key.substr(colon + 1);
  if (!isNcName(prefix) || !isNcName(local))
    return false;
  // The root attributes also hold the schema locations, under a key that
  // declares no prefix.
  return prefix != L"schemaLocation" && writer.mRootAttributes.count(std::wstring(prefix)) != 0;
}

void writeGenericAttribute(XmlWriter& writer, std::wstring_view typeName, std::wstring_view name,
                           std::wstring_view value) {
  const std::wstring element = L"gen:" + std::wstring(typeName);
  if (writer.mVersion < 3) {
    writer.startElement(element, {}, XmlAttributes{{L"name", std::wstring(name)}});
    writer.writeTextElement(L"gen:value", value);
    writer.endElement();
    return;
  }
  writer.startElement(L"core:genericAttribute");
  writer.startElement(element);
  writer.writeTextElement(L"gen:name", name);
  writer.writeTextElement(L"gen:value", value);
  writer.endElement();
  writer.endElement();
}

void RootNode::writeContent(XmlWriter& writer) {
  if (mEnvelope)
    writer.writeEnvelope(*mEnvelope);
  const size_t v = versionIndex(writer);
  // The schemas put the generic attributes (the core's properties) before
  // the module's own, so the two groups are not interleaved.
  for (const auto& [key, text] : mAttributes) {
    if (isPropertyElementKey(key, writer))
      continue;
    int32_t integer = 0;
    double real = 0;
    if (tryParseInt(text, integer)) {
      writeGenericAttribute(writer, INT_TYPE[v], key, decimalText(integer));
    } else if (tryParseDouble(text, real) && std::isfinite(real)) {
      // "inf" and "nan" are no xs:double values: they stay texts.
      writeGenericAttribute(writer, DOUBLE_TYPE[v], key, fixedSixText(real));
    } else {
      writeGenericAttribute(writer, STRING_TYPE[v], key, text);
    }
  }
  for (const auto& [key, text] : mAttributes)
    if (isPropertyElementKey(key, writer))
      writer.writeTextElement(key, text);
  orderChildren(writer);
  for (const std::shared_ptr<CityElementNode>& child : mChildren)
    child->write(writer);
}

} // namespace gml
