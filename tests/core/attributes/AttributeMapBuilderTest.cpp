//===- tests/core/attributes/AttributeMapBuilderTest.cpp - Maps, builders -===//
#include "core/attributes/AttributableBuilderImpl.h"
#include "core/attributes/AttributeMapImpl.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using vrd::Status;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;

BuilderPtr newBuilder() {
  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  BuilderPtr builder(vrd::AttributeMapBuilder::create(&stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);
  return builder;
}

std::vector<std::wstring> keysInOrder(const vrd::Attributable& map) {
  size_t count = 0;
  const wchar_t* const* keys = map.getKeys(&count);
  return std::vector<std::wstring>(keys, keys + count);
}

std::vector<std::wstring> sortedKeys(const vrd::Attributable& map) {
  std::vector<std::wstring> keys = keysInOrder(map);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The whole toXML text of an object.
std::string xmlOf(const vrd::Object& object) {
  size_t size = 0;
  (void)object.toXML(nullptr, &size);
  std::string text(size, '\0');
  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  object.toXML(text.data(), &size, &stat);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  text.resize(size - 1);
  return text;
}

// An implementation of the map interface that is not the core's.
class ForeignMap : public vrd::AttributeMap {
public:
  ~ForeignMap() override = default;
  const wchar_t* const* getKeys(size_t* count, Status* stat) const override {
    *count = 1;
    setOk(stat);
    return mKeys;
  }
  bool hasKey(const wchar_t*, Status* stat) const override { return setOk(stat), true; }
  PrimitiveType getType(const wchar_t*, Status* stat) const override { return setOk(stat), PT_INT; }
  bool getBool(const wchar_t*, Status* stat) const override { return setOk(stat), false; }
  int32_t getInt(const wchar_t*, Status* stat) const override { return setOk(stat), 1; }
  double getFloat(const wchar_t*, Status* stat) const override { return setOk(stat), 0.0; }
  const wchar_t* getString(const wchar_t*, Status* stat) const override { return setOk(stat), nullptr; }
  const bool* getBoolArray(const wchar_t*, size_t*, Status* stat) const override { return setOk(stat), nullptr; }
  const int32_t* getIntArray(const wchar_t*, size_t*, Status* stat) const override { return setOk(stat), nullptr; }
  const double* getFloatArray(const wchar_t*, size_t*, Status* stat) const override { return setOk(stat), nullptr; }
  const wchar_t* const* getStringArray(const wchar_t*, size_t*, Status* stat) const override {
    return setOk(stat), nullptr;
  }
  char* toXML(char* result, size_t*, Status*) const override { return result; }

private:
  static void setOk(Status* stat) {
    if (stat != nullptr)
      *stat = vrd::STATUS_OK;
  }
  const wchar_t* mKeys[1] = {L"foreign"};
};

// Test that createAttributeMapAndReset hands the values over: a second call gives an empty map.
TEST(AttributeMapBuilder, CreateAndResetHandsTheValuesOver) {
  BuilderPtr builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"a", 1));
  ASSERT_EQ(vrd::STATUS_OK, builder->setString(L"b", L"two"));

  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  MapPtr first(builder->createAttributeMapAndReset(&stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);
  stat = vrd::STATUS_UNSPECIFIED_ERROR;
  MapPtr second(builder->createAttributeMapAndReset(&stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);

  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), sortedKeys(*first));
  EXPECT_EQ(1, first->getInt(L"a"));
  EXPECT_STREQ(L"two", first->getString(L"b"));
  EXPECT_TRUE(keysInOrder(*second).empty());

  // The builder is usable again and a new key may take any type.
  EXPECT_EQ(vrd::STATUS_OK, builder->setFloat(L"a", 0.5));
  MapPtr third(builder->createAttributeMapAndReset());
  EXPECT_EQ(0.5, third->getFloat(L"a"));
  EXPECT_EQ(1, first->getInt(L"a"));
}

// Test that createAttributeMap copies: later setters reach neither the first map nor its values.
TEST(AttributeMapBuilder, CreateCopiesTheValues) {
  BuilderPtr builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"a", 1));
  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  MapPtr first(builder->createAttributeMap(&stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);

  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"a", 2));
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"b", 3));
  MapPtr second(builder->createAttributeMap());

  EXPECT_EQ(std::vector<std::wstring>{L"a"}, sortedKeys(*first));
  EXPECT_EQ(1, first->getInt(L"a"));
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), sortedKeys(*second));
  EXPECT_EQ(2, second->getInt(L"a"));
}

// Test that a builder made from a map holds a copy: its setters leave the source map unchanged.
TEST(AttributeMapBuilder, CreateFromAttributeMapCopies) {
  BuilderPtr builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"a", 1));
  MapPtr source(builder->createAttributeMap());

  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  BuilderPtr copy(vrd::AttributeMapBuilder::createFromAttributeMap(source.get(), &stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);
  ASSERT_EQ(vrd::STATUS_OK, copy->setInt(L"a", 5));
  ASSERT_EQ(vrd::STATUS_OK, copy->setBool(L"b", true));
  EXPECT_EQ(vrd::STATUS_KEY_ALREADY_TAKEN, copy->setString(L"a", L"x")) << "the copy keeps the types";
  MapPtr made(copy->createAttributeMap());

  EXPECT_EQ(std::vector<std::wstring>{L"a"}, sortedKeys(*source));
  EXPECT_EQ(1, source->getInt(L"a"));
  EXPECT_EQ(5, made->getInt(L"a"));
  EXPECT_TRUE(made->getBool(L"b"));
}

// Test that resetFromAttributeMap replaces the builder's contents by the map's.
TEST(AttributeMapBuilder, ResetFromAttributeMapReplaces) {
  BuilderPtr source = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, source->setFloat(L"k", 1.5));
  MapPtr map(source->createAttributeMap());

  BuilderPtr builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"k", 1));
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"gone", 2));
  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  builder->resetFromAttributeMap(map.get(), &stat);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  MapPtr made(builder->createAttributeMap());
  EXPECT_EQ(std::vector<std::wstring>{L"k"}, sortedKeys(*made));
  EXPECT_EQ(1.5, made->getFloat(L"k"));
}

// Test that a merge with type replacement gives a key of another type the map's type and value.
TEST(AttributeMapBuilder, MergeWithTypeReplacement) {
  BuilderPtr source = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, source->setString(L"k", L"from the map"));
  ASSERT_EQ(vrd::STATUS_OK, source->setInt(L"new", 4));
  MapPtr map(source->createAttributeMap());

  BuilderPtr builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"k", 1));
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"kept", 2));
  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  builder->mergeFromAttributeMap(map.get(), true, &stat);
  EXPECT_EQ(vrd::STATUS_OK, stat);

  MapPtr made(builder->createAttributeMap());
  EXPECT_EQ((std::vector<std::wstring>{L"k", L"kept", L"new"}), sortedKeys(*made));
  EXPECT_EQ(vrd::Attributable::PT_STRING, made->getType(L"k"));
  EXPECT_STREQ(L"from the map", made->getString(L"k"));
  EXPECT_EQ(2, made->getInt(L"kept"));
  EXPECT_EQ(4, made->getInt(L"new"));
}

// Test that a merge without type replacement stops at a clash in the middle of the map's key order: earlier keys
// merged, later ones not, status 24 and the error line.
TEST(AttributeMapBuilder, MergeStopsAtAClash) {
  // Add keys until the clashing key "k" is neither first nor last in the map's order.
  MapPtr map;
  std::vector<std::wstring> order;
  for (int extra = 2; extra < 64; ++extra) {
    BuilderPtr source = newBuilder();
    ASSERT_EQ(vrd::STATUS_OK, source->setString(L"k", L"text"));
    for (int i = 0; i < extra; ++i)
      ASSERT_EQ(vrd::STATUS_OK, source->setString((L"key" + std::to_wstring(i)).c_str(), L"v"));
    map = MapPtr(source->createAttributeMap());
    order = keysInOrder(*map);
    const auto at = std::find(order.begin(), order.end(), L"k");
    if (at != order.begin() && at + 1 != order.end())
      break;
  }
  const size_t clash = static_cast<size_t>(std::find(order.begin(), order.end(), L"k") - order.begin());
  ASSERT_GT(clash, 0u);
  ASSERT_LT(clash + 1, order.size());

  BuilderPtr builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"k", 7));
  vrdtest::RecordingLogHandler handler;
  Status stat = vrd::STATUS_OK;
  {
    vrdtest::ScopedLogHandler scope(handler);
    builder->mergeFromAttributeMap(map.get(), false, &stat);
  }
  EXPECT_EQ(vrd::STATUS_KEY_ALREADY_TAKEN, stat);
  const auto records = handler.records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L"Cannot set attribute key 'k', it is already in use with type '4'. Aborting operation.", records[0].text);
  EXPECT_EQ(vrd::LOG_ERROR, records[0].level);

  MapPtr made(builder->createAttributeMap());
  EXPECT_EQ(7, made->getInt(L"k"));
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == clash)
      continue;
    EXPECT_EQ(i < clash, made->hasKey(order[i].c_str())) << "position " << i << " of " << order.size();
  }
}

// Test that foreign maps and null are refused by reset, merge and createFromAttributeMap with the fatal lines and
// status 30, leaving usable builders.
TEST(AttributeMapBuilder, ForeignMapsAreRefused) {
  ForeignMap foreign;
  for (const vrd::AttributeMap* map :
       {static_cast<const vrd::AttributeMap*>(&foreign), static_cast<const vrd::AttributeMap*>(nullptr)}) {
    const char* which = map == nullptr ? "null" : "foreign";
    vrdtest::RecordingLogHandler handler;
    vrdtest::ScopedLogHandler scope(handler);

    BuilderPtr reset = newBuilder();
    ASSERT_EQ(vrd::STATUS_OK, reset->setInt(L"a", 1));
    Status stat = vrd::STATUS_OK;
    reset->resetFromAttributeMap(map, &stat);
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, stat) << which;
    EXPECT_TRUE(keysInOrder(*MapPtr(reset->createAttributeMap())).empty()) << which << ": contents discarded";

    BuilderPtr merge = newBuilder();
    ASSERT_EQ(vrd::STATUS_OK, merge->setInt(L"a", 1));
    stat = vrd::STATUS_OK;
    merge->mergeFromAttributeMap(map, true, &stat);
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, stat) << which;
    EXPECT_EQ(std::vector<std::wstring>{L"a"}, sortedKeys(*MapPtr(merge->createAttributeMap()))) << which;

    stat = vrd::STATUS_OK;
    BuilderPtr created(vrd::AttributeMapBuilder::createFromAttributeMap(map, &stat));
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, stat) << which;
    ASSERT_TRUE(created) << which;
    EXPECT_EQ(vrd::STATUS_OK, created->setInt(L"b", 2)) << which;
    MapPtr made(created->createAttributeMap());
    EXPECT_EQ(std::vector<std::wstring>{L"b"}, sortedKeys(*made)) << which;
    EXPECT_EQ("<AttributeMapBuilder><attributable>\n\t<attribute key=\"b\" value=\"2\" type=\"int\"/>\n"
              "</attributable></AttributeMapBuilder>",
              xmlOf(*created))
        << which;

    const auto records = handler.records();
    ASSERT_EQ(3u, records.size()) << which;
    EXPECT_EQ(L"Foreign AttributeMap implementations are not supported.", records[0].text);
    EXPECT_EQ(L"Foreign AttributeMap implementations are not supported.", records[1].text);
    EXPECT_EQ(L"foreign AttributeMap implementations not supported!!!", records[2].text);
    for (const auto& record : records)
      EXPECT_EQ(vrd::LOG_FATAL, record.level);
  }
}

// Test that a builder's setters answer the store's statuses, 24 for a key of another type.
TEST(AttributeMapBuilder, SettersPassTheStoreStatuses) {
  BuilderPtr builder = newBuilder();
  const bool bools[] = {true};
  const int32_t ints[] = {1, 2};
  const double doubles[] = {0.5};
  const wchar_t* texts[] = {L"t"};
  EXPECT_EQ(vrd::STATUS_OK, builder->setBool(L"b", true));
  EXPECT_EQ(vrd::STATUS_OK, builder->setBoolArray(L"ba", bools, 1));
  EXPECT_EQ(vrd::STATUS_OK, builder->setIntArray(L"ia", ints, 2));
  EXPECT_EQ(vrd::STATUS_OK, builder->setFloatArray(L"fa", doubles, 1));
  EXPECT_EQ(vrd::STATUS_OK, builder->setStringArray(L"sa", texts, 1));
  EXPECT_EQ(vrd::STATUS_KEY_ALREADY_TAKEN, builder->setInt(L"b", 1));
  EXPECT_EQ(vrd::STATUS_KEY_ALREADY_TAKEN, builder->setFloat(L"ba", 1.0));
  EXPECT_EQ(vrd::STATUS_KEY_ALREADY_TAKEN, builder->setString(L"ia", L"x"));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, builder->setString(nullptr, L"x"));

  MapPtr map(builder->createAttributeMap());
  size_t count = 0;
  const int32_t* read = map->getIntArray(L"ia", &count);
  ASSERT_EQ(2u, count);
  EXPECT_EQ(2, read[1]);
  EXPECT_STREQ(L"t", map->getStringArray(L"sa", &count)[0]);
  EXPECT_EQ(0.5, map->getFloatArray(L"fa")[0]);
  EXPECT_TRUE(map->getBoolArray(L"ba")[0]);
}

// Test that a map's toXML with a zero-size buffer writes nothing, gives the needed size and status 26.
TEST(AttributeMapImpl, ToXMLWithAZeroSizeBuffer) {
  BuilderPtr builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"height", 10));
  MapPtr map(builder->createAttributeMap());
  const std::string expected =
      "<attributable>\n\t<attribute key=\"height\" value=\"10\" type=\"int\"/>\n</attributable>";

  char buffer[8] = "unset";
  size_t size = 0;
  Status stat = vrd::STATUS_OK;
  EXPECT_EQ(buffer, map->toXML(buffer, &size, &stat));
  EXPECT_EQ(expected.size() + 1, size);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, stat);
  EXPECT_STREQ("unset", buffer);

  size = sizeof buffer;
  map->toXML(buffer, &size, &stat);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, stat);
  EXPECT_EQ(expected.substr(0, 7), std::string(buffer));
  EXPECT_EQ(expected, xmlOf(*map));
}

// Test the exact text of a builder holding the int "height" 10, and that a short buffer still answers status 0
// with the needed size.
TEST(AttributableBuilderImpl, ToXML) {
  BuilderPtr builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"height", 10));
  const std::string expected = "<AttributeMapBuilder><attributable>\n\t<attribute key=\"height\" value=\"10\" "
                               "type=\"int\"/>\n</attributable></AttributeMapBuilder>";
  EXPECT_EQ(expected, xmlOf(*builder));

  char buffer[10];
  size_t size = sizeof buffer;
  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(buffer, builder->toXML(buffer, &size, &stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);
  EXPECT_EQ(expected.size() + 1, size);
  EXPECT_EQ(expected.substr(0, 9), std::string(buffer));

  // The dump changes nothing: the builder still makes its map.
  MapPtr map(builder->createAttributeMapAndReset());
  EXPECT_EQ(10, map->getInt(L"height"));
  EXPECT_EQ("<AttributeMapBuilder><attributable>\n</attributable></AttributeMapBuilder>", xmlOf(*builder));
}

// Runs Python's XML parser over \p xml wrapped in a root element; answers one "key<TAB>type<TAB>values" line per
// attribute element, values joined by "|", sorted.
std::vector<std::string> parsedByPython(const std::string& xml) {
  const std::string output = vrdtest::runPython(
      "import sys\n"
      "import xml.etree.ElementTree as ET\n"
      "root = ET.fromstring(b'<root>' + sys.stdin.buffer.read() + b'</root>')\n"
      "assert [c.tag for c in root] == ['attributable']\n"
      "for a in root.iter('attribute'):\n"
      "    v = [a.get('value')] if a.get('value') is not None else [i.text or '' for i in a.findall('item')]\n"
      "    line = a.get('key') + '\\t' + a.get('type') + '\\t' + '|'.join(v) + '\\n'\n"
      "    sys.stdout.buffer.write(line.encode('utf-8'))\n",
      xml);
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A map with one key of each of the eight types; texts with the XML
// specials and a non-ASCII letter, numbers that a foreign locale would group.
MapPtr mapWithEveryType() {
  BuilderPtr builder = newBuilder();
  const bool bools[] = {true, false};
  const int32_t ints[] = {1, -2, 1234567};
  const double doubles[] = {0.5, 1234.25};
  const wchar_t* texts[] = {L"x & y", L"<z>", L"\u00e9\"'"};
  EXPECT_EQ(vrd::STATUS_OK, builder->setString(L"s", L"a&b <c> 'd' \"e\" \u00e9"));
  EXPECT_EQ(vrd::STATUS_OK, builder->setFloat(L"f", 2.5));
  EXPECT_EQ(vrd::STATUS_OK, builder->setBool(L"b", true));
  EXPECT_EQ(vrd::STATUS_OK, builder->setInt(L"i", -7));
  EXPECT_EQ(vrd::STATUS_OK, builder->setStringArray(L"sa", texts, 3));
  EXPECT_EQ(vrd::STATUS_OK, builder->setFloatArray(L"fa", doubles, 2));
  EXPECT_EQ(vrd::STATUS_OK, builder->setBoolArray(L"ba", bools, 2));
  EXPECT_EQ(vrd::STATUS_OK, builder->setIntArray(L"ia", ints, 3));
  return MapPtr(builder->createAttributeMap());
}

// Test that the XML of a map with one key of each type, written under a grouping global locale, is well-formed and
// gives back every value and type name to Python's XML parser.
TEST(AttributeMapImpl, ToXMLParsesBack) {
  VRD_REQUIRE_PYTHON();
  MapPtr map = mapWithEveryType();
  std::string xml;
  {
    vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
    xml = xmlOf(*map);
  }
  const std::vector<std::string> expected = {
      "b\tbool\ttrue",
      "ba\tbool_array\ttrue|false",
      "f\tfloat\t2.5",
      "fa\tfloat_array\t0.5|1234.25",
      "i\tint\t-7",
      "ia\tint_array\t1|-2|1234567",
      "s\tstr\ta&b <c> 'd' \"e\" \xc3\xa9",
      "sa\tstr_array\tx & y|<z>|\xc3\xa9\"'",
  };
  EXPECT_EQ(expected, parsedByPython(xml)) << xml;
}

// Test that the German global locale (also the C library's) changes nothing in a map's XML.
TEST(AttributeMapImpl, ToXMLUnderTheGermanLocale) {
  MapPtr map = mapWithEveryType();
  const std::string classic = xmlOf(*map);
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  EXPECT_EQ(classic, xmlOf(*map));
  EXPECT_NE(std::string::npos, classic.find("<item>1234567</item>"));
}

// A map of the core's class that counts its destructions.
class CountedMap : public vrd::AttributeMapImpl {
public:
  explicit CountedMap(int& destructions)
      : AttributeMapImpl(std::make_unique<vrd::AttributablePayload>()), mDestructions(destructions) {}

protected:
  ~CountedMap() override { ++mDestructions; }

private:
  int& mDestructions;
};

// Test that ObjectPtr holding a map destroys it exactly once, when the last holder goes.
TEST(AttributeMapImpl, ObjectPtrDestroysTheMapOnce) {
  int destructions = 0;
  {
    MapPtr first(new CountedMap(destructions));
    {
      MapPtr second = first;
      size_t count = 1;
      EXPECT_EQ(nullptr, second->getKeys(&count));
      EXPECT_EQ(0u, count);
    }
    EXPECT_EQ(0, destructions);
    auto holder = std::make_unique<MapPtr>(first);
    first = MapPtr();
    EXPECT_EQ(0, destructions);
    holder.reset();
    EXPECT_EQ(1, destructions);
  }
  EXPECT_EQ(1, destructions);
}

} // namespace
