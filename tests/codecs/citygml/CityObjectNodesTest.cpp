//===- tests/codecs/citygml/CityObjectNodesTest.cpp - City-object content -===//
#include "codecs/citygml/CityObjectNodes.h"

#include "NodeSnippets.h"

#include "support/StrictWeakOrder.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using vrdtest::line;
using vrdtest::snippet;

using Attributes = std::map<std::wstring, std::wstring>;

// Writes a building with the given attributes and returns only the lines between its tags, so the
// tests can compare content without repeating the frame. The envelope is absent by default.
// Passing false for declareBldg gives a writer that does not know the "bldg" prefix.
std::string objectContent(const Attributes& attributes, int32_t version, std::shared_ptr<gml::Envelope> envelope = {},
                      bool declareBldg = true) {
  gml::RootNode root(attributes, std::move(envelope), L"r", true, L"bldg:Building");
  const std::string text = snippet(version, [&](gml::XmlWriter& w) {
    // Has to happen before the write: the node looks at the declared prefixes to decide whether a
    // key such as "bldg:function" may become an element.
    if (!declareBldg)
      w.mRootAttributes.erase(L"bldg");
    root.write(w);
  });
  // Without the object's own start and end tag.
  const size_t first = text.find('\n') + 1;
  // The text ends with a newline, so the search starts one character before it and finds the
  // newline in front of the end tag. For "<a>\n x\n</a>\n", 12 characters long, first is 4 and
  // last is 7, which leaves " x\n". With no content both are 4 and the result is empty.
  const size_t last = text.rfind('\n', text.size() - 2) + 1;
  return text.substr(first, last - first);
}

// All three lines stand at the same level, since the value is not indented deeper than its parent.
// The value is inserted as it is, so callers pass text that needs no escaping.
std::string genericLines2(const std::string& type, const std::string& name, const std::string& value) {
  return line(2, "<gen:" + type + " name=\"" + name + "\">") + line(2, "<gen:value>" + value + "</gen:value>") +
         line(2, "</gen:" + type + ">");
}

// Test the value kinds as 2.0 and 3.0 forms, under the classic and under
// other global locales.
TEST(RootNode, WritesTypedGenericAttributes) {
  // A value is an integer if it fits 32 bits, else a finite double, else a string. So 2147483647
  // stays an integer while 2147483648 becomes a double with six decimals. Leading blanks are
  // accepted, trailing ones are not. Overflow, underflow, infinities and nan remain strings with
  // their original spelling. "1,5" and the no-break space guard against locales that use these as
  // decimal or grouping signs. The last literal is split because a hex escape would otherwise
  // swallow the digit 2.
  const struct {
    const wchar_t* value;
    const char* type; // 2.0 type name
    const char* text;
  } cases[] = {
      {L"12.5", "doubleAttribute", "12.500000"},
      {L"007", "intAttribute", "7"},
      {L"-0", "intAttribute", "0"},
      {L" 42", "intAttribute", "42"},
      {L"+42", "intAttribute", "42"},
      {L"42 ", "stringAttribute", "42 "},
      {L"2147483648", "doubleAttribute", "2147483648.000000"},
      {L"-2147483648", "intAttribute", "-2147483648"},
      {L"2147483647", "intAttribute", "2147483647"},
      {L"-2147483649", "doubleAttribute", "-2147483649.000000"},
      {L"99999999999999999999", "doubleAttribute", "100000000000000000000.000000"},
      {L"1e3", "doubleAttribute", "1000.000000"},
      {L"0x1A", "doubleAttribute", "26.000000"},
      {L"0x", "stringAttribute", "0x"},
      {L"1e400", "stringAttribute", "1e400"},
      {L"1e-400", "stringAttribute", "1e-400"},
      {L"inf", "stringAttribute", "inf"},
      {L"-Infinity", "stringAttribute", "-Infinity"},
      {L"nan", "stringAttribute", "nan"},
      {L"", "stringAttribute", ""},
      {L"true", "stringAttribute", "true"},
      {L"1,5", "stringAttribute", "1,5"},
      {L"4\u00A02", "stringAttribute", "4\xC2\xA0" "2"},
  };
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  for (const int mode : {0, 1, 2}) {
    // Declared inside the loop so that each locale object is gone before the next pass begins.
    // Mode 0 leaves the pointer empty and runs under the locale already in force.
    std::unique_ptr<vrdtest::ScopedGlobalLocale> locale;
    if (mode == 1)
      locale = std::make_unique<vrdtest::ScopedGlobalLocale>(vrdtest::makeGroupingLocale());
    if (mode == 2)
      locale = std::make_unique<vrdtest::ScopedGlobalLocale>(*german);
    for (const auto& c : cases) {
      const std::string type2 = c.type;
      // The 3.0 element name differs only in its capital first letter: "intAttribute" gives
      // "IntAttribute". Plain character arithmetic keeps the expected text independent of the
      // locale under test.
      const std::string type3 = std::string(1, char(type2[0] - 'a' + 'A')) + type2.substr(1);
      EXPECT_EQ(genericLines2(type2, "height", c.text), objectContent({{L"height", c.value}}, 2))
          << testing::PrintToString(std::wstring(c.value));
      // In 3.0 the name moves from an XML attribute into an element of its own, and a
      // core:genericAttribute wraps each entry. The type element, name and value share level 3.
      EXPECT_EQ(line(2, "<core:genericAttribute>") + line(3, "<gen:" + type3 + ">") +
                    line(3, "<gen:name>height</gen:name>") + line(3, std::string("<gen:value>") + c.text + "</gen:value>") +
                    line(3, "</gen:" + type3 + ">") + line(2, "</core:genericAttribute>"),
                objectContent({{L"height", c.value}}, 3))
          << testing::PrintToString(std::wstring(c.value));
    }
  }
}

// Test the parsers on their own, including what they leave alone on refusal.
TEST(RootNode, ParsesNumbersWholly) {
  // The 5 is a marker: it must survive all four refusals, which shows that a failed parse does not
  // touch the output. Callers may therefore try one parser after the other on their own variables.
  int32_t i = 5;
  EXPECT_FALSE(gml::tryParseInt(L"2147483648", i));
  EXPECT_FALSE(gml::tryParseInt(L"0x1A", i));
  EXPECT_FALSE(gml::tryParseInt(L"", i));
  EXPECT_FALSE(gml::tryParseInt(L"-", i));
  EXPECT_EQ(5, i);
  EXPECT_TRUE(gml::tryParseInt(L"\t-12", i));
  EXPECT_EQ(-12, i);
  // The same marker idea for doubles: underflow and trailing characters are refused without
  // changing the value.
  double d = 5;
  EXPECT_FALSE(gml::tryParseDouble(L"1e-400", d));
  EXPECT_FALSE(gml::tryParseDouble(L"1.5x", d));
  EXPECT_EQ(5, d);
  // The parser itself accepts infinity, although the attribute test above expects "inf" to be
  // written as a string. The finite check is thus a separate step after parsing, and code that
  // calls the parser directly has to make its own.
  EXPECT_TRUE(gml::tryParseDouble(L"INF", d));
  EXPECT_TRUE(std::isinf(d));
  // A hexadecimal float, 1 times 2 to the power -2. The value is exact in binary, so it can be
  // compared without a tolerance.
  EXPECT_TRUE(gml::tryParseDouble(L" 0x1p-2", d));
  EXPECT_EQ(0.25, d);
}

// Test that names and values are escaped and read back exactly.
TEST(RootNode, EscapesNamesAndValues) {
  const Attributes attributes{{L"a\"b&c", L"<x & \"y\">"}};
  for (const int32_t version : {2, 3}) {
    const std::string text = objectContent(attributes, version);
    // The text is parsed again instead of being compared with escaped spellings, so the writer may
    // choose among equivalent escapes. The name contains a quote because 2.0 puts it inside a
    // quoted attribute, where a bare quote would end it early. In 3.0 the same name is element
    // text.
    const std::string read = vrdtest::readBack(text);
    if (version == 2)
      EXPECT_EQ("0 stringAttribute [name='a\"b&c'] ''\n1 value [] '<x & \"y\">'\n", read) << text;
    else
      EXPECT_EQ("0 genericAttribute [] ''\n1 StringAttribute [] ''\n2 name [] 'a\"b&c'\n2 value [] '<x & \"y\">'\n", read)
          << text;
  }
}

// Test property elements: a declared prefix and a QName key write the
// element, any other key a generic string attribute named by the whole
// key; generic attributes first, then property elements, each in key order.
TEST(RootNode, WritesPropertyElementsAfterGenericAttributes) {
  EXPECT_EQ(line(1, "<bldg:function>1000</bldg:function>"), objectContent({{L"bldg:function", L"1000"}}, 2));
  // Without the declaration the same key falls back to a generic attribute, since an element with
  // an undeclared prefix would not be namespace-well-formed. The value is then typed as usual,
  // hence an integer.
  EXPECT_EQ(genericLines2("intAttribute", "bldg:function", "1000"),
            objectContent({{L"bldg:function", L"1000"}}, 2, nullptr, false));
  // Four keys that are no QName, each for a different reason: a space in the prefix, a second
  // colon, an empty prefix and an empty local part. The whole key survives as the name, so no
  // attribute is lost.
  EXPECT_EQ(genericLines2("stringAttribute", "x y:z", "v"), objectContent({{L"x y:z", L"v"}}, 2));
  EXPECT_EQ(genericLines2("stringAttribute", "bldg:a:b", "v"), objectContent({{L"bldg:a:b", L"v"}}, 2));
  EXPECT_EQ(genericLines2("stringAttribute", ":x", "v"), objectContent({{L":x", L"v"}}, 2));
  EXPECT_EQ(genericLines2("stringAttribute", "bldg:", "v"), objectContent({{L"bldg:", L"v"}}, 2));

  // The map orders the keys as a, bldg:class, bldg:usage, z. In the output z moves in front of the
  // two elements, which shows two passes over the attributes and not one.
  const Attributes mixed{{L"a", L"1"}, {L"bldg:class", L"x"}, {L"bldg:usage", L"y"}, {L"z", L"s"}};
  EXPECT_EQ(genericLines2("intAttribute", "a", "1") + genericLines2("stringAttribute", "z", "s") +
                line(1, "<bldg:class>x</bldg:class>") + line(1, "<bldg:usage>y</bldg:usage>"),
            objectContent(mixed, 2));
}

// Test that the envelope comes first and that no envelope writes none.
TEST(RootNode, WritesTheEnvelopeFirst) {
  auto envelope = std::make_shared<gml::Envelope>();
  // One added point is enough for the envelope to be written. The test looks at the position of
  // the element, not at its coordinates.
  envelope->boundingBox.add(1.0, 2.0, 3.0);
  const std::string text = objectContent({{L"a", L"1"}}, 2, envelope);
  // Position 0 is required, not just presence: the envelope has to stand before the generic
  // attributes.
  EXPECT_EQ(0u, text.find(" <gml:boundedBy>\n")) << text;
  EXPECT_NE(std::string::npos, text.find("<gen:intAttribute")) << text;
  EXPECT_EQ(std::string::npos, objectContent({{L"a", L"1"}}, 2).find("boundedBy"));
}

using NodePtr = std::shared_ptr<gml::CityElementNode>;

// Adds children with the given names and returns their names in the order after writing. The
// written text is thrown away: writeContent() sorts mChildren in place, so the order is read from
// the node itself. Without that write the insertion order would come back.
template <typename Node>
std::vector<std::wstring> orderedChildren(const std::vector<std::wstring>& names, int32_t version) {
  Node node(Attributes{}, nullptr, L"o", true, L"x:Object");
  for (const std::wstring& name : names)
    node.addChild(std::make_shared<gml::CityElementNode>(L"", false, name));
  (void)snippet(version, [&](gml::XmlWriter& w) { node.writeContent(w); });
  std::vector<std::wstring> result;
  for (const NodePtr& child : node.mChildren)
    result.push_back(child->mName);
  return result;
}

// Test the type nodes' child orders in 2.0 and 3.0.
TEST(TypeNodes, OrderChildren) {
  // The insertion order differs from the expected 2.0 order, so a node that does not sort fails.
  // The later check for version 1 expects exactly this order back.
  const std::vector<std::wstring> building = {L"bldg:boundedBy", L"bldg:lod2Solid", L"bldg:consistsOfBuildingPart",
                                              L"app:appearance"};
  EXPECT_EQ((std::vector<std::wstring>{L"bldg:lod2Solid", L"bldg:boundedBy", L"bldg:consistsOfBuildingPart",
                                       L"app:appearance"}),
            orderedChildren<gml::BuildingTypeNode>(building, 2));
  std::vector<NodePtr> nodes;
  for (const std::wstring& name : building)
    nodes.push_back(std::make_shared<gml::CityElementNode>(L"", false, name));
  // The expected 3.0 order is computed with compareChildren3, not spelled out. This checks that
  // the node uses that comparison and keeps equal children in insertion order; it does not check
  // the comparison's own rules.
  std::vector<NodePtr> expected3 = nodes;
  std::stable_sort(expected3.begin(), expected3.end(), gml::compareChildren3);
  std::vector<std::wstring> names3;
  for (const NodePtr& n : expected3)
    names3.push_back(n->mName);
  EXPECT_EQ(names3, orderedChildren<gml::BuildingTypeNode>(building, 3));
  // Versions other than 2 and 3 on: insertion order.
  EXPECT_EQ(building, orderedChildren<gml::BuildingTypeNode>(building, 1));

  EXPECT_EQ((std::vector<std::wstring>{L"brid:lod2Solid", L"brid:boundedBy"}),
            orderedChildren<gml::BridgeTypeNode>({L"brid:boundedBy", L"brid:lod2Solid"}, 2));
  // Traffic areas come before the geometry here, while for a bridge the solid comes before its
  // boundaries. Each type needs its own table for this reason.
  EXPECT_EQ((std::vector<std::wstring>{L"trans:trafficArea", L"trans:lod2MultiSurface"}),
            orderedChildren<gml::TransportationTypeNode>({L"trans:lod2MultiSurface", L"trans:trafficArea"}, 2));
  // Repeated names both stay, and a name outside the table goes behind the listed ones. The result
  // has to be the same in both versions.
  for (const int32_t version : {2, 3})
    EXPECT_EQ((std::vector<std::wstring>{L"dem:reliefComponent", L"dem:reliefComponent", L"gml:x"}),
              orderedChildren<gml::ReliefComponentType>({L"gml:x", L"dem:reliefComponent", L"dem:reliefComponent"}, version));
  // A plain root node keeps the common order.
  EXPECT_EQ((std::vector<std::wstring>{L"bldg:lod2Solid", L"bldg:consistsOfBuildingPart", L"app:appearance",
                                       L"bldg:boundedBy"}),
            orderedChildren<gml::RootNode>(building, 2));
}

// The tables as the schema sequences list them.
const std::vector<std::wstring> BUILDING = {
    L"bldg:class", L"bldg:function", L"bldg:usage", L"bldg:yearOfConstruction", L"bldg:yearOfDemolition",
    L"bldg:roofType", L"bldg:measuredHeight", L"bldg:storeysAboveGround", L"bldg:storeysBelowGround",
    L"bldg:storeyHeightsAboveGround", L"bldg:storeyHeightsBelowGround", L"bldg:lod0FootPrint", L"bldg:lod0RoofEdge",
    L"bldg:lod1Solid", L"bldg:lod1MultiSurface", L"bldg:lod1TerrainIntersection", L"bldg:lod2Solid",
    L"bldg:lod2MultiSurface", L"bldg:lod2MultiCurve", L"bldg:lod2TerrainIntersection",
    L"bldg:outerBuildingInstallation", L"bldg:interiorBuildingInstallation", L"bldg:boundedBy", L"bldg:lod3Solid",
    L"bldg:lod3MultiSurface", L"bldg:lod3MultiCurve", L"bldg:lod3TerrainIntersection", L"bldg:lod4Solid",
    L"bldg:lod4MultiSurface", L"bldg:lod4MultiCurve", L"bldg:lod4TerrainIntersection", L"bldg:interiorRoom",
    L"bldg:consistsOfBuildingPart", L"bldg:address"};
// The position in the list is the rank. brid:lod2Solid at index 9 comes before brid:boundedBy at
// index 16, which is the order the bridge case above expects.
const std::vector<std::wstring> BRIDGE = {
    L"brid:class", L"brid:function", L"brid:usage", L"brid:yearOfConstruction", L"brid:yearOfDemolition",
    L"brid:isMovable", L"brid:lod1Solid", L"brid:lod1MultiSurface", L"brid:lod1TerrainIntersection",
    L"brid:lod2Solid", L"brid:lod2MultiSurface", L"brid:lod2MultiCurve", L"brid:lod2TerrainIntersection",
    L"brid:outerBridgeConstruction", L"brid:outerBridgeInstallation", L"brid:interiorBridgeInstallation",
    L"brid:boundedBy", L"brid:lod3Solid", L"brid:lod3MultiSurface", L"brid:lod3MultiCurve",
    L"brid:lod3TerrainIntersection", L"brid:lod4Solid", L"brid:lod4MultiSurface", L"brid:lod4MultiCurve",
    L"brid:lod4TerrainIntersection", L"brid:interiorBridgeRoom", L"brid:consistsOfBridgePart", L"brid:address"};
// trans:trafficArea has index 3 and trans:lod2MultiSurface index 7, so areas precede every
// geometry property except none before them in the list.
const std::vector<std::wstring> TRANSPORTATION = {
    L"trans:class", L"trans:function", L"trans:usage", L"trans:trafficArea", L"trans:auxiliaryTrafficArea",
    L"trans:lod0Network", L"trans:lod1MultiSurface", L"trans:lod2MultiSurface", L"trans:lod3MultiSurface",
    L"trans:lod4MultiSurface"};
const std::vector<std::wstring> RELIEF = {L"dem:lod", L"dem:reliefComponent"};

// Compares a table with its list entry by entry, then checks the ordering that precedesInTable()
// derives from it. Both parts are needed: a table may hold the right names while the comparison
// still handles unlisted names badly, which would make sorting undefined.
template <size_t N>
void expectPropertyTable(const std::vector<std::wstring>& expected, const std::array<std::wstring_view, N>& table) {
  // Fatal on purpose: it leaves this function, so the loop below cannot read past the end of the
  // shorter list. The calling test goes on with its next table.
  ASSERT_EQ(expected.size(), N);
  for (size_t i = 0; i < N; ++i)
    EXPECT_EQ(expected[i], table[i]);
  std::vector<std::wstring> samples = expected;
  // Names outside every table, among them the empty one and "bldg:Class", which differs from a
  // listed name only in case and must not match it.
  samples.insert(samples.end(), {L"app:appearance", L"", L"bldg:Class", L"x"});
  // A name that is not found gets the size of the list as its rank. For the relief table the ranks
  // are 0 and 1, and 2 for all the added samples, so unlisted names are equal to each other and
  // come after the listed ones.
  const auto rank = [&](const std::wstring& name) {
    return size_t(std::find(expected.begin(), expected.end(), name) - expected.begin());
  };
  const auto less = [&](const std::wstring& a, const std::wstring& b) {
    return gml::precedesInTable(table.data(), N, a, b);
  };
  vrdtest::expectStrictWeakOrder(
      samples, less, [&](const std::wstring& a, const std::wstring& b) { return rank(a) == rank(b); }, rank);
}

// Test the four tables entry by entry and as strict weak orders.
TEST(TypeNodes, TablesAreStrictWeakOrders) {
  expectPropertyTable(BUILDING, gml::BUILDING_PROPERTIES);
  expectPropertyTable(BRIDGE, gml::BRIDGE_PROPERTIES);
  expectPropertyTable(TRANSPORTATION, gml::TRANSPORTATION_PROPERTIES);
  expectPropertyTable(RELIEF, gml::RELIEF_PROPERTIES);
}

// Test a whole 2.0 building: its tag, relief level absent, content order.
TEST(TypeNodes, WriteAWholeBuilding) {
  // One attribute of each kind. In the map "bldg:function" sorts before "h", yet the expected text
  // has the generic "h" first.
  auto building = std::make_shared<gml::BuildingTypeNode>(Attributes{{L"bldg:function", L"1000"}, {L"h", L"2"}},
                                                          nullptr, L"b1", true, L"bldg:Building");
  // Added in the reverse of the expected order, so the result also shows that write() sorts the
  // children before writing them.
  building->addChild(std::make_shared<gml::CityElementNode>(L"", false, L"bldg:boundedBy"));
  building->addChild(std::make_shared<gml::CityElementNode>(L"", false, L"bldg:lod2Solid"));
  EXPECT_EQ(line(1, "<bldg:Building gml:id=\"b1\">") + line(2, "<gen:intAttribute name=\"h\">") +
                line(2, "<gen:value>2</gen:value>") + line(2, "</gen:intAttribute>") +
                line(1, "<bldg:function>1000</bldg:function>") + line(2, "<bldg:lod2Solid>") +
                line(2, "</bldg:lod2Solid>") + line(2, "<bldg:boundedBy>") + line(2, "</bldg:boundedBy>") +
                line(1, "</bldg:Building>"),
            snippet(2, [&](gml::XmlWriter& w) { building->write(w); }));
}

} // namespace
