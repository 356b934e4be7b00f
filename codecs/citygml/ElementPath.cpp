//===- codecs/citygml/ElementPath.cpp - Where an element sits in a document ===//
#include "codecs/citygml/ElementPath.h"

#include "codecs/citygml/ElementNames.h"

#include <array>
#include <cstddef>
#include <optional>

namespace gml {

ElementPathIterator::ElementPathIterator(std::wstring_view path) : mRest(path) {
  takeNextSegment();
}

ElementPathIterator& ElementPathIterator::operator++() {
  takeNextSegment();
  return *this;
}

bool ElementPathIterator::operator==(const ElementPathIterator& other) const {
  return mName == other.mName && mIndex == other.mIndex && mCurrent == other.mCurrent && mRest == other.mRest;
}

void ElementPathIterator::takeNextSegment() {
  for (;;) {
    const size_t end = mRest.find(L'\\');
    if (end == std::wstring_view::npos) {
      *this = ElementPathIterator();
      return;
    }
    const std::wstring_view segment = mRest.substr(0, end);
    mCurrent = mRest;
    mRest = mRest.substr(end + 1);
    if (segment.empty())
      continue;
    const size_t open = segment.find(L'[');
    if (open == std::wstring_view::npos) {
      mName = segment;
      mIndex = {};
    } else {
      mName = segment.substr(0, open);
      // Up to the segment's last character, whatever it is: "a[1]x]" has
      // the index text "1]x".
      const size_t first = open + 1;
      const size_t last = segment.size() - 1;
      mIndex = first < last ? segment.substr(first, last - first) : std::wstring_view();
    }
    return;
  }
}

namespace {

struct PropertyOfFeature {
  std::wstring_view feature;
  std::wstring_view followingReaderName;
  std::wstring_view property;
};

// CityGML 3.0 uses one lower-case name both for a property and for the
// feature inside it; the feature's name followed by the same name marks the
// property.
constexpr std::array<PropertyOfFeature, 7> PROPERTY_PAIRS = {{
    {L"bldg:BuildingPart", L"bldg:buildingpart", L"bldg:buildingPart"},
    {L"bldg:BuildingRoom", L"bldg:buildingroom", L"bldg:buildingRoom"},
    {L"bldg:BuildingInstallation", L"bldg:buildinginstallation", L"bldg:buildingInstallation"},
    {L"brid:BridgeInstallation", L"brid:bridgeinstallation", L"brid:bridgeInstallation"},
    {L"trans:Section", L"trans:section", L"trans:section"},
    {L"trans:Intersection", L"trans:intersection", L"trans:intersection"},
    {L"trans:TrafficArea", L"trans:trafficarea", L"trans:trafficArea"},
}};

const ElementNameMap& mapOfVersion(int version) {
  return version == 3 ? elementNamesV3() : elementNamesV2();
}

std::optional<std::wstring_view> writtenNameFromMaps(std::wstring_view name) {
  for (const int version : VERSION_LOOKUP_ORDER) {
    const ElementNameMap& map = mapOfVersion(version);
    const auto found = map.find(name);
    if (found != map.end())
      return found->second;
  }
  return std::nullopt;
}

// Every occurrence of \p from in \p text, left to right and not overlapping,
// replaced by \p to. The suffix is document text, so it is matched as text:
// a "." in it matches only a "." and a "(" is no error.
void replaceAllLiterally(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  if (from.empty())
    return;
  std::wstring result;
  size_t start = 0;
  for (size_t found = text.find(from); found != std::wstring::npos; found = text.find(from, start)) {
    result.append(text, start, found - start);
    result.append(to);
    start = found + from.size();
  }
  result.append(text, start, std::wstring::npos);
  text.swap(result);
}

// "bldg:lod2multisurface" -> "bldg:lod2MultiSurface": the text after "lod",
// without its digits, takes the form of the GML type of that name.
std::wstring withGeometrySuffixWritten(std::wstring_view name) {
  std::wstring token(name);
  const size_t lod = token.find(L"lod");
  if (lod == std::wstring::npos)
    return token;
  std::wstring suffix;
  for (const wchar_t c : std::wstring_view(token).substr(lod + 3))
    if (c < L'0' || c > L'9')
      suffix.push_back(c);
  const std::wstring typeName = L"gml:" + suffix;
  const std::wstring_view canonical = canonicalGmlGeometryType(typeName);
  const size_t colon = canonical.find(L':');
  const std::wstring replacement(colon == std::wstring_view::npos ? canonical : canonical.substr(colon + 1));
  replaceAllLiterally(token, suffix, replacement);
  return token;
}

std::wstring writtenName(std::wstring_view name) {
  std::wstring token = withGeometrySuffixWritten(name);
  if (token != name)
    return token;
  if (const std::optional<std::wstring_view> fromMaps = writtenNameFromMaps(name))
    return std::wstring(*fromMaps);
  if (isGmlGeometryType(name))
    return std::wstring(canonicalGmlGeometryType(name));
  return token;
}

} // namespace

std::wstring normalizeElementPath(std::wstring_view path) {
  std::wstring result;
  for (ElementPathIterator segment(path); !segment.atEnd(); ++segment) {
    std::wstring written = writtenName(segment.name());
    ElementPathIterator following = segment;
    ++following;
    for (const PropertyOfFeature& pair : PROPERTY_PAIRS)
      if (written == pair.feature && following.name() == pair.followingReaderName)
        written = pair.property;
    result += written;
    result += L'[';
    result += segment.index();
    result += L"]\\";
  }
  return result;
}

bool detectVersionFromPath(std::wstring_view path, int& version, int given) {
  version = given;
  if (given > 2)
    return true;
  std::wstring lowered;
  for (ElementPathIterator segment(path); !segment.atEnd(); ++segment) {
    lowered.assign(segment.name());
    for (wchar_t& c : lowered)
      c = asciiLower(c);
    if (elementNamesV3().count(lowered) != 0) {
      version = 3;
      return true;
    }
    if (elementNamesV2().count(lowered) != 0)
      version = 2;
  }
  return version > 0;
}

} // namespace gml
