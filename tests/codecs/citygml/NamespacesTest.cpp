//===- tests/codecs/citygml/NamespacesTest.cpp - Namespaces, LOD names, relief names ===//
#include "codecs/citygml/Namespaces.h"

#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;
using Modules = std::vector<std::pair<std::wstring, std::pair<std::wstring, std::wstring>>>;

template <typename Map> auto inOrder(const Map& map) {
  return std::vector<typename Map::value_type>(map.begin(), map.end());
}

Modules expectedModules(const std::wstring& version, const std::vector<std::wstring>& rows) {
  Modules modules;
  for (const std::wstring& row : rows) {
    const size_t blank = row.find(L' ');
    const size_t second = row.find(L' ', blank + 1);
    const std::wstring prefix = row.substr(0, blank);
    const std::wstring folder = row.substr(blank + 1, second - blank - 1);
    const std::wstring file = row.substr(second + 1);
    modules.emplace_back(
        prefix, std::make_pair(L"http://www.opengis.net/citygml/" + folder + L"/" + version,
                               L"http://schemas.opengis.net/citygml/" + folder + L"/" + version + L"/" + file));
  }
  std::sort(modules.begin(), modules.end());
  return modules;
}

const boost::wregex& oracle() {
  static const boost::wregex pattern(L"[a-zA-Z]+:lod([0-5])(geometry|Geometry|solid|Solid|multisurface|MultiSurface|"
                                     L"multicurve|MultiCurve|point|Point)",
                                     boost::regex::ECMAScript);
  return pattern;
}

// The matcher's answer in the oracle's terms: whether it matches, the digit
// and the kind.
std::wstring matcherText(const std::wstring& name) {
  const auto match = gml::matchLodGeometryName(name);
  return match ? std::to_wstring(match->lod) + L" " + std::wstring(match->kind) : L"no";
}

std::wstring oracleText(const std::wstring& name) {
  boost::wsmatch groups;
  return boost::regex_match(name, groups, oracle()) ? groups[1].str() + L" " + groups[2].str() : L"no";
}

} // namespace

// Test the base tables: the decided URIs, in prefix order with the default
// namespace first, the same xal URN for both versions.
TEST(Namespaces, BaseTables) {
  const Pairs v2 = {{L"", L"http://www.opengis.net/citygml/2.0"},
                    {L"gml", L"http://www.opengis.net/gml"},
                    {L"xal", L"urn:oasis:names:tc:ciq:xal:3"},
                    {L"xlink", L"http://www.w3.org/1999/xlink"},
                    {L"xsi", L"http://www.w3.org/2001/XMLSchema-instance"}};
  Pairs v3 = v2;
  v3[0].second = L"http://www.opengis.net/citygml/3.0";
  v3[1].second = L"http://www.opengis.net/gml/3.2";
  EXPECT_EQ(v2, (Pairs(gml::baseNamespacesV2().begin(), gml::baseNamespacesV2().end())));
  EXPECT_EQ(v3, (Pairs(gml::baseNamespacesV3().begin(), gml::baseNamespacesV3().end())));
}

// Test the module tables: every module's namespace and schema location, the
// 2.0 core schema document cityGMLBase.xsd, and no con, dyn or pcl in 2.0.
TEST(Namespaces, ModuleTables) {
  const std::vector<std::wstring> common = {L"app appearance appearance.xsd",
                                            L"brid bridge bridge.xsd",
                                            L"bldg building building.xsd",
                                            L"frn cityfurniture cityFurniture.xsd",
                                            L"grp cityobjectgroup cityObjectGroup.xsd",
                                            L"gen generics generics.xsd",
                                            L"luse landuse landUse.xsd",
                                            L"dem relief relief.xsd",
                                            L"trans transportation transportation.xsd",
                                            L"tun tunnel tunnel.xsd",
                                            L"veg vegetation vegetation.xsd",
                                            L"wtr waterbody waterBody.xsd"};
  Modules v2 = expectedModules(L"2.0", common);
  v2.emplace_back(L"core", std::make_pair(L"http://www.opengis.net/citygml/2.0",
                                          L"http://schemas.opengis.net/citygml/2.0/cityGMLBase.xsd"));
  std::sort(v2.begin(), v2.end());
  std::vector<std::wstring> rows3 = common;
  rows3.insert(rows3.end(), {L"con construction construction.xsd", L"dyn dynamizer dynamizer.xsd",
                             L"pcl pointcloud pointCloud.xsd"});
  Modules v3 = expectedModules(L"3.0", rows3);
  v3.emplace_back(L"core", std::make_pair(L"http://www.opengis.net/citygml/3.0",
                                          L"http://schemas.opengis.net/citygml/3.0/core.xsd"));
  std::sort(v3.begin(), v3.end());
  EXPECT_EQ(v2, (Modules(gml::moduleNamespacesV2().begin(), gml::moduleNamespacesV2().end())));
  EXPECT_EQ(v3, (Modules(gml::moduleNamespacesV3().begin(), gml::moduleNamespacesV3().end())));
  for (const wchar_t* prefix : {L"con", L"dyn", L"pcl"})
    EXPECT_EQ(0u, gml::moduleNamespacesV2().count(prefix));
  // The core namespace of a version is the default namespace of its base map.
  EXPECT_EQ(gml::baseNamespacesV2().at(L""), gml::moduleNamespacesV2().at(L"core").first);
  EXPECT_EQ(gml::baseNamespacesV3().at(L""), gml::moduleNamespacesV3().at(L"core").first);
}

// Test the level-of-detail names: whole names only, the listed kinds in their
// two spellings, digits 0 to 5, a letter prefix; and that the matcher agrees
// with Boost.Regex compiled from the pattern on the table.
TEST(Namespaces, LodGeometryNames) {
  const struct {
    const wchar_t* name;
    const wchar_t* expected;
  } cases[] = {
      {L"bldg:lod2MultiSurface", L"2 MultiSurface"},
      {L"bldg:lod2multisurface", L"2 multisurface"},
      {L"core:lod0Point", L"0 Point"},
      {L"gen:lod1Geometry", L"1 Geometry"},
      {L"x:lod5solid", L"5 solid"},
      {L"bldg:lod2TerrainIntersection", L"no"},
      {L"bldg:lod2ImplicitRepresentation", L"no"},
      {L"bldg:lod6Solid", L"no"},
      {L"bldg:lod2Multisurface", L"no"},
      {L"lod2Solid", L"no"},
      {L"1x:lod2Solid", L"no"},
      {L"bldg:lod2Solid ", L"no"},
      {L"bldg:lodSolid", L"no"},
      {L"", L"no"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.name).size());
    EXPECT_EQ(std::wstring(c.expected), matcherText(c.name));
    EXPECT_EQ(oracleText(c.name), matcherText(c.name));
  }
}

// Test the matcher against Boost.Regex on 10,000 seeded names built from the
// pattern's pieces, each piece sometimes bent (a digit in the prefix, a
// missing colon, a level 6 or 9, a changed capital, a trailing character).
TEST(Namespaces, LodGeometryNamesAgreeWithTheRegex) {
  std::mt19937 random(20261228);
  const std::vector<std::wstring> prefixes = {L"bldg", L"x", L"Gen", L"", L"1x", L"b_g", L"core"};
  const std::vector<std::wstring> middles = {L":lod", L"lod", L":LOD", L":lo", L"::lod"};
  const std::vector<std::wstring> digits = {L"0", L"2", L"5", L"6", L"9", L"", L"22"};
  const std::vector<std::wstring> kinds = {
      L"geometry",   L"Geometry", L"solid", L"Solid",        L"multisurface", L"MultiSurface",        L"multicurve",
      L"MultiCurve", L"point",    L"Point", L"Multisurface", L"SOLID",        L"TerrainIntersection", L"",
      L"Points"};
  const std::vector<std::wstring> tails = {L"", L"", L"", L" ", L"x", L"\u00e9"};
  auto pick = [&random](const std::vector<std::wstring>& pieces) {
    return pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
  };
  int matched = 0;
  for (int i = 0; i < 10000; ++i) {
    const std::wstring name = pick(prefixes) + pick(middles) + pick(digits) + pick(kinds) + pick(tails);
    ASSERT_EQ(oracleText(name), matcherText(name)) << i;
    matched += gml::matchLodGeometryName(name).has_value() ? 1 : 0;
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(matched, 100);
  EXPECT_LT(matched, 9900);
}

// Test the relief names (exact, case-sensitive) and the metadata prefix.
TEST(Namespaces, ReliefNamesAndMetadataPrefix) {
  const auto isRelief = [](std::wstring_view name) {
    return std::find(gml::RELIEF_COMPONENT_NAMES.begin(), gml::RELIEF_COMPONENT_NAMES.end(), name) !=
           gml::RELIEF_COMPONENT_NAMES.end();
  };
  EXPECT_TRUE(isRelief(L"dem:TINRelief"));
  EXPECT_TRUE(isRelief(L"dem:grid"));
  EXPECT_FALSE(isRelief(L"dem:tinrelief"));
  EXPECT_EQ(L"/enc/metaData/", citygml::ENC_KEY_METADATA_PREFIX);
}
