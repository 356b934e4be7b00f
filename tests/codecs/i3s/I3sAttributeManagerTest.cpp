//===- tests/codecs/i3s/I3sAttributeManagerTest.cpp - Fields, storages, attributes
//
// The layer's fields as contents register them, the value counts of the
// node pieces, the node storages against a plain scan, and the exact JSON
// and buffers of the feature and node attributes, the field infos and the
// entry writers.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/AttributeManager.h"
#include "codecs/i3s/AttributeSerializers.h"
#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/JsonWriter.h"

#include "RecordingI3sWriter.h"

#include "vrdx/Reports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>

namespace {

using PT = vrd::Attributable::PrimitiveType;
using ReportsPtr = std::shared_ptr<vrdx::Reports>;

vrdx::ReportText text(const std::wstring& value) {
  return std::make_shared<const std::wstring>(value);
}

// bool p, float area, string kind, as the fixture rules report them.
ReportsPtr lotReports(bool p, double area, const std::wstring& kind) {
  auto r = std::make_shared<vrdx::Reports>();
  r->mBools.emplace_back(text(L"p"), p);
  r->mFloats.emplace_back(text(L"area"), area);
  r->mStrings.emplace_back(text(L"kind"), text(kind));
  return r;
}

const i3s::ReportTypes LOT_TYPES = {{L"p", PT::PT_BOOL}, {L"area", PT::PT_FLOAT}, {L"kind", PT::PT_STRING}};

std::string json(const std::function<void(i3s::JsonWriter&)>& fill, bool inArray) {
  i3s::JsonWriter writer;
  if (inArray)
    writer.startArray();
  else
    writer.startObject();
  fill(writer);
  if (inArray)
    writer.endArray();
  else
    writer.endObject();
  return writer.takeText();
}

std::vector<uint64_t> idsOf(const i3s::AttributeManager::AttributeStorage& storage) {
  std::vector<uint64_t> ids;
  for (size_t i = 0; i < storage.size(); ++i)
    ids.push_back(storage.getFeatureId(i));
  return ids;
}

// Test the field table: the first field registered is f_1 whatever its name, every list runs in name
// order, a name seen again with its type changes nothing, and with another type the call fails after
// keeping the fields it added before.
TEST(I3sAttributeManager, RegisterFields) {
  i3s::AttributeManager manager;
  manager.registerFields({{L"b", PT::PT_FLOAT}});
  manager.registerFields({{L"a", PT::PT_STRING}, {L"b", PT::PT_FLOAT}});
  EXPECT_EQ(1u, manager.fields.at(L"b").index);
  EXPECT_EQ(2u, manager.fields.at(L"a").index);
  EXPECT_EQ(2u, manager.fields.at(L"b").type);
  EXPECT_EQ(1u, manager.fields.at(L"a").type);
  EXPECT_EQ(R"([{"fieldName":"OID","label":"OBJECTID","visible":false},)"
            R"({"fieldName":"a","label":"a","visible":true},{"fieldName":"b","label":"b","visible":true}])",
            json([&](i3s::JsonWriter& j) { manager.writeFieldInfos(j); }, true));

  manager.registerFields({{L"height", PT::PT_FLOAT}});
  try {
    manager.registerFields({{L"c", PT::PT_BOOL}, {L"height", PT::PT_BOOL}, {L"z", PT::PT_STRING}});
    ADD_FAILURE() << "no error for a changed type";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Cannot have two attributes of same name and different type.", e.what());
  }
  EXPECT_EQ(4u, manager.getFieldCount());
  EXPECT_EQ(4u, manager.fields.at(L"c").index);
  EXPECT_EQ(2u, manager.fields.at(L"height").type);
  EXPECT_EQ(0u, manager.fields.count(L"z"));
}

// Test the value counts of buildStorage: a feature in two pieces counted once for its values and
// twice in the totals, every field's total grown by each piece's feature count (also for features
// lacking the field and for null reports), and the storage in input order.
TEST(I3sAttributeManager, BuildStorageCounts) {
  i3s::AttributeManager manager;
  manager.registerFields(LOT_TYPES);
  manager.registerFields({{L"h", PT::PT_FLOAT}});
  const ReportsPtr first = lotReports(true, 35.0, L"lot");
  auto second = std::make_shared<vrdx::Reports>();
  second->mBools.emplace_back(text(L"p"), false);
  second->mBools.emplace_back(text(L"unregistered"), true);
  const auto a = manager.buildStorage({first, second}, {1, 2});
  const auto b = manager.buildStorage({first, nullptr}, {1, 3});
  EXPECT_EQ((std::vector<uint64_t>{1, 2}), idsOf(*a));
  EXPECT_EQ((std::vector<uint64_t>{1, 3}), idsOf(*b));
  EXPECT_EQ(first, a->getReports(0));
  EXPECT_EQ(nullptr, b->getReports(1));

  const i3s::FieldStatistics& p = manager.fields.at(L"p").statistics;
  EXPECT_EQ(1u, p.trueCount);
  EXPECT_EQ(1u, p.falseCount);
  EXPECT_EQ((std::map<double, uint64_t>{{35.0, 1}}), manager.fields.at(L"area").statistics.numericCounts);
  EXPECT_EQ((std::map<std::wstring, uint64_t>{{L"lot", 1}}), manager.fields.at(L"kind").statistics.stringCounts);
  for (const auto& [name, field] : manager.fields)
    EXPECT_EQ(4u, field.statistics.totalCount) << std::string(name.begin(), name.end());
  EXPECT_TRUE(manager.fields.at(L"h").statistics.numericCounts.empty());
  EXPECT_THROW(manager.buildStorage({first}, {1, 2}), std::invalid_argument);
}

// The storage operations as the plain scans over the entry vector do them.
struct PlainStorage {
  std::vector<std::pair<uint64_t, ReportsPtr>> entries;
  void merge(const PlainStorage& other) {
    for (const auto& entry : other.entries) {
      bool present = false;
      for (const auto& mine : entries)
        present = present || mine.first == entry.first;
      if (!present)
        entries.push_back(entry);
    }
  }
  void remove(uint64_t id) {
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->first == id) {
        entries.erase(it);
        return;
      }
  }
};

// Test merge, remove and clone on hand-picked entries, then the id index against the plain scans on
// random small storages with repeated ids, fixed seed.
TEST(I3sAttributeManager, StorageOperations) {
  const ReportsPtr r1 = lotReports(true, 1, L"a");
  const ReportsPtr r2 = lotReports(false, 2, L"b");
  i3s::AttributeStorageImpl storage({{5, r1}, {3, nullptr}});
  storage.merge(i3s::AttributeStorageImpl({{3, r2}, {7, r2}, {7, r1}, {1, nullptr}}));
  EXPECT_EQ((std::vector<uint64_t>{5, 3, 7, 1}), idsOf(storage));
  EXPECT_EQ(nullptr, storage.getReports(1));
  EXPECT_EQ(r2, storage.getReports(2));
  storage.remove(3);
  storage.remove(42);
  EXPECT_EQ((std::vector<uint64_t>{5, 7, 1}), idsOf(storage));
  const auto copy = storage.clone();
  storage.remove(5);
  EXPECT_EQ((std::vector<uint64_t>{5, 7, 1}), idsOf(*copy));
  EXPECT_EQ(r1, copy->getReports(0));

  std::mt19937 random(1108);
  std::uniform_int_distribution<uint64_t> id(0, 9);
  std::uniform_int_distribution<int> size(0, 6);
  for (int round = 0; round < 300; ++round) {
    std::vector<i3s::AttributeStorageImpl::Entry> initial;
    PlainStorage plain;
    for (int i = size(random); i > 0; --i) {
      const auto reports = std::make_shared<vrdx::Reports>();
      initial.push_back({id(random), reports});
      plain.entries.emplace_back(initial.back().featureId, reports);
    }
    i3s::AttributeStorageImpl indexed(initial);
    for (int step = 0; step < 6; ++step) {
      if (random() % 2 == 0) {
        std::vector<i3s::AttributeStorageImpl::Entry> others;
        PlainStorage plainOthers;
        for (int i = size(random); i > 0; --i) {
          others.push_back({id(random), std::make_shared<vrdx::Reports>()});
          plainOthers.entries.emplace_back(others.back().featureId, others.back().reports);
        }
        indexed.merge(i3s::AttributeStorageImpl(others));
        plain.merge(plainOthers);
      } else {
        const uint64_t gone = id(random);
        indexed.remove(gone);
        plain.remove(gone);
      }
      ASSERT_EQ(plain.entries.size(), indexed.size()) << "round " << round;
      for (size_t i = 0; i < plain.entries.size(); ++i) {
        ASSERT_EQ(plain.entries[i].first, indexed.getFeatureId(i)) << "round " << round;
        ASSERT_EQ(plain.entries[i].second, indexed.getReports(i)) << "round " << round;
      }
    }
  }
}

// Test the "attributes" member of a feature: bools, floats, strings in that order with UTF-8 names and
// texts; an empty array without an entry or with null reports; nothing without fields.
TEST(I3sAttributeManager, FeatureAttributes) {
  i3s::AttributeManager manager;
  auto write = [&](const i3s::AttributeManager::AttributeStorage& storage, uint64_t featureId) {
    return json([&](i3s::JsonWriter& j) { manager.writeFeatureAttributes(storage, featureId, j); }, false);
  };
  const i3s::AttributeStorageImpl storage({{4, lotReports(true, 35, L"lot")}, {9, nullptr}, {4, nullptr}});
  EXPECT_EQ("{}", write(storage, 4));
  manager.registerFields(LOT_TYPES);
  EXPECT_EQ(R"({"attributes":[{"name":"p","value":true},{"name":"area","value":35.0},{"name":"kind","value":"lot"}]})",
            write(storage, 4));
  EXPECT_EQ(R"({"attributes":[]})", write(storage, 9));
  EXPECT_EQ(R"({"attributes":[]})", write(storage, 5));
  auto unicode = std::make_shared<vrdx::Reports>();
  unicode->mStrings.emplace_back(text(L"Stra\u00dfe"), text(L"\u00e9t\u00e9 \U0001F3E0"));
  EXPECT_EQ("{\"attributes\":[{\"name\":\"Stra\xc3\x9f"
            "e\",\"value\":\"\xc3\xa9t\xc3\xa9 \xf0\x9f\x8f\xa0\"}]}",
            write(i3s::AttributeStorageImpl({{1, unicode}}), 1));
}

// Test the node attribute buffers: the object-id buffer (count and ids truncated to 32 bits, little
// endian) at f_0, then one buffer per field in name order at its index from the first serializer that
// accepts its type, each stored compressible and listed by its href; a type no serializer takes is
// skipped; nothing at all without fields.
TEST(I3sAttributeManager, NodeAttributes) {
  i3s::AttributeManager manager;
  const ReportsPtr r = lotReports(true, 35, L"lot");
  const i3s::AttributeStorageImpl storage({{7, r}, {0x100000002ull, nullptr}, {3, r}});
  {
    vrdtest::RecordingI3sWriter writer;
    EXPECT_EQ("[]",
              json([&](i3s::JsonWriter& j) { manager.writeNodeAttributes(storage, j, writer, L"nodes/4/"); }, true));
    EXPECT_TRUE(writer.files.empty());
  }
  manager.registerFields({{L"kind", PT::PT_STRING}});
  manager.registerFields({{L"area", PT::PT_FLOAT}, {L"p", PT::PT_BOOL}, {L"odd", PT(7)}});
  vrdtest::RecordingI3sWriter writer;
  EXPECT_EQ(R"([{"href":"./attributes/f_0/0"},{"href":"./attributes/f_2/0"},{"href":"./attributes/f_1/0"},)"
            R"({"href":"./attributes/f_4/0"}])",
            json([&](i3s::JsonWriter& j) { manager.writeNodeAttributes(storage, j, writer, L"nodes/4/"); }, true));
  ASSERT_EQ(4u, writer.files.size());
  const std::vector<std::wstring> paths = {L"nodes/4/attributes/f_0/0.bin", L"nodes/4/attributes/f_2/0.bin",
                                           L"nodes/4/attributes/f_1/0.bin", L"nodes/4/attributes/f_4/0.bin"};
  const i3s::FeatureReports reports = {r, nullptr, r};
  const std::vector<std::vector<uint8_t>> expected = {
      {3, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
      manager.findSerializer(2)->serialize(L"area", reports),
      manager.findSerializer(1)->serialize(L"kind", reports),
      manager.findSerializer(3)->serialize(L"p", reports),
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(paths[i], writer.files[i].path);
    EXPECT_TRUE(writer.files[i].binary);
    EXPECT_TRUE(writer.files[i].compress);
    EXPECT_TRUE(writer.files[i].records.empty());
    EXPECT_EQ(std::string(expected[i].begin(), expected[i].end()), writer.files[i].bytes) << i;
  }
}

// Test the popup title against the float and bool fields only, and the layer without reports: no
// field lists, no attribute buffers.
TEST(I3sAttributeManager, PopupTitleAndNoFields) {
  const std::vector<std::pair<i3s::ReportTypes, std::string>> cases = {
      {{}, "name"},
      {{{L"name", PT::PT_FLOAT}}, "name_1"},
      {{{L"name", PT::PT_STRING}}, "name"},
      {{{L"name", PT::PT_FLOAT}, {L"name_1", PT::PT_BOOL}}, "name_2"},
      {{{L"name", PT::PT_BOOL}, {L"name_1", PT::PT_STRING}}, "name_1"},
  };
  for (const auto& [types, title] : cases) {
    i3s::AttributeManager manager;
    manager.registerFields(types);
    EXPECT_EQ(title, manager.makePopupTitle());
  }

  i3s::AttributeManager empty;
  vrdtest::RecordingI3sWriter writer;
  EXPECT_EQ("[]", json([&](i3s::JsonWriter& j) { empty.writeFields(j); }, true));
  EXPECT_EQ("[]", json([&](i3s::JsonWriter& j) { empty.writeAttributeStorageInfo(j); }, true));
  EXPECT_EQ("[]", json([&](i3s::JsonWriter& j) { empty.writeStatisticsInfo(j, writer, L""); }, true));
  EXPECT_EQ("{}", json(
                      [&](i3s::JsonWriter& j) {
                        empty.writeFeatureAttributes(i3s::AttributeStorageImpl({{1, lotReports(true, 1, L"x")}}), 1, j);
                      },
                      false));
  EXPECT_TRUE(writer.files.empty());
}

// Test the two entry writers: "name", "key" and the serializer's storage members (OID first with
// index 0), and "key", "name", "href" with the statistics document stored without records.
TEST(I3sAttributeManager, EntryWriters) {
  i3s::AttributeManager manager;
  manager.registerFields({{L"h\u00f6he", PT::PT_FLOAT}, {L"kind", PT::PT_STRING}});
  const std::string oidMembers =
      json([&](i3s::JsonWriter& j) { manager.getObjectIdSerializer().writeStorageInfo(j); }, false);
  const std::string doubleMembers =
      json([&](i3s::JsonWriter& j) { manager.findSerializer(2)->writeStorageInfo(j); }, false);
  const std::string stringMembers =
      json([&](i3s::JsonWriter& j) { manager.findSerializer(1)->writeStorageInfo(j); }, false);
  EXPECT_EQ(std::string(R"([{"name":"OID","key":"f_0",)") + oidMembers.substr(1) +
                ",{\"name\":\"h\xc3\xb6he\",\"key\":\"f_1\"," + doubleMembers.substr(1) +
                R"(,{"name":"kind","key":"f_2",)" + stringMembers.substr(1) + "]",
            json([&](i3s::JsonWriter& j) { manager.writeAttributeStorageInfo(j); }, true));

  i3s::FieldInfo field = manager.fields.at(L"kind");
  field.statistics.stringCounts = {{L"lot", 2}};
  field.statistics.totalCount = 2;
  vrdtest::RecordingI3sWriter writer;
  EXPECT_EQ(R"([{"key":"f_2","name":"kind","href":"./statistics/f_2/0"}])",
            json(
                [&](i3s::JsonWriter& j) {
                  manager.writeStatisticsEntry(j, *manager.findSerializer(1), L"kind", field, writer, L"layer/");
                },
                true));
  ASSERT_EQ(1u, writer.files.size());
  EXPECT_EQ(L"layer/statistics/f_2/0.json", writer.files[0].path);
  EXPECT_FALSE(writer.files[0].binary);
  EXPECT_TRUE(writer.files[0].records.empty());
  i3s::JsonWriter document;
  manager.findSerializer(1)->writeStatistics(document, field.statistics);
  EXPECT_EQ(document.getText(), writer.files[0].bytes);
}

} // namespace
