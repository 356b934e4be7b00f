//===- tests/codecs/i3s/I3sAttributeFieldsTest.cpp - Buffers, sections, statistics
//
// The attribute buffers decoded by Python's struct module, the layer
// document's field sections and the statistics documents parsed by Python's
// json module with their key order, the statistics recomputed in Python in
// the same order of operations, and the same bytes under other locales.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/AttributeManager.h"
#include "codecs/i3s/AttributeSerializers.h"
#include "codecs/i3s/FieldStatistics.h"
#include "codecs/i3s/JsonWriter.h"

#include "SameUnderLocales.h"
#include "support/PythonOracle.h"

#include "vrdx/Reports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using i3s::FeatureReports;

// Feeds small hand-built reports and statistics to the serializers and compares the resulting
// bytes and JSON with literals or with answers computed in Python. Reports are built from a
// Record, and buffers travel as hex through decodeInPython, so each layout is read by code
// independent of the serializers. JSON mostly passes through pythonJson first, which leaves
// content and key order to compare but not spacing. Statistics are either filled in directly or
// counted into a field table, then rendered by statisticsOf. The tests share no state, and those
// that run Python start with VRD_REQUIRE_PYTHON.
vrdx::ReportText text(const std::wstring& value) {
  return std::make_shared<const std::wstring>(value);
}

// Uses vectors of pairs and not maps, so that one name can occur twice in a chosen order. The
// buffer test needs this to show that the first entry of a name decides.
struct Record {
  std::vector<std::pair<std::wstring, bool>> bools;
  std::vector<std::pair<std::wstring, double>> floats;
  std::vector<std::pair<std::wstring, std::wstring>> strings;
};

// Copies the entries in their given order, each name and string value in a shared text of its own.
// A feature without any reports is not made here; the tests pass nullptr for it.
std::shared_ptr<vrdx::Reports> reports(const Record& r) {
  auto result = std::make_shared<vrdx::Reports>();
  for (const auto& [k, v] : r.bools)
    result->mBools.emplace_back(text(k), v);
  for (const auto& [k, v] : r.floats)
    result->mFloats.emplace_back(text(k), v);
  for (const auto& [k, v] : r.strings)
    result->mStrings.emplace_back(text(k), text(v));
  return result;
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // High nibble first, which is the order bytes.fromhex reads: 0x1F becomes "1f". Bytes are
  // unsigned, so the shift gives 0 to 15 and both indices stay inside the digit table.
  for (const uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Decodes buffers with Python's struct: one line "<kind> <hex>" each; answers one line per buffer.
std::vector<std::string> decodeInPython(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& buffers) {
  // The '<' formats read little endian without implicit padding, so the four padding bytes of a
  // double buffer are read explicitly and its values start at offset 8. Doubles are printed as
  // 64-bit patterns, because -0.0 equals 0.0 and NaN equals nothing when compared as numbers. The
  // asserts tie each buffer's length to its count, so surplus or missing bytes fail too. For
  // strings, the byte counts must add up to the stated total and each text must end in a zero
  // byte.
  const std::string script = R"PY(
import struct, sys
out = []
for line in sys.stdin.read().split('\n'):
    if not line: continue
    kind, hx = line.split(' ') if ' ' in line else (line, '')
    b = bytes.fromhex(hx)
    n, = struct.unpack_from('<I', b, 0)
    if kind == 'bool':
        assert len(b) == 4 + 4 * n
        out.append('bool ' + ' '.join(str(v) for v in struct.unpack_from('<%di' % n, b, 4)))
    elif kind == 'oid':
        assert len(b) == 4 + 4 * n
        out.append('oid ' + ' '.join(str(v) for v in struct.unpack_from('<%dI' % n, b, 4)))
    elif kind == 'double':
        assert len(b) == 8 + 8 * n
        pad, = struct.unpack_from('<I', b, 4)
        bits = struct.unpack_from('<%dQ' % n, b, 8)
        out.append('double pad=%d ' % pad + ' '.join('%016x' % v for v in bits))
    elif kind == 'string':
        total, = struct.unpack_from('<I', b, 4)
        counts = struct.unpack_from('<%dI' % n, b, 8)
        assert len(b) == 8 + 4 * n + total and sum(counts) == total
        at = 8 + 4 * n; texts = []
        for c in counts:
            s = b[at:at + c]; at += c
            assert s[-1] == 0
            texts.append(s[:-1].decode('utf-8'))
        out.append('string B=%d counts=%s texts=%r' % (total, ','.join(map(str, counts)), texts))
print('\n'.join(out))
)PY";
  std::string input;
  // Neither the kind nor the hex text contains a space or line break, so the script can split each
  // line into exactly two parts.
  for (const auto& [kind, bytes] : buffers)
    input += kind + " " + hexOf(bytes) + "\n";
  std::vector<std::string> lines;
  const std::string out = vrdtest::runPython(script, input);
  size_t begin = 0;
  // A final line break adds no empty entry, and a last line without one is still kept: with end at
  // npos, the length passed to substr is clipped to the rest of the text. Trailing spaces stay,
  // which the expected "bool " of an empty buffer relies on.
  while (begin < out.size()) {
    const size_t end = out.find('\n', begin);
    lines.push_back(out.substr(begin, end - begin));
    if (end == std::string::npos)
      break;
    begin = end + 1;
  }
  return lines;
}

// Gives the same form as the script's '%016x', so expected and decoded doubles compare as text:
// -0.0 becomes "8000000000000000".
std::string bitsOf(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  // Sixteen hex digits and the terminating zero.
  char out[17];
  std::snprintf(out, sizeof(out), "%016llx", static_cast<unsigned long long>(bits));
  return out;
}

// Test the buffers of every serializer, one table decoded in Python.
TEST(I3sAttributeBuffers, DecodedByStruct) {
  VRD_REQUIRE_PYTHON();
  const i3s::BoolToDomainSerializer bools;
  const i3s::DoubleSerializer doubles;
  const i3s::StringSerializer strings;
  const FeatureReports none;
  // Null reports and reports that hold only another name must both still produce an entry, because
  // the values in a buffer are matched to features by position. The fill-ins expected below are 0
  // for booleans, NaN for doubles and the empty string.
  const FeatureReports lacking = {nullptr, reports({{{L"other", true}}, {{L"other", 1.0}}, {{L"other", L"x"}}}),
                                  nullptr};
  // The repeated "f" entries check that the first one wins, and the upper-case "F" that names are
  // case sensitive. 4.9e-324 is the smallest positive double and would show up as zero if it were
  // rounded or flushed on the way.
  const FeatureReports values = {
      reports({{{L"f", true}, {L"f", false}}, {{L"f", -0.0}}, {{L"f", L"Z\u00FCrich"}}}),
      reports({{{L"f", false}}, {{L"f", 4.9e-324}}, {{L"f", L"\U0001F600"}}}),
      reports({{{L"F", true}}, {{L"f", 1e308}, {L"f", 2.0}}, {{L"f", L""}}}),
  };
  // The expected lines below match these buffers by position, so both lists must be changed
  // together. The object id 0x100000005 does not fit in 32 bits; only its low half is stored,
  // which gives 5.
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> buffers = {
      {"bool", bools.serialize(L"f", none)},
      {"double", doubles.serialize(L"f", none)},
      {"string", strings.serialize(L"f", none)},
      {"oid", i3s::UInt32Serializer::serializeObjectIds({})},
      {"bool", bools.serialize(L"f", lacking)},
      {"double", doubles.serialize(L"f", lacking)},
      {"string", strings.serialize(L"f", lacking)},
      {"bool", bools.serialize(L"f", values)},
      {"double", doubles.serialize(L"f", values)},
      {"string", strings.serialize(L"f", values)},
      {"oid", i3s::UInt32Serializer::serializeObjectIds({0x100000005ull, 7})},
  };
  // Without features only the header is left: the count alone for booleans and object ids, the
  // count and padding for doubles, the count and total byte count for strings.
  EXPECT_EQ(4u, buffers[0].second.size());
  EXPECT_EQ(8u, buffers[1].second.size());
  EXPECT_EQ(8u, buffers[2].second.size());
  EXPECT_EQ(4u, buffers[3].second.size());
  // The exact quiet NaN pattern with the sign bit clear; a NaN with another sign or payload would
  // not match.
  const std::string nan = "7ff8000000000000";
  // The string total counts UTF-8 bytes including terminators: "Zürich" takes 7 + 1, the emoji 4 +
  // 1 and the empty text 1, together 14.
  const std::vector<std::string> expected = {
      "bool ",
      "double pad=0 ",
      "string B=0 counts= texts=[]",
      "oid ",
      "bool 0 0 0",
      "double pad=0 " + nan + " " + nan + " " + nan,
      "string B=3 counts=1,1,1 texts=['', '', '']",
      // The first entry decides; "F" does not fill "f".
      "bool 1 -1 0",
      "double pad=0 " + bitsOf(-0.0) + " " + bitsOf(4.9e-324) + " " + bitsOf(1e308),
      "string B=14 counts=8,5,1 texts=['Zürich', '😀', '']",
      "oid 5 7",
  };
  EXPECT_EQ(expected, decodeInPython(buffers));
  // The general entry point must refuse to run for object ids, and the message is compared word
  // for word.
  try {
    (void)i3s::UInt32Serializer().serialize(L"f", values);
    ADD_FAILURE() << "serialize passed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("UInt32Serializer is not intended for regular serialization use but only for OID serialization.",
                 e.what());
  }
}

// Parses JSON in Python and answers it back with key order kept, as compact JSON; refuses NaN and
// infinities (strict JSON).
std::string pythonJson(const std::string& document) {
  // The compact separators let the tests state expected JSON as plain literals, and
  // ensure_ascii=False keeps non-ASCII text as it is instead of escaping it.
  const std::string script = R"PY(
import json, sys
from collections import OrderedDict
def refuse(c): raise ValueError('not strict JSON: ' + c)
d = json.loads(sys.stdin.read(), object_pairs_hook=OrderedDict, parse_constant=refuse)
print(json.dumps(d, separators=(',', ':'), ensure_ascii=False))
)PY";
  std::string out = vrdtest::runPython(script, document);
  // Python's print ends its output with a line break, which the literals do not have.
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

// writeStorageInfo writes only members, so the surrounding object has to be opened and closed
// here.
std::string storageInfoOf(const i3s::AttributeSerializer& serializer) {
  i3s::JsonWriter json;
  json.startObject();
  serializer.writeStorageInfo(json);
  json.endObject();
  return json.takeText();
}

// Test the storage description of every serializer, key order included.
TEST(I3sAttributeSections, StorageDescriptions) {
  VRD_REQUIRE_PYTHON();
  // Shared by the three fixed-size types. The string description has its own header with a second
  // entry, because a reader also needs the total byte count.
  const std::string header = R"("header":[{"property":"count","valueType":"UInt32"}])";
  const std::string descriptor = R"({"valueType":"%s","valuesPerElement":1})";
  EXPECT_EQ(pythonJson(storageInfoOf(i3s::BoolToDomainSerializer())),
            "{" + header +
                R"(,"ordering":["attributeValues"],"attributeValues":{"valueType":"Int32","valuesPerElement":1}})");
  EXPECT_EQ(pythonJson(storageInfoOf(i3s::DoubleSerializer())),
            "{" + header +
                R"(,"ordering":["attributeValues"],"attributeValues":{"valueType":"Float64","valuesPerElement":1}})");
  // The entry in "ordering" and the member name differ in case, and both spellings are pinned.
  EXPECT_EQ(pythonJson(storageInfoOf(i3s::UInt32Serializer())),
            "{" + header + R"(,"ordering":["ObjectIds"],"objectIds":{"valueType":"UInt32","valuesPerElement":1}})");
  EXPECT_EQ(
      pythonJson(storageInfoOf(i3s::StringSerializer())),
      R"({"header":[{"property":"count","valueType":"UInt32"},{"property":"attributeValuesByteCount","valueType":"UInt32"}],)"
      R"("ordering":["attributeByteCounts","attributeValues"],)"
      R"("attributeByteCounts":{"valueType":"UInt32","valuesPerElement":1},)"
      R"("attributeValues":{"valueType":"String","encoding":"UTF-8","valuesPerElement":1}})");
  (void)descriptor;
}

// A writer that keeps the documents.
class KeepingWriter : public i3s::Writer {
public:
  void begin() override {}
  void finish() override {}
  using i3s::Writer::writeText;
  // Keeps the documents in the order they are written, which FieldArrays checks, and reports
  // success to the caller.
  bool writeText(const std::wstring& path, const std::string& text, const i3s::StatisticsRecords&) override {
    documents.emplace_back(path, text);
    return true;
  }
  using i3s::Writer::writeBinary;
  // Drops the bytes and reports the full size as written, since the section tests look only at
  // text documents.
  uint64_t writeBinary(const std::wstring&, const uint8_t*, uint64_t size, bool,
                       const i3s::StatisticsRecords&) override {
    return size;
  }
  bool getWriteLog() const override { return false; }
  std::vector<std::pair<std::wstring, std::string>> documents;
};

struct Sections {
  std::string fields, storage, statistics;
  std::vector<std::pair<std::wstring, std::string>> documents;
};

// The manager's methods write array elements without the brackets, so each section gets its own
// JsonWriter with an array around it.
Sections sectionsOf(const i3s::AttributeManager& manager) {
  Sections s;
  KeepingWriter writer;
  auto array = [](const std::function<void(i3s::JsonWriter&)>& fill) {
    i3s::JsonWriter json;
    json.startArray();
    fill(json);
    json.endArray();
    return json.takeText();
  };
  s.fields = array([&](i3s::JsonWriter& j) { manager.writeFields(j); });
  s.storage = array([&](i3s::JsonWriter& j) { manager.writeAttributeStorageInfo(j); });
  // This call has two results: the entries go to the JSON array, and one statistics document per
  // listed field goes to the writer. The prefix "layer/" appears in the stored paths but not in
  // the hrefs.
  s.statistics = array([&](i3s::JsonWriter& j) { manager.writeStatisticsInfo(j, writer, L"layer/"); });
  // Has to follow writeStatisticsInfo, since the writer is empty before that call.
  s.documents = writer.documents;
  return s;
}

// Test the three field arrays: OID first, name order, keys by registration index, the boolean domain;
// an int field appears nowhere; no field at all leaves the arrays empty.
TEST(I3sAttributeSections, FieldArrays) {
  VRD_REQUIRE_PYTHON();
  i3s::AttributeManager empty;
  // Without fields even the OID entry is left out.
  const Sections none = sectionsOf(empty);
  EXPECT_EQ("[]", none.fields);
  EXPECT_EQ("[]", none.storage);
  EXPECT_EQ("[]", none.statistics);
  EXPECT_TRUE(none.documents.empty());

  i3s::AttributeManager manager;
  // The first number is the index used in the "f_" key, the second the type code: 3 is boolean, 1
  // string, 4 int. "b" has the lower index but the later name, so the checks can tell name order
  // from index order.
  manager.fields[L"b"] = {1, 3, {}};
  manager.fields[L"a"] = {2, 1, {}};
  manager.fields[L"count"] = {3, 4, {}}; // an int field: no serializer
  const Sections s = sectionsOf(manager);
  EXPECT_EQ(pythonJson(s.fields),
            R"([{"name":"OID","type":"ostrellFieldTypeOID","alias":"OBJECTID"},)"
            R"({"name":"a","type":"ostrellFieldTypeString","alias":"a"},)"
            R"({"name":"b","type":"ostrellFieldTypeInteger","alias":"b","domain":{"type":"codedValue","name":"b",)"
            R"("fieldType":"ostrellFieldTypeInteger","codedValues":[{"name":"Disabled","code":-1},)"
            R"({"name":"Unknown","code":0},{"name":"Enabled","code":1}]}}])");
  // Only fragments are matched here, because the members that follow "header" are checked in full
  // by the StorageDescriptions test.
  const std::string storage = pythonJson(s.storage);
  EXPECT_EQ(0u, storage.find(R"([{"name":"OID","key":"f_0","header")")) << storage;
  EXPECT_NE(std::string::npos, storage.find(R"({"name":"a","key":"f_2","header")")) << storage;
  EXPECT_LT(storage.find(R"("name":"a")"), storage.find(R"("name":"b","key":"f_1")")) << storage;
  EXPECT_EQ(std::string::npos, storage.find(R"("name":"count")")) << storage;
  // The object id has no statistics, so the list starts with the first named field. The hrefs
  // carry neither the "layer/" prefix nor the ".json" ending of the stored paths.
  EXPECT_EQ(pythonJson(s.statistics), R"([{"key":"f_2","name":"a","href":"./statistics/f_2/0"},)"
                                      R"({"key":"f_1","name":"b","href":"./statistics/f_1/0"}])");
  // An ASSERT, because the next lines index into the documents.
  ASSERT_EQ(2u, s.documents.size());
  EXPECT_EQ(L"layer/statistics/f_2/0.json", s.documents[0].first);
  EXPECT_EQ(L"layer/statistics/f_1/0.json", s.documents[1].first);
}

// Unlike writeStorageInfo, writeStatistics writes a complete document with its outer object, so
// nothing is opened here.
std::string statisticsOf(const i3s::AttributeSerializer& serializer, const i3s::FieldStatistics& statistics) {
  i3s::JsonWriter json;
  serializer.writeStatistics(json, statistics);
  return json.takeText();
}

// Test the boolean statistics: all three codes ordered by count then code, the histogram by code.
TEST(I3sFieldStatistics, Booleans) {
  VRD_REQUIRE_PYTHON();
  struct Case {
    uint64_t t, f, total;
    const char* frequent;
    const char* counts;
  };
  // The code 0 stands for values that are neither true nor false, so its count is the total minus
  // the other two: 5 - 2 - 2 = 1 in the second case and 7 - 0 - 3 = 4 in the third. On equal
  // counts the larger code comes first, as 1 before -1 in the second case. The histogram always
  // runs -1, 0, 1.
  const Case cases[] = {
      {5, 0, 5, R"([{"value":1,"count":5},{"value":0,"count":0},{"value":-1,"count":0}])", "[0,0,5]"},
      {2, 2, 5, R"([{"value":1,"count":2},{"value":-1,"count":2},{"value":0,"count":1}])", "[2,1,2]"},
      {0, 3, 7, R"([{"value":0,"count":4},{"value":-1,"count":3},{"value":1,"count":0}])", "[3,4,0]"},
  };
  for (const Case& c : cases) {
    i3s::FieldStatistics statistics;
    statistics.trueCount = c.t;
    statistics.falseCount = c.f;
    statistics.totalCount = c.total;
    EXPECT_EQ(pythonJson(statisticsOf(i3s::BoolToDomainSerializer(), statistics)),
              std::string(R"({"stats":{"totalValuesCount":)") + std::to_string(c.total) + R"(,"mostFrequentValues":)" +
                  c.frequent + R"(,"histogram":{"minimum":-1,"maximum":1,"counts":)" + c.counts + "}}}");
  }
}

// Test the double statistics over 10^4 seeded values with repeats against Python in the same order of
// operations, the histogram's last bin, one distinct value, and a field without finite values.
TEST(I3sFieldStatistics, Doubles) {
  VRD_REQUIRE_PYTHON();
  i3s::FieldTable fields;
  fields[L"h"] = {1, 2, {}};
  // The values drawn are sent to Python as they are, so the result does not depend on how a
  // standard library maps the seed to a distribution.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> pick(0, 1499);
  std::vector<double> values;
  for (int i = 0; i < 10000; ++i) {
    // Up to 1500 distinct values from -259 to about 295.6. Ten thousand draws from them give many
    // repeats and well over 500 distinct values, which the check for a list of exactly 500 needs.
    const double v = (pick(random) - 700) * 0.37;
    values.push_back(v);
    i3s::countNumericValues({{text(L"h"), v}, {text(L"unknown"), 1.0}}, fields);
  }
  // NaN and infinity must be ignored. They are not in the values sent to Python, so counting them
  // would make the summary and the bins differ.
  i3s::countNumericValues({{text(L"h"), std::nan("")}, {text(L"h"), HUGE_VAL}}, fields);
  EXPECT_EQ(0u, fields.count(L"unknown"));
  const std::string ours = statisticsOf(i3s::DoubleSerializer(), fields[L"h"].statistics);
  // The input is split at its first two line breaks into document, exact summary and values, so
  // the document must be a single line. Python adds count times value over the distinct values in
  // ascending order; floating-point sums depend on that order, and the summary is compared for
  // equality. Numbers from the JSON text get a small tolerance instead. The ten flags are printed
  // separately, so a failure shows which check broke.
  const std::string script = R"PY(
import json, math, sys
from collections import OrderedDict
doc, exact, vals = sys.stdin.read().split('\n', 2)
counts = {}
for v in vals.split():
    v = float(v); counts[v] = counts.get(v, 0) + 1
keys = sorted(counts)
n = sum(counts.values()); mn = keys[0]; mx = keys[-1]
s = 0.0
for k in keys: s += float(counts[k]) * k
avg = s / n
sq = 0.0
for k in keys: d = k - avg; sq += float(counts[k]) * (d * d)
var = sq / n
bins = [0] * 256
for k in keys:
    b = 0 if abs(mx - mn) < 1e-25 else min(int(256 * (min(max(k, mn), mx) - mn) / (mx - mn)), 255)
    bins[b] += counts[k]
freq = sorted((counts[k], k) for k in keys)[::-1][:500]
d = json.loads(doc, object_pairs_hook=OrderedDict)['stats']
assert list(d.keys()) == ['min', 'max', 'sum', 'avg', 'variance', 'stddev', 'histogram', 'mostFrequentValues'], list(d.keys())
def same(a, b): return a == b or (abs(a - b) <= 1e-14 * max(1.0, abs(b)))
ex = [float(t) for t in exact.split()]
checks = [ex[0] == mn and same(d['min'], mn), ex[1] == mx and same(d['max'], mx), ex[2] == s and same(d['sum'], s),
          ex[3] == avg and same(d['avg'], avg), ex[4] == var and same(d['variance'], var),
          ex[5] == math.sqrt(var) and same(d['stddev'], math.sqrt(var)), d['histogram']['counts'] == bins,
          all(e['count'] == c and same(e['value'], v) for e, (c, v) in zip(d['mostFrequentValues'], freq)),
          len(d['mostFrequentValues']) == 500, bins[255] >= counts[mx] > 0]
print(' '.join('1' if c else '0' for c in checks))
)PY";
  // The summary bit for bit (shortest round-trip text), then the values.
  const i3s::FloatAnalyzer summary(fields[L"h"].statistics.numericCounts);
  std::string input = ours + "\n";
  // The script reads these six numbers by position, so their order must stay minimum, maximum,
  // sum, average, variance, standard deviation.
  vrdtest::appendOracleNumbers(input, {summary.minimum, summary.maximum, summary.sum, summary.average, summary.variance,
                                       summary.standardDeviation});
  input += "\n";
  vrdtest::appendOracleNumbers(input, values);
  EXPECT_EQ("1 1 1 1 1 1 1 1 1 1\n", vrdtest::runPython(script, input)) << ours.substr(0, 300);

  // One distinct value: everything in bin 0, variance 0.
  i3s::FieldStatistics single;
  // Minimum and maximum coincide here, so the bin formula would divide by zero; the four
  // occurrences must all land in bin 0.
  single.numericCounts[2.5] = 4;
  const i3s::FloatAnalyzer analyzer(single.numericCounts);
  EXPECT_EQ(0.0, analyzer.variance);
  EXPECT_EQ(4u, analyzer.histogram.getCounts()[0]);
  // The maximum falls in the last bin.
  const i3s::FloatAnalyzer::FixedHistogram histogram({{0.0, 1}, {10.0, 2}}, 0.0, 10.0);
  EXPECT_EQ(2u, histogram.getCounts()[255]);
  EXPECT_EQ(1u, histogram.getCounts()[0]);

  // No numeric value: a strict JSON document without min, max, avg, variance and stddev.
  i3s::FieldStatistics nothing;
  // The total is set although no numeric value was counted; it must not appear in the document.
  nothing.totalCount = 3;
  const std::string zeros = [] {
    std::string z;
    for (int i = 0; i < 256; ++i)
      z += i == 0 ? "0" : ",0";
    return z;
  }();
  EXPECT_EQ(pythonJson(statisticsOf(i3s::DoubleSerializer(), nothing)),
            R"({"stats":{"sum":0,"histogram":{"minimum":0,"maximum":0,"counts":[)" + zeros +
                R"(]},"mostFrequentValues":[]}})");
}

// Test the string statistics: 600 distinct values list 500, larger string first on equal counts; the
// total is the sum of the counts.
TEST(I3sFieldStatistics, Strings) {
  VRD_REQUIRE_PYTHON();
  i3s::FieldTable fields;
  fields[L"s"] = {1, 1, {}};
  // Value i is counted i % 3 + 1 times, so 200 values each occur once, twice and three times, 1200
  // in all. The list of 500 holds those with counts 3 and 2 and then the 100 largest strings with
  // count 1. Starting at 1000 gives all numbers four digits, so string order equals numeric order.
  // The name "x" is not in the field table.
  for (int i = 0; i < 600; ++i)
    for (int k = 0; k <= i % 3; ++k)
      i3s::countStringValues({{text(L"s"), text(L"v" + std::to_wstring(1000 + i))}, {text(L"x"), text(L"y")}}, fields);
  const std::string doc = pythonJson(statisticsOf(i3s::StringSerializer(), fields[L"s"].statistics));
  // Sorting (count, value) pairs and reversing them puts the larger string first on equal counts.
  const std::string script = R"PY(
import json, sys
d = json.loads(sys.stdin.read())['stats']
counts = {}
for i in range(600): counts['v%d' % (1000 + i)] = i % 3 + 1
expect = sorted(((c, v) for v, c in counts.items()))[::-1][:500]
print(d['totalValuesCount'] == sum(counts.values()), [(e['count'], e['value']) for e in d['mostFrequentValues']] == expect)
)PY";
  EXPECT_EQ("True True\n", vrdtest::runPython(script, doc));
}

// Test makeUniqueName on one set: "name", then "name_1", then "name_2"; results are taken with counter 1.
TEST(I3sFieldStatistics, UniqueNames) {
  // The map holds, for each taken name, the next suffix to try. After the first call "name" has 1,
  // so the second call returns "name_1" and raises it to 2, which leads the third call to
  // "name_2".
  i3s::TakenNames taken;
  EXPECT_EQ(L"name", i3s::makeUniqueName(taken));
  EXPECT_EQ(1u, taken.at(L"name"));
  EXPECT_EQ(L"name_1", i3s::makeUniqueName(taken));
  EXPECT_EQ(2u, taken.at(L"name"));
  EXPECT_EQ(L"name_2", i3s::makeUniqueName(taken));
  EXPECT_EQ(1u, taken.at(L"name_2"));
  // Here the counter of "name" still points at 1 although "name_1" is taken, so the search must
  // move on to the next free suffix.
  i3s::TakenNames fields = {{L"name", 1}, {L"name_1", 1}, {L"height", 1}};
  EXPECT_EQ(L"name_2", i3s::makeUniqueName(fields));
}

// Test that the buffers and documents are the same bytes under a grouping locale and de_DE.
TEST(I3sFieldStatistics, SameBytesUnderOtherLocales) {
  // The numbers have fractions or at least four digits, so a decimal comma or a thousands
  // separator would change the output.
  i3s::FieldStatistics statistics;
  for (int i = 0; i < 300; ++i)
    statistics.numericCounts[1234.5 * i + 0.25] = static_cast<uint64_t>(i % 7 + 1);
  statistics.stringCounts[L"Z\u00FCrich"] = 12345;
  statistics.trueCount = 1234567;
  statistics.totalCount = 2345678;
  // The text "1.234,5" looks like a formatted number but is plain data and must pass through
  // unchanged.
  const FeatureReports features = {reports({{{L"f", true}}, {{L"f", 1234567.5}}, {{L"f", L"1.234,5"}}})};
  // Each call creates the serializers and formats everything again, so no text produced under one
  // locale is reused under the next.
  auto render = [&] {
    return statisticsOf(i3s::DoubleSerializer(), statistics) + statisticsOf(i3s::StringSerializer(), statistics) +
           statisticsOf(i3s::BoolToDomainSerializer(), statistics) +
           hexOf(i3s::DoubleSerializer().serialize(L"f", features)) +
           hexOf(i3s::StringSerializer().serialize(L"f", features));
  };
  i3stest::expectSameUnderLocales(render);
}

} // namespace
