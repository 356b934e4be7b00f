//===- tests/codecs/citygml/ElementNamesTest.cpp - Element-name maps and GML types ===//
#include "codecs/citygml/ElementNames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rows = std::map<std::wstring, std::wstring>;

// The rows of the transcribed list for one map, as key -> written name.
Rows transcribed(const std::string& version) {
  std::ifstream in(VRD_TEST_SOURCE_DIR "/codecs/citygml/data/element-names.tsv");
  EXPECT_TRUE(in.good());
  Rows rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    std::string map, key, written;
    std::getline(fields, map, '\t');
    std::getline(fields, key, '\t');
    std::getline(fields, written, '\t');
    if (map == version) {
      EXPECT_TRUE(
          rows.emplace(std::wstring(key.begin(), key.end()), std::wstring(written.begin(), written.end())).second)
          << key;
    }
  }
  return rows;
}

Rows asRows(const gml::ElementNameMap& map) {
  Rows rows;
  for (const auto& [key, written] : map)
    rows.emplace(std::wstring(key), std::wstring(written));
  return rows;
}

} // namespace

// Test that both maps hold exactly the transcribed rows, the three rows whose
// key is not the written name's lower case included.
TEST(ElementNames, MapsEqualTheTranscribedLists) {
  EXPECT_EQ(transcribed("2"), asRows(gml::elementNamesV2()));
  EXPECT_EQ(transcribed("3"), asRows(gml::elementNamesV3()));
  EXPECT_EQ(L"tun:Tunnel", gml::elementNamesV2().at(L"sub:tunnel"));
  EXPECT_EQ(L"ClosureSurface", gml::elementNamesV3().at(L"core:closuresurface"));
}

// Test the GML geometry types: the thirteen names in order, the look-up
// ignoring ASCII case only, and names that are no type.
TEST(ElementNames, GmlGeometryTypes) {
  const std::vector<std::wstring_view> expected = {L"gml:CompositeSolid",      L"gml:Solid",
                                                   L"gml:MultiSurface",        L"gml:CompositeSurface",
                                                   L"gml:TriangulatedSurface", L"gml:OrientableSurface",
                                                   L"gml:MultiSolid",          L"gml:Shell",
                                                   L"gml:PolyhedralSurface",   L"gml:Surface",
                                                   L"gml:MultiCurve",          L"gml:MultiPoint",
                                                   L"gml:MultiGeometry"};
  EXPECT_EQ(expected, std::vector<std::wstring_view>(gml::GML_GEOMETRY_TYPES.begin(), gml::GML_GEOMETRY_TYPES.end()));
  const struct {
    const wchar_t* name;
    bool isType;
    const wchar_t* canonical;
  } cases[] = {
      {L"gml:multisurface", true, L"gml:MultiSurface"},
      {L"GML:SOLID", true, L"gml:Solid"},
      {L"gml:Solid", true, L"gml:Solid"},
      {L"gml:Polygon", false, L"gml:Polygon"},
      {L"gml:Point", false, L"gml:Point"},
      {L"", false, L""},
      {L"gml:", false, L"gml:"},
      {L"gml:solids", false, L"gml:solids"},
      // U+0130 lower-cases to "i" under a full case mapping; ASCII only here.
      {L"gml:MultIsurface", true, L"gml:MultiSurface"},
      {L"gml:Mult\u0130surface", false, L"gml:Mult\u0130surface"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.name).size());
    EXPECT_EQ(c.isType, gml::isGmlGeometryType(c.name));
    EXPECT_EQ(std::wstring_view(c.canonical), gml::canonicalGmlGeometryType(c.name));
  }
}
