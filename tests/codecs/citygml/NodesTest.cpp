//===- tests/codecs/citygml/NodesTest.cpp - City-object node trees --------===//
#include "codecs/citygml/Nodes.h"

#include "codecs/citygml/XmlWriter.h"

#include "support/StrictWeakOrder.h"

#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using NodePtr = std::shared_ptr<gml::CityElementNode>;

NodePtr node(const wchar_t* name, const wchar_t* id = L"", bool writeId = false) {
  return std::make_shared<gml::CityElementNode>(id, writeId, name);
}

std::string written(const NodePtr& top, int32_t version) {
  std::ostringstream out;
  gml::XmlWriter writer(out);
  writer.mVersion = version;
  top->write(writer);
  EXPECT_EQ(0u, writer.mDepth);
  EXPECT_TRUE(writer.mOpenElements.empty());
  return out.str();
}

std::vector<std::wstring> childNames(const NodePtr& parent) {
  std::vector<std::wstring> names;
  for (const NodePtr& child : parent->mChildren)
    names.push_back(child->mName);
  return names;
}

NodePtr unknownWith(const std::vector<std::wstring>& names) {
  NodePtr top = node(L"Unknown");
  for (const std::wstring& name : names)
    top->addChild(node(name.c_str()));
  return top;
}

// Test that an "Unknown" node writes only its children, sorted, and no
// relief level, and that a null child is ignored.
TEST(CityElementNode, UnknownWritesOnlyItsChildren) {
  NodePtr top = node(L"Unknown");
  top->addChild(node(L"bldg:boundedBy"));
  top->addChild(nullptr);
  top->addChild(node(L"bldg:lod1Solid"));
  EXPECT_EQ(2u, top->mChildren.size());
  EXPECT_EQ(" <bldg:lod1Solid>\n </bldg:lod1Solid>\n <bldg:boundedBy>\n </bldg:boundedBy>\n", written(top, 2));
}

// Test that a relief component writes its level right after its start tag,
// at that tag's indentation, then its content; and the 2.0 id rule.
TEST(CityElementNode, WritesReliefLevelAndIdsOf2) {
  NodePtr relief = node(L"dem:TINRelief", L"a", true);
  relief->addChild(node(L"gml:TriangulatedSurface", L"t", false));
  EXPECT_EQ(" <dem:TINRelief gml:id=\"a\">\n"
            " <dem:lod>0</dem:lod>\n"
            "  <gml:TriangulatedSurface>\n"
            "  </gml:TriangulatedSurface>\n"
            " </dem:TINRelief>\n",
            written(relief, 2));
  // The same tree again: the same text.
  EXPECT_EQ(written(relief, 2), written(relief, 2));

  const std::string relief3 = written(node(L"dem:grid"), 1);
  EXPECT_NE(std::string::npos, relief3.find(" <dem:lod>0</dem:lod>\n")) << relief3;
}

const boost::regex GENERATED_ID("[a-f][0-9a-f]{7}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

std::string idOf(const std::string& line) {
  const size_t start = line.find("gml:id=\"");
  if (start == std::string::npos)
    return "";
  const size_t end = line.find('"', start + 8);
  return line.substr(start + 8, end - start - 8);
}

// Test which start tags carry which gml:id: 2.0 the node's own when write-id
// is set, 3.0 one for every GML object, and never an id that is no NCName or
// that the document already holds.
TEST(CityElementNode, ChoosesIds) {
  const struct {
    const wchar_t* name;
    const wchar_t* id;
    bool writeId;
    int32_t version;
    const char* expected; // "" none, "*" a generated one
  } cases[] = {
      {L"bldg:Building", L"b1", true, 2, "b1"},
      {L"bldg:Building", L"b1", false, 2, ""},
      {L"bldg:Building", L"", true, 2, ""},
      {L"bldg:Building", L"3", true, 2, "*"},
      {L"bldg:Building", L"a:b", true, 2, "*"},
      {L"con:WallSurface", L"", false, 3, "*"},
      {L"con:WallSurface", L"w1", false, 3, "w1"},
      {L"core:boundary", L"x1", true, 3, ""},
      {L"gml:MultiSurface", L"3", true, 3, "*"},
      {L"gml:MultiSurface", L"_x", false, 3, "_x"},
      {L"gml:MultiSurface", L"\u00E9", false, 3, "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    const std::string text = written(node(c.name, c.id, c.writeId), c.version);
    const std::string id = idOf(text);
    if (std::string(c.expected) == "*") {
      EXPECT_TRUE(boost::regex_match(id, GENERATED_ID)) << text;
    } else {
      EXPECT_EQ(c.expected, id) << text;
    }
  }

  // A second node with the same id gets a fresh one.
  for (const int32_t version : {2, 3}) {
    NodePtr top = node(L"Unknown");
    top->addChild(node(L"gml:MultiSurface", L"ms1", true));
    top->addChild(node(L"gml:MultiSurface", L"ms1", true));
    std::istringstream lines(written(top, version));
    std::vector<std::string> ids;
    for (std::string line; std::getline(lines, line);)
      if (line.find("gml:id") != std::string::npos)
        ids.push_back(idOf(line));
    ASSERT_EQ(2u, ids.size());
    EXPECT_EQ("ms1", ids[0]);
    EXPECT_TRUE(boost::regex_match(ids[1], GENERATED_ID)) << ids[1];
  }

  // A root node is a GML object whatever its name.
  const gml::RootNode root({}, nullptr, L"", false, L"dem:grid");
  EXPECT_TRUE(root.isGmlObject());
  EXPECT_FALSE(node(L"Unknown")->isGmlObject());
  EXPECT_FALSE(node(L"bldg:boundedBy")->isGmlObject());
}

// Test the child orders of 2.0 and 3.0, and that versions below 2 keep the
// insertion order.
TEST(CityElementNode, OrdersChildrenByVersion) {
  const struct {
    int32_t version;
    std::vector<std::wstring> given;
    std::vector<std::wstring> ordered;
  } cases[] = {
      {2,
       {L"bldg:boundedBy", L"bldg:lod2MultiSurface", L"bldg:lod1Solid", L"bldg:outerBuildingInstallation"},
       {L"bldg:lod1Solid", L"bldg:lod2MultiSurface", L"bldg:outerBuildingInstallation", L"bldg:boundedBy"}},
      {3,
       {L"core:lod2MultiSurface", L"trans:section", L"core:boundary", L"core:lod1Solid"},
       {L"core:boundary", L"core:lod1Solid", L"core:lod2MultiSurface", L"trans:section"}},
      {3, {L"trans:trafficArea", L"trans:section"}, {L"trans:section", L"trans:trafficArea"}},
      {4, {L"trans:trafficArea", L"trans:section"}, {L"trans:section", L"trans:trafficArea"}},
      {1, {L"bldg:boundedBy", L"bldg:lod1Solid"}, {L"bldg:boundedBy", L"bldg:lod1Solid"}},
      {0, {L"core:lod2MultiSurface", L"core:boundary"}, {L"core:lod2MultiSurface", L"core:boundary"}},
      // Equivalent children keep their insertion order.
      {2, {L"b:x", L"a:x", L"c:boundedBy", L"b:boundedBy"}, {L"b:x", L"a:x", L"c:boundedBy", L"b:boundedBy"}},
  };
  for (const auto& c : cases) {
    NodePtr top = unknownWith(c.given);
    (void)written(top, c.version);
    EXPECT_EQ(c.ordered, childNames(top)) << "version " << c.version;
  }
}

// Test that both orders are strict weak orders over a table that mixes
// levels, "boundedBy", "core:boundary" and "trans:section", and that they
// rank names as documented.
TEST(CityElementNode, ComparesChildrenAsStrictWeakOrders) {
  const std::vector<std::wstring> names = {L"bldg:lod2MultiSurface",
                                           L"bldg:boundedBy",
                                           L"core:boundary",
                                           L"trans:section",
                                           L"core:lod0MultiSurface",
                                           L"bldg:lod1Solid",
                                           L"Unknown",
                                           L"",
                                           L"trans:trafficArea",
                                           L"gml:MultiSurface",
                                           L"bldg:lod2boundedBySol",
                                           L"core:lod1Solid"};
  std::vector<NodePtr> nodes;
  for (const std::wstring& name : names)
    nodes.push_back(node(name.c_str()));
  const auto rank2 = [](const NodePtr& n) {
    return gml::lodOfElementName(n->mName) * 2 + (n->mName.find(L"boundedBy") != std::wstring::npos ? 1 : 0);
  };
  const auto rank3 = [](const NodePtr& n) {
    if (n->mName == L"core:boundary")
      return 0;
    return 1 + gml::lodOfElementName(n->mName) * 2 + (n->mName == L"trans:section" ? 0 : 1);
  };
  vrdtest::expectStrictWeakOrder(
      nodes, gml::compareChildren2, [&](const NodePtr& a, const NodePtr& b) { return rank2(a) == rank2(b); }, rank2);
  vrdtest::expectStrictWeakOrder(
      nodes, gml::compareChildren3, [&](const NodePtr& a, const NodePtr& b) { return rank3(a) == rank3(b); }, rank3);
}

// Test the level of detail read from element names.
TEST(CityElementNode, ReadsLevelsOfDetail) {
  const struct {
    const wchar_t* name;
    int lod;
  } cases[] = {
      {L"bldg:lod2MultiSurface", 2},
      {L"core:lod0MultiSurface", 0},
      {L"bldg:lod2multisurface", 2},
      {L"bldg:lod4Geometry", 4},
      {L"bldg:boundedBy", 255},
      {L"gml:MultiSurface", 255},
      {L"trans:section", 255},
      {L"Unknown", 255},
      {L"", 255},
      {L"bldg:lod6Solid", 255},
      {L"bldg:lod2MULTISURFACE", 255},
      {L"x:lod2MultiSurfaceX", 255},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.lod, gml::lodOfElementName(c.name)) << testing::PrintToString(std::wstring(c.name));
}

} // namespace
