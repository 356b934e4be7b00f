//===- tests/core/initialshapes/InitialShapeTest.cpp - Keys and XML -------===//
#include "core/initialshapes/InitialShapeFixture.h"

#include <cstring>
#include <set>

namespace vrdtest {
namespace {

TEST_F(InitialShapeBuilderTest, KeyFromTheAttributesElseAMemoryURIOfItsOwn) {
  Owned<vrd::AttributeMapBuilder> withKey(vrd::AttributeMapBuilder::create());
  (void)withKey->setString(L"/cache/key", L"abc");
  MapPtr keyed(withKey->createAttributeMap());
  ASSERT_EQ(setSquare(), vrd::STATUS_OK);
  ASSERT_EQ(mBuilder->setAttributes(L"r", L"s", 0, L"n", keyed.get()), vrd::STATUS_OK);
  vrd::Status status;
  ShapePtr shape = create(status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  EXPECT_STREQ(shape->getKey(), L"abc");

  ASSERT_EQ(setAttributes(), vrd::STATUS_OK); // a float under another key only
  shape = create(status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  const std::wstring key = shape->getKey();
  EXPECT_EQ(key.rfind(L"memory://", 0), 0u);
  const size_t fragment = key.find(L'#');
  ASSERT_NE(fragment, std::wstring::npos);
  EXPECT_EQ(key.substr(fragment - 3, 3), L".is");
  EXPECT_EQ(shape->getKey(), key);
  EXPECT_EQ(vrdx::URI::create(key)->getExtension(), L".is");

  // Shapes made and destroyed in turn often reuse one address; their keys
  // must differ all the same, or a cached tree of a gone shape is reused.
  std::set<std::wstring> keys;
  for (int i = 0; i < 10000; ++i) {
    ShapePtr next(mBuilder->createInitialShape());
    ASSERT_NE(next, nullptr);
    keys.insert(next->getKey());
  }
  EXPECT_EQ(keys.size(), 10000u);
}

TEST_F(InitialShapeBuilderTest, ShapeXML) {
  Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  (void)builder->setString(L"label", L"a<b");
  MapPtr small(builder->createAttributeMap());
  ASSERT_EQ(setSquare(), vrd::STATUS_OK);
  ASSERT_EQ(mBuilder->setAttributes(L"rules/a.srb", L"Lot", -3, L"n", small.get()), vrd::STATUS_OK);
  ShapePtr shape(mBuilder->createInitialShape());
  ASSERT_NE(shape, nullptr);

  auto xmlOf = [](const vrd::Object& object) {
    size_t size = 0;
    vrd::Status status = vrd::STATUS_OK;
    object.toXML(nullptr, &size, &status);
    std::vector<char> text(size);
    object.toXML(text.data(), &size, &status);
    EXPECT_EQ(status, vrd::STATUS_OK);
    return std::string(text.data());
  };
  const std::string mapXML = xmlOf(*small);
  std::string expected = "<ishape>";
  {
    // The settings as the attribute writer writes them, then the map.
    Owned<vrd::AttributeMapBuilder> settings(vrd::AttributeMapBuilder::create());
    (void)settings->setString(L"ruleFile", L"rules/a.srb");
    (void)settings->setString(L"startRule", L"Lot");
    (void)settings->setInt(L"randomSeed", -3);
    MapPtr settingsMap(settings->createAttributeMap());
    const std::string settingsXML = xmlOf(*settingsMap);
    // The map ends its last line before its closing tag; the shape does not.
    const std::string open = "<attributable>", close = "\n</attributable>";
    ASSERT_EQ(settingsXML.rfind(open, 0), 0u);
    expected += settingsXML.substr(open.size(), settingsXML.size() - open.size() - close.size());
  }
  expected += "\n" + mapXML + "</ishape>";
  EXPECT_EQ(xmlOf(*shape), expected);

  // A short buffer: 26 and the needed size.
  char cut[16];
  size_t size = sizeof(cut);
  vrd::Status status = vrd::STATUS_OK;
  shape->toXML(cut, &size, &status);
  EXPECT_EQ(status, vrd::STATUS_STRING_TRUNCATED);
  EXPECT_EQ(size, expected.size() + 1);
  EXPECT_EQ(std::string(cut), expected.substr(0, sizeof(cut) - 1));

  // A map whose XML needs more than the first 8192 bytes asked of it.
  Owned<vrd::AttributeMapBuilder> large(vrd::AttributeMapBuilder::create());
  (void)large->setString(L"long", std::wstring(20000, L'x').c_str());
  MapPtr largeMap(large->createAttributeMap());
  ASSERT_EQ(mBuilder->setAttributes(L"r", L"s", 1, L"n", largeMap.get()), vrd::STATUS_OK);
  ShapePtr big(mBuilder->createInitialShape());
  const std::string bigXML = xmlOf(*big);
  const std::string largeXML = xmlOf(*largeMap);
  ASSERT_GT(largeXML.size(), 8192u);
  EXPECT_NE(bigXML.find("\n" + largeXML + "</ishape>"), std::string::npos);
}

} // namespace
} // namespace vrdtest
