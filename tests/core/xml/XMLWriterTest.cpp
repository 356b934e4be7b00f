//===- XMLWriterTest.cpp - Element writers and the real-number text -------===//
#include "core/xml/XMLWriter.h"

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace {

template <typename Write> std::string written(Write write) {
  std::ostringstream os;
  write(os);
  return os.str();
}

std::string real(double value) {
  return written([&](std::ostream& os) { writeXMLReal(os, value); });
}

double fromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Every writer once, with values whose text a locale could change (grouping,
// decimal comma, hex base). The stream is made after the global locale is set,
// so it carries that locale.
std::string writeSampleDocument() {
  std::ostringstream os;
  const bool bools[] = {true, false};
  const int32_t ints[] = {1234567, INT_MIN};
  const int64_t ids[] = {9876543210, INT64_MIN};
  const double reals[] = {1234.5, 0.0001};
  const wchar_t* strings[] = {L"a", L"b"};
  writeXMLElement(os, "name", L"v");
  writeXMLPointerElement(os, "ptr", reinterpret_cast<const void*>(uintptr_t{0x1234ABCD}));
  writeXMLAttributeBool(os, L"b", true);
  writeXMLAttributeInt(os, L"i", 1234567);
  writeXMLAttributeHandle(os, 1234567890123);
  writeXMLAttributeFloat(os, L"f", 12345.678);
  writeXMLAttributeString(os, L"s", L"x");
  writeXMLAttributeBoolArray(os, L"ba", bools, 2);
  writeXMLAttributeIntArray(os, L"ia", ints, 2);
  writeXMLAttributePersistentIds(os, ids, 2);
  writeXMLAttributeFloatArray(os, L"fa", reals, 2);
  writeXMLAttributeStringArray(os, L"sa", strings, 2);
  os << 1000; // the stream's own formatting afterwards: decimal again
  return os.str();
}

const char* const kSampleDocument =
    "\n\t<name>v</name>"
    "\n\t<ptr>0x000000001234ABCD</ptr>"
    "\n\t<attribute key=\"b\" value=\"true\" type=\"bool\"/>"
    "\n\t<attribute key=\"i\" value=\"1234567\" type=\"int\"/>"
    "\n\t<attribute key=\"handle\" value=\"1234567890123\" type=\"int64\"/>"
    "\n\t<attribute key=\"f\" value=\"12345.677999999999884\" type=\"float\"/>"
    "\n\t<attribute key=\"s\" value=\"x\" type=\"str\"/>"
    "\n\t<attribute key=\"ba\" type=\"bool_array\"><item>true</item><item>false</item></attribute>"
    "\n\t<attribute key=\"ia\" type=\"int_array\"><item>1234567</item><item>-2147483648</item></attribute>"
    "\n\t<attribute key=\"persistentIds\" type=\"int64_array\"><item>9876543210</item>"
    "<item>-9223372036854775808</item></attribute>"
    "\n\t<attribute key=\"fa\" type=\"float_array\"><item>1234.5</item><item>1.0e-04</item></attribute>"
    "\n\t<attribute key=\"sa\" type=\"str_array\"><item>a</item><item>b</item></attribute>";

} // namespace

// Test that the scalar attribute writers give their exact texts.
TEST(XMLWriter, ScalarAttributes) {
  const std::pair<std::string, std::string> cases[] = {
      {written([](std::ostream& os) { writeXMLAttributeInt(os, L"k", 5); }),
       "\n\t<attribute key=\"k\" value=\"5\" type=\"int\"/>"},
      {written([](std::ostream& os) { writeXMLAttributeInt(os, L"k", INT_MIN); }),
       "\n\t<attribute key=\"k\" value=\"-2147483648\" type=\"int\"/>"},
      {written([](std::ostream& os) { writeXMLAttributeBool(os, L"k", true); }),
       "\n\t<attribute key=\"k\" value=\"true\" type=\"bool\"/>"},
      {written([](std::ostream& os) { writeXMLAttributeBool(os, L"k", false); }),
       "\n\t<attribute key=\"k\" value=\"false\" type=\"bool\"/>"},
      {written([](std::ostream& os) { writeXMLAttributeHandle(os, 42, L"ignored"); }),
       "\n\t<attribute key=\"handle\" value=\"42\" type=\"int64\"/>"},
      {written([](std::ostream& os) { writeXMLAttributeHandle(os, INT64_MIN); }),
       "\n\t<attribute key=\"handle\" value=\"-9223372036854775808\" type=\"int64\"/>"},
      {written([](std::ostream& os) { writeXMLAttributeHandle(os, static_cast<int64_t>(UINT64_MAX)); }),
       "\n\t<attribute key=\"handle\" value=\"-1\" type=\"int64\"/>"},
      {written([](std::ostream& os) { writeXMLAttributeFloat(os, L"k", 100000); }),
       "\n\t<attribute key=\"k\" value=\"1.0e05\" type=\"float\"/>"},
      {written([](std::ostream& os) { writeXMLAttributeString(os, L"k", L""); }),
       "\n\t<attribute key=\"k\" value=\"\" type=\"str\"/>"},
  };
  for (const auto& [actual, expected] : cases)
    EXPECT_EQ(actual, expected);
}

// Test that the array writers give their exact texts, empty arrays included.
TEST(XMLWriter, ArrayAttributes) {
  const int32_t ints[] = {1, 2};
  // A bool array is read as bytes: 2 is true as well.
  const unsigned char boolBytes[] = {0, 1, 2};
  bool bools[3];
  std::memcpy(bools, boolBytes, sizeof(bools));
  const int64_t ids[] = {7, -1};
  const double reals[] = {0.5, -0.0, std::numeric_limits<double>::infinity()};
  const wchar_t* strings[] = {L"x", L"", L"y"};

  const std::pair<std::string, std::string> cases[] = {
      {written([&](std::ostream& os) { writeXMLAttributeIntArray(os, L"k", ints, 0); }),
       "\n\t<attribute key=\"k\" type=\"int_array\"></attribute>"},
      {written([&](std::ostream& os) { writeXMLAttributeIntArray(os, L"k", ints, 2); }),
       "\n\t<attribute key=\"k\" type=\"int_array\"><item>1</item><item>2</item></attribute>"},
      {written([&](std::ostream& os) { writeXMLAttributeBoolArray(os, L"k", bools, 3); }),
       "\n\t<attribute key=\"k\" type=\"bool_array\"><item>false</item><item>true</item><item>true</item>"
       "</attribute>"},
      {written([&](std::ostream& os) { writeXMLAttributePersistentIds(os, ids, 2, L"ignored"); }),
       "\n\t<attribute key=\"persistentIds\" type=\"int64_array\"><item>7</item><item>-1</item></attribute>"},
      {written([&](std::ostream& os) { writeXMLAttributePersistentIds(os, nullptr, 0); }),
       "\n\t<attribute key=\"persistentIds\" type=\"int64_array\"></attribute>"},
      {written([&](std::ostream& os) { writeXMLAttributeFloatArray(os, L"k", reals, 3); }),
       "\n\t<attribute key=\"k\" type=\"float_array\"><item>0.5</item><item>0.0</item><item>inf</item></attribute>"},
      {written([&](std::ostream& os) { writeXMLAttributeStringArray(os, L"k", strings, 3); }),
       "\n\t<attribute key=\"k\" type=\"str_array\"><item>x</item><item></item><item>y</item></attribute>"},
      {written([&](std::ostream& os) { writeXMLAttributeStringArray(os, L"k", strings, 0); }),
       "\n\t<attribute key=\"k\" type=\"str_array\"></attribute>"},
  };
  for (const auto& [actual, expected] : cases)
    EXPECT_EQ(actual, expected);
}

// Test that real numbers keep the notation bounds, 15 fraction digits, signs,
// non-finite texts and the extremes of the double range.
TEST(XMLWriter, RealText) {
  const std::pair<double, const char*> cases[] = {
      {1, "1.0"},
      {100, "100.0"},
      {0.5, "0.5"},
      {0.001, "0.001"},
      {12345.678, "12345.677999999999884"},
      {0.1, "0.1"},
      {99999.5, "99999.5"},
      {100000, "1.0e05"},
      {123456, "1.23456e05"},
      {0.0001, "1.0e-04"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {-0.0, "0.0"},
      {-1e-20, "-1.0e-20"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {fromBits(0xFFF8000000000000ull), "-nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      // Just below the bounds of the fixed notation; rounding carries.
      {std::nextafter(0.001, 0.0), "1.0e-03"},
      {std::nextafter(100000.0, 0.0), "99999.999999999985448"},
      {std::nextafter(1.0, 0.0), "1.0"},
      {DBL_MAX, "1.797693134862316e308"},
      {-DBL_MAX, "-1.797693134862316e308"},
      {DBL_MIN, "2.225073858507201e-308"},
      {DBL_MIN / 2, "1.112536929253601e-308"},
      {fromBits(1), "4.940656458412466e-324"},
      {123456789.0, "1.23456789e08"},
      {1e100, "1.0e100"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(real(value), text) << "bits " << std::hex << [&] {
      uint64_t bits;
      std::memcpy(&bits, &value, sizeof(bits));
      return bits;
    }();
}

// Test that the pointer element has sixteen upper-case digits and leaves the
// stream writing decimal.
TEST(XMLWriter, PointerElement) {
  std::ostringstream os;
  os << std::hex;
  writeXMLPointerElement(os, "ptr", reinterpret_cast<const void*>(uintptr_t{0x7FAB12CD0010}));
  os << 255;
  writeXMLPointerElement(os, "ptr", nullptr);
  writeXMLPointerElement(os, "p", reinterpret_cast<const void*>(~uintptr_t{0}));
  EXPECT_EQ(os.str(), "\n\t<ptr>0x00007FAB12CD0010</ptr>255"
                      "\n\t<ptr>0x0000000000000000</ptr>"
                      "\n\t<p>0xFFFFFFFFFFFFFFFF</p>");
}

// Test that only string values and string items are escaped.
TEST(XMLWriter, Escaping) {
  EXPECT_EQ(written([](std::ostream& os) { writeXMLAttributeString(os, L"a&b<", L"&<>\"'\\"); }),
            "\n\t<attribute key=\"a&b<\" value=\"&amp;&lt;&gt;&quot;&apos;\\\" type=\"str\"/>");
  const wchar_t* items[] = {L"<&>", L"'\""};
  EXPECT_EQ(written([&](std::ostream& os) { writeXMLAttributeStringArray(os, L"k&", items, 2); }),
            "\n\t<attribute key=\"k&\" type=\"str_array\"><item>&lt;&amp;&gt;</item><item>&apos;&quot;</item>"
            "</attribute>");
  EXPECT_EQ(written([](std::ostream& os) { writeXMLAttributeInt(os, L"<\"&'>", 1); }),
            "\n\t<attribute key=\"<\"&'>\" value=\"1\" type=\"int\"/>");
  EXPECT_EQ(written([](std::ostream& os) { writeXMLElement(os, "e", L"<a & b>"); }), "\n\t<e><a & b></e>");
}

// Test that escapeXML replaces the five characters, keeps the rest, ends at NUL.
TEST(XMLWriter, EscapeXML) {
  EXPECT_EQ(escapeXML(L"a&b\"c<d>e'f\\g"), L"a&amp;b&quot;c&lt;d&gt;e&apos;f\\g");
  EXPECT_EQ(escapeXML(L""), L"");
  EXPECT_EQ(escapeXML(L"\u00E9\U0001F600"), L"\u00E9\U0001F600");
  const wchar_t withNul[] = {L'<', L'\0', L'>', L'\0'};
  EXPECT_EQ(escapeXML(withNul), L"&lt;");
}

// Test that wide keys and values are written as UTF-8 and that invalid code
// points are dropped.
TEST(XMLWriter, WideTextAsUtf8) {
  EXPECT_EQ(written([](std::ostream& os) { writeXMLAttributeInt(os, L"\u00E9\u20AC\U0001F600", 1); }),
            "\n\t<attribute key=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\" value=\"1\" type=\"int\"/>");
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b', L'\0'};
  EXPECT_EQ(written([&](std::ostream& os) { writeXMLAttributeString(os, L"k", lone); }),
            "\n\t<attribute key=\"k\" value=\"ab\" type=\"str\"/>");
  EXPECT_EQ(written([&](std::ostream& os) { writeXMLElement(os, "n", lone); }), "\n\t<n>ab</n>");
}

// Test that the writers ignore the stream's width, fill and formatting flags.
TEST(XMLWriter, IgnoresStreamFormatting) {
  std::ostringstream os;
  os << std::showpos << std::uppercase << std::setfill('*');
  os.width(30);
  writeXMLAttributeInt(os, L"k", 5);
  writeXMLAttributeFloat(os, L"k", 0.5);
  EXPECT_EQ(os.str(), "\n\t<attribute key=\"k\" value=\"5\" type=\"int\"/>"
                      "\n\t<attribute key=\"k\" value=\"0.5\" type=\"float\"/>");
}

// Test that every writer gives the same text in the classic locale.
TEST(XMLWriter, SampleDocumentClassicLocale) {
  EXPECT_EQ(writeSampleDocument(), std::string(kSampleDocument) + "1000");
}

// Test that a global locale with decimal comma and digit grouping changes no
// number text of the writers.
TEST(XMLWriter, SampleDocumentGroupingLocale) {
  vrdtest::ScopedGlobalLocale scoped(vrdtest::makeGroupingLocale());
  // The stream's own output shows the locale is in force.
  EXPECT_EQ(writeSampleDocument(), std::string(kSampleDocument) + "1.000");
  std::ostringstream imbued;
  imbued.imbue(vrdtest::makeGroupingLocale());
  writeXMLReal(imbued, 1234.5);
  writeXMLAttributeInt(imbued, L"k", 1234567);
  EXPECT_EQ(imbued.str(), "1234.5\n\t<attribute key=\"k\" value=\"1234567\" type=\"int\"/>");
}

// Test that the German locale (also the C library's LC_NUMERIC) changes no
// number text of the writers.
TEST(XMLWriter, SampleDocumentGermanLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  EXPECT_EQ(writeSampleDocument(), std::string(kSampleDocument) + "1.000");
}
