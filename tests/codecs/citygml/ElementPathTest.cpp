//===- tests/codecs/citygml/ElementPathTest.cpp - Element paths ---------===//
#include "codecs/citygml/ElementPath.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string narrow(std::wstring_view text) {
  return std::string(text.begin(), text.end());
}

// (name, index text) of every segment.
std::vector<std::pair<std::wstring, std::wstring>> segments(std::wstring_view path) {
  std::vector<std::pair<std::wstring, std::wstring>> result;
  for (gml::ElementPathIterator it(path); !it.atEnd(); ++it)
    result.emplace_back(it.name(), it.index());
  return result;
}

} // namespace

// Test normalisation on the documented examples, byte for byte, and on the
// edges: a missing final backslash, the empty path, and names with pattern
// characters after "lod", which are replaced as text (no pattern, no throw).
TEST(ElementPath, Normalisation) {
  const struct {
    const wchar_t* path;
    const wchar_t* normalised;
  } cases[] = {
      {LR"(core:citymodel[0]\core:cityobjectmember[2]\bldg:building[0]\bldg:consistsofbuildingpart[1]\bldg:buildingpart[0]\bldg:lod2solid[0]\gml:solid[0]\)",
       LR"(core:citymodel[0]\core:cityobjectmember[2]\bldg:Building[0]\bldg:consistsOfBuildingPart[1]\bldg:BuildingPart[0]\bldg:lod2Solid[0]\gml:Solid[0]\)"},
      {LR"(bldg:buildingpart[0]\bldg:buildingpart[0]\bldg:lod2solid[0]\)",
       LR"(bldg:buildingPart[0]\bldg:BuildingPart[0]\bldg:lod2Solid[0]\)"},
      {LR"(gen:lod3terrainintersection[0]\)", LR"(gen:lod3TerrainIntersection[0]\)"},
      {LR"(bldg:building\)", LR"(bldg:Building[]\)"},
      {LR"(gml:multisurface[0]\gml:polygon[4]\)", LR"(gml:MultiSurface[0]\gml:polygon[4]\)"},
      {LR"(trans:trafficarea[0]\trans:trafficarea[0]\)", LR"(trans:trafficArea[0]\trans:TrafficArea[0]\)"},
      {LR"(trans:trafficarea[0]\)", LR"(trans:TrafficArea[0]\)"},
      {LR"(trans:transportationobject[0]\sub:tunnel[1]\core:closuresurface[2]\)",
       LR"(trans:TrafficArea[0]\tun:Tunnel[1]\ClosureSurface[2]\)"},
      {LR"(bldg:building[0]\bldg:lod2solid[0])", LR"(bldg:Building[0]\)"},
      {L"", L""},
      {LR"(axb:lod2a.b[0]\)", LR"(axb:lod2a.b[0]\)"},
      {LR"(bldg:lod2multi(surface[0]\)", LR"(bldg:lod2multi(surface[0]\)"},
      {LR"(bldg:lod2multisurface[0]\)", LR"(bldg:lod2MultiSurface[0]\)"},
      // The suffix is replaced wherever it occurs in the name.
      {LR"(solid:lod1solid[0]\)", LR"(Solid:lod1Solid[0]\)"},
      // Empty segments are skipped.
      {LR"(\\bldg:building[0]\)", LR"(bldg:Building[0]\)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.path));
    std::wstring result;
    EXPECT_NO_THROW(result = gml::normalizeElementPath(c.path));
    EXPECT_EQ(std::wstring(c.normalised), result);
  }
}

// Test the iterator's split into name and index text, with the index text
// ending before the segment's last character, whatever it is, and that text
// after the last backslash and empty segments are no segments.
TEST(ElementPath, IteratorSegments) {
  using Segments = std::vector<std::pair<std::wstring, std::wstring>>;
  EXPECT_EQ((Segments{{L"a", L"12"}}), segments(LR"(a[12]\)"));
  EXPECT_EQ((Segments{{L"a", L""}}), segments(LR"(a\)"));
  EXPECT_EQ((Segments{{L"a", L"1]x"}}), segments(LR"(a[1]x]\)"));
  EXPECT_EQ((Segments{{L"a", L""}}), segments(LR"(a[\)"));
  EXPECT_EQ((Segments{{L"a", L"0"}}), segments(LR"(a[0]\b[1])"));
  EXPECT_EQ(segments(LR"(bldg:building[0]\)"), segments(LR"(\\bldg:building[0]\)"));
  EXPECT_EQ((Segments{{L"a", L"0"}, {L"b", L"1"}}), segments(LR"(\a[0]\\\b[1]\\)"));
  EXPECT_TRUE(segments(L"").empty());
  EXPECT_TRUE(segments(LR"(\\\)").empty());
}

// Test that a copy advances on its own, and that an exhausted iterator equals
// the default one while a live one does not.
TEST(ElementPath, IteratorCopiesAndEnd) {
  const std::wstring path = LR"(a[0]\b[1]\)";
  gml::ElementPathIterator first(path);
  gml::ElementPathIterator copy = first;
  ++copy;
  EXPECT_EQ(L"a", first.name());
  EXPECT_EQ(L"b", copy.name());
  EXPECT_NE(first, copy);
  EXPECT_NE(gml::ElementPathIterator(), first);
  ++copy;
  EXPECT_TRUE(copy.atEnd());
  EXPECT_EQ(gml::ElementPathIterator(), copy);
  EXPECT_EQ(gml::ElementPathIterator(), gml::ElementPathIterator(L"no segment"));
  // Two iterators over equal texts at the same place are equal.
  const std::wstring other = path;
  EXPECT_EQ(gml::ElementPathIterator(path), gml::ElementPathIterator(other));
}

// Test the version found in paths: 2.0 names give 2, any 3.0 name gives 3
// (also after a 2.0 name, also in capitals, also for a key of both maps), a
// given version above 2 is kept, and unknown names decide nothing.
TEST(ElementPath, VersionDetection) {
  const struct {
    const wchar_t* path;
    int given;
    bool known;
    int version;
  } cases[] = {
      {LR"(bldg:Building[0]\bldg:lod2MultiSurface[0]\)", 0, true, 2},
      {LR"(bldg:Building[0]\core:boundary[0]\)", 0, true, 3},
      {LR"(core:CityModel[0]\)", 0, false, 0},
      {L"", 3, true, 3},
      {L"", 0, false, 0},
      {LR"(BLDG:BUILDINGCONSTRUCTIVEELEMENT[0]\)", 0, true, 3},
      {LR"(bldg:building[0]\con:wallsurface[0]\)", 0, true, 3},
      {LR"(core:CityModel[0]\)", 2, true, 2},
      {LR"(bldg:Building[0]\)", 3, true, 3},
      {LR"(bldg:Building[0])", 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.path) + " given " + std::to_string(c.given));
    int version = -1;
    EXPECT_EQ(c.known, gml::detectVersionFromPath(c.path, version, c.given));
    EXPECT_EQ(c.version, version);
  }
}
