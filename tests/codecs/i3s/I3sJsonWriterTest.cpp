//===- tests/codecs/i3s/I3sJsonWriterTest.cpp - The scene-layer JSON text -===//
//
// Exact texts of structure, strings and numbers; the number text against
// Boost Spirit Karma's real generator (the precision-15 policy without
// trailing zeros) where that generator normalizes as our rule does, and
// against the rule evaluated in Python below 0.001; the same bytes under
// other global locales; the hand-over of a document to the output writer.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/JsonWriter.h"

#include "SameUnderLocales.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/OptionTexts.h"
#include "support/PythonOracle.h"

#include "vrdx/StatusException.h"

#include <boost/spirit/include/karma.hpp>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace karma = boost::spirit::karma;

// The oracle's policy: precision 15, no trailing zeros, scientific outside
// [0.001, 100000).
template <typename T> struct ScenePolicy : karma::real_policies<T> {
  static unsigned precision(T) { return 15; }
  static int floatfield(T n) {
    const T a = std::fabs(n);
    return n == 0 || (a >= 0.001 && a < 100000) ? karma::real_policies<T>::fmtflags::fixed
                                                : karma::real_policies<T>::fmtflags::scientific;
  }
  static bool trailing_zeros(T) { return false; }
};

std::string karmaText(double value) {
  std::string text;
  std::back_insert_iterator<std::string> out(text);
  karma::generate(out, karma::real_generator<double, ScenePolicy<double>>(), value);
  return text;
}

std::string ourText(double value) {
  char text[i3s::NUMBER_TEXT_CAPACITY];
  return std::string(text, i3s::formatNumberText(value, text));
}

std::string doubleText(double value) {
  i3s::JsonWriter json;
  json.writeDouble(value);
  return json.getText();
}

// Test the structure and the separators: nested containers, empty ones, keys.
TEST(I3sJsonWriter, StructureAndSeparators) {
  i3s::JsonWriter json;
  json.startObject();
  json.writeString("a");
  json.writeUint(1);
  json.writeString("b");
  json.startArray();
  json.writeBool(true);
  json.writeDouble(2.5);
  json.endArray();
  json.endObject();
  EXPECT_EQ(R"({"a":1,"b":[true,2.5]})", json.getText());

  i3s::JsonWriter nested;
  nested.startObject();
  nested.writeString("x");
  nested.startArray();
  nested.endArray();
  nested.writeString("y");
  nested.startObject();
  nested.endObject();
  nested.writeString("z");
  nested.writeNull();
  nested.endObject();
  EXPECT_EQ(R"({"x":[],"y":{},"z":null})", nested.getText());

  i3s::JsonWriter values;
  values.startArray();
  values.writeInt(-5);
  values.writeInt(std::numeric_limits<int32_t>::min());
  values.writeUint(static_cast<uint32_t>(-1));
  values.writeUint64(std::numeric_limits<uint64_t>::max());
  values.writeBool(false);
  values.writeDouble(std::nan(""));
  values.writeDouble(std::numeric_limits<double>::infinity());
  values.writeDouble(-std::numeric_limits<double>::infinity());
  values.endArray();
  EXPECT_EQ(R"([-5,-2147483648,4294967295,18446744073709551615,false,"nan","+inf","-inf"])", values.getText());
}

// Test the escapes: the short ones, \u00XX for the other control bytes, quote and backslash; "/" and
// UTF-8 bytes are copied.
TEST(I3sJsonWriter, StringEscapes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"a\tb\"c", R"("a\tb\"c")"},
      {std::string("\x01", 1), R"("\u0001")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x1F", R"("\u001F")"},
      {"\b\n\f\r", R"("\b\n\f\r")"},
      {"back\\slash", R"("back\\slash")"},
      {"a/b", R"("a/b")"},
      {"Z\xC3\xBCrich \xF0\x9F\x98\x80", "\"Z\xC3\xBCrich \xF0\x9F\x98\x80\""},
      {"\x7F", "\"\x7F\""},
  };
  for (const Case& c : cases) {
    i3s::JsonWriter json;
    json.writeString(c.in.data(), c.in.size());
    EXPECT_EQ(c.out, json.getText()) << c.out;
  }
}

// Test the number texts the format fixes, the extremes and the non-finite strings.
TEST(I3sJsonWriter, NumberTexts) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "0.0"},
      {1.0, "1.0"},
      {-2.5, "-2.5"},
      {0.05, "0.05"},
      {123456.0, "1.23456e05"},
      {0.0001, "1.0e-04"},
      {1e20, "1.0e20"},
      {99999.5, "99999.5"},
      {100000.0, "1.0e05"},
      {0.00099, "9.9e-04"},
      {0.9999999999999999, "1.0"},
      {0.001, "0.001"},
      {1.7976931348623157e308, "1.797693134862316e308"},
      {4.9e-324, "4.940656458412466e-324"},
      {-1e-300, "-1.0e-300"},
      {123.456, "123.456000000000003"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, doubleText(c.value)) << c.text;
  EXPECT_EQ("\"nan\"", doubleText(-std::nan("")));
}

// The values of the property test: random finite bit patterns and the boundaries.
std::vector<double> propertyValues(size_t randomCount) {
  std::vector<double> values;
  std::mt19937_64 random(20261228);
  while (values.size() < randomCount) {
    const uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof(v));
    if (std::isfinite(v))
      values.push_back(v);
  }
  for (const double b : {0.001, 100000.0, 1.0, 10.0}) {
    values.push_back(b);
    values.push_back(std::nextafter(b, 0.0));
    values.push_back(std::nextafter(b, 1e300));
  }
  for (int e = -323; e <= 308; ++e) {
    const std::string text = "1e" + std::to_string(e);
    double p = 0;
    std::from_chars(text.data(), text.data() + text.size(), p);
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0));
    values.push_back(std::nextafter(p, std::numeric_limits<double>::infinity()));
  }
  for (const double s : {4.9e-324, 1e-310, 2.2250738585072009e-308, 2.2250738585072014e-308})
    values.push_back(s);
  // Fractions whose 16th digit rounds the 15 kept ones up.
  for (const double f : {0.12345678901234567, 1.9999999999999998, 0.0099999999999999995, 99999.999999999999,
                         9.9999999999999995e20, 0.0012345678901234567})
    values.push_back(f);
  const size_t count = values.size();
  for (size_t i = 0; i < count; ++i)
    values.push_back(-values[i]);
  return values;
}

// Test the number text against Karma over 10^6 random finite bit patterns and the boundaries, for every
// value at or above 0.001 in magnitude (and 0). Below it the installed Karma (Boost 1.74) scales by
// 10^ceil(-log10 x) in one step, where our rule scales by 10^trunc and then once more by 10; there the
// rule is evaluated step by step in Python (IEEE operations, the same log10) as the oracle.
TEST(I3sJsonWriter, NumberTextMatchesTheGenerator) {
  VRD_REQUIRE_PYTHON();
  const std::vector<double> values = propertyValues(1000000);
  size_t compared = 0;
  std::vector<double> small;
  for (const double v : values) {
    if (v != 0 && std::fabs(v) < 0.001) {
      small.push_back(v);
      continue;
    }
    ++compared;
    ASSERT_EQ(karmaText(v), ourText(v)) << vrdtest::shortestText(v);
  }
  EXPECT_GT(compared, 400000u);

  // The scaling below 0.001, as the rule states it.
  const std::string script = R"PY(
import math, sys
table = [float('1e%d' % i) for i in range(309)]
def text(x):
    n = abs(x); e = 0
    d = math.log10(n)
    if d > 0:
        t = int(d); n /= table[t]; e = t
    else:
        t = int(-d)
        if t > 308:
            n *= table[308]; n *= table[t - 308]
        else:
            n *= table[t]
        e = -t
        if n < 1.0:
            n *= 10.0; e -= 1
    f, i = math.modf(n)
    f = math.floor(f * 1e15 + 0.5)
    if f >= 1e15:
        f = math.floor(f - 1e15); i += 1.0
        if i >= 10.0:
            i /= 10.0; e += 1
    i = int(i); f = int(f)
    s = '-' if math.copysign(1.0, x) < 0 and (i != 0 or f != 0) else ''
    s += str(i) + '.'
    s += '0' if f == 0 else ('%015d' % f).rstrip('0')
    s += 'e' + ('-' if e < 0 else '') + ('0' if abs(e) < 10 else '') + str(abs(e))
    return s
out = [text(float(v)) for v in sys.stdin.read().split()]
print('\n'.join(out))
)PY";
  std::string input;
  vrdtest::appendOracleNumbers(input, small);
  const std::string expected = vrdtest::runPython(script, input);
  std::string ours;
  for (const double v : small)
    ours += ourText(v) + "\n";
  EXPECT_EQ(expected, ours);
  EXPECT_GT(small.size(), 400000u);
}

// Test that neither a global locale with grouping nor de_DE changes a byte.
TEST(I3sJsonWriter, SameBytesUnderOtherLocales) {
  const std::vector<double> values = propertyValues(20000);
  auto render = [&] {
    i3s::JsonWriter json;
    json.startArray();
    for (const double v : values)
      json.writeDouble(v);
    json.writeInt(-1234567);
    json.writeUint64(12345678901234ull);
    json.endArray();
    return json.takeText();
  };
  i3stest::expectSameUnderLocales(render);
}

// A writer that records each document and answers as told.
class RecordingWriter : public i3s::Writer {
public:
  struct Text {
    std::wstring path;
    std::string text;
    size_t records;
  };
  void begin() override {}
  void finish() override {}
  using i3s::Writer::writeText;
  bool writeText(const std::wstring& path, const std::string& text, const i3s::StatisticsRecords& records) override {
    texts.push_back({path, text, records.size()});
    return answer;
  }
  using i3s::Writer::writeBinary;
  uint64_t writeBinary(const std::wstring&, const uint8_t*, uint64_t size, bool,
                       const i3s::StatisticsRecords&) override {
    ++binaries;
    return size;
  }
  bool getWriteLog() const override { return false; }

  bool answer = true;
  std::vector<Text> texts;
  int binaries = 0;
};

class NodeDocument : public i3s::JsonElement {
public:
  void serialize(i3s::JsonWriter& json, i3s::Writer&, i3s::StatisticsRecords& records) override {
    json.startObject();
    json.writeString("id");
    json.writeString("0-1");
    json.endObject();
    records.emplace_back();
  }
  std::wstring getPath() const override { return L"nodes/0/"; }
  std::wstring getFileName() const override { return L"3dNodeIndexDocument.json"; }
};

// Test the hand-over: one writeText with path + file name, the text and the records; a writer that
// does not take the text fails the document with status 43 and an error line naming the path.
TEST(I3sJsonElement, WritesOneDocumentAndRefusesAFailedWrite) {
  RecordingWriter writer;
  NodeDocument document;
  document.write(writer);
  ASSERT_EQ(1u, writer.texts.size());
  EXPECT_EQ(L"nodes/0/3dNodeIndexDocument.json", writer.texts[0].path);
  EXPECT_EQ(R"({"id":"0-1"})", writer.texts[0].text);
  EXPECT_EQ(1u, writer.texts[0].records);
  EXPECT_EQ(0, writer.binaries);

  writer.answer = false;
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
  try {
    document.write(writer);
    ADD_FAILURE() << "a refused write passed";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, e.getStatus());
  }
  EXPECT_EQ(2u, writer.texts.size());
  const std::vector<std::wstring> texts = log.texts();
  ASSERT_EQ(1u, texts.size());
  EXPECT_NE(std::wstring::npos,
            texts[0].find(L"Encoder 'com.ostrell.vrd.codecs.I3SEncoder' : failed to write file/block "
                          L"'nodes/0/3dNodeIndexDocument.json'."));
}

} // namespace
