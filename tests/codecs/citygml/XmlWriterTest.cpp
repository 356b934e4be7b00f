//===- tests/codecs/citygml/XmlWriterTest.cpp - The document's XML writer -===//
#include "codecs/citygml/XmlWriter.h"

#include "codecs/citygml/Nodes.h"

#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

double fromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string coordinate(double value, int32_t precision) {
  std::string out;
  gml::XmlWriter::appendCoordinate(out, value, precision);
  return out;
}

// Every byte test of this file in one text, so that it can be compared
// under foreign global locales.
std::string writeSamples() {
  std::ostringstream out;
  gml::XmlWriter writer(out);
  writer.mDepth = 3;
  writer.startElement(L"gml:exterior");
  writer.endElement();
  writer.startElement(L"x", L"abc", {{L"srsDimension", L"3"}, {L"name", L"h"}});
  writer.endElement();
  writer.mDepth = 5;
  writer.mPrecision = 2;
  writer.writeListElement(L"gml:posList", std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, {{L"srsDimension", L"3"}});
  writer.writeListElement(L"gml:posList", std::vector<double>{}, 3);
  writer.writeListElement(L"app:textureCoordinates", std::vector<double>{0.5, -1.25}, 3);
  writer.mDepth = 2;
  writer.mPrecision = 3;
  gml::Envelope envelope{vrdx::BoundingBox(std::vector<double>{1, 2, 3}, std::vector<double>{4, 5, 6}), L"EPSG:25832"};
  writer.writeEnvelope(envelope);
  envelope.srsName.clear();
  writer.writeEnvelope(envelope);
  writer.writeTripleElement(L"app:diffuseColor", 0.8, 1, 1e-7);
  writer.mDepth = 0;
  writer.mRootAttributes = {{L"schemaLocation", L"a b"}, {L"", L"urn:core"}, {L"gml", L"urn:gml"}, {L"bldg", L"urn:b"}};
  writer.openCityModel();
  return out.str();
}

const char* const SAMPLES = "    <gml:exterior>\n"
                            "    </gml:exterior>\n"
                            "    <x gml:id=\"abc\" name=\"h\" srsDimension=\"3\">\n"
                            "    </x>\n"
                            "     <gml:posList srsDimension=\"3\">\n"
                            "     1.00 2.00 3.00 4.00 5.00 6.00 7.00 8.00 9.00 1.00 2.00 3.00 </gml:posList>\n"
                            "     <gml:posList>\n"
                            "     </gml:posList>\n"
                            "     <app:textureCoordinates>\n"
                            "     0.50 -1.25 0.50 -1.25 </app:textureCoordinates>\n"
                            "  <gml:boundedBy>\n"
                            "   <gml:Envelope srsName=\"EPSG:25832\" srsDimension=\"3\">\n"
                            "    <gml:lowerCorner>1.000 -6.000 2.000 </gml:lowerCorner>\n"
                            "    <gml:upperCorner>4.000 -3.000 5.000 </gml:upperCorner>\n"
                            "   </gml:Envelope>\n"
                            "  </gml:boundedBy>\n"
                            "  <gml:boundedBy>\n"
                            "   <gml:Envelope srsDimension=\"3\">\n"
                            "    <gml:lowerCorner>1.000 -6.000 2.000 </gml:lowerCorner>\n"
                            "    <gml:upperCorner>4.000 -3.000 5.000 </gml:upperCorner>\n"
                            "   </gml:Envelope>\n"
                            "  </gml:boundedBy>\n"
                            "  <app:diffuseColor>0.8 1 1e-07</app:diffuseColor>\n"
                            "<core:CityModel xmlns=\"urn:core\" xmlns:bldg=\"urn:b\" xmlns:gml=\"urn:gml\" "
                            "xsi:schemaLocation=\"a b\">\n";

// Test that every operation writes its lines byte for byte: indentation,
// attribute order, list closing, the envelope block and the root element.
TEST(XmlWriter, WritesLinesByteForByte) {
  EXPECT_EQ(SAMPLES, writeSamples());
}

// Test that depth and the open-element stack follow start and end tags and
// that the envelope block leaves both as they were.
TEST(XmlWriter, TracksDepthAndOpenElements) {
  std::ostringstream out;
  gml::XmlWriter writer(out);
  writer.mDepth = 3;
  writer.startElement(L"gml:exterior");
  EXPECT_EQ(4u, writer.mDepth);
  EXPECT_EQ(std::vector<std::wstring>{L"gml:exterior"}, writer.mOpenElements);
  writer.writeEnvelope(
      gml::Envelope{vrdx::BoundingBox(std::vector<double>{0, 0, 0}, std::vector<double>{1, 1, 1}), L""});
  EXPECT_EQ(4u, writer.mDepth);
  EXPECT_EQ(std::vector<std::wstring>{L"gml:exterior"}, writer.mOpenElements);
  writer.endElement();
  EXPECT_EQ(3u, writer.mDepth);
  EXPECT_TRUE(writer.mOpenElements.empty());
  writer.endElement(); // nothing open: nothing happens
  EXPECT_EQ(3u, writer.mDepth);
}

// Test the coordinate format: fixed digits, ties to even from the exact
// binary value, the sign of -0, the default precision and the non-finite
// texts.
TEST(XmlWriter, FormatsCoordinates) {
  const struct {
    double value;
    int32_t precision;
    const char* text;
  } cases[] = {
      {1.5, 3, "1.500 "},
      {12, 3, "12.000 "},
      {-0.0, 3, "-0.000 "},
      {-0.25, 3, "-0.250 "},
      {0.125, 2, "0.12 "},
      {0.375, 2, "0.38 "},
      {2.5, 0, "2 "},
      {3.5, 0, "4 "},
      {1.0 / 3.0, -1, "0.333333 "},
      {-2.0, -7, "-2.000000 "},
      {std::numeric_limits<double>::infinity(), 3, "inf "},
      {-std::numeric_limits<double>::infinity(), 3, "-inf "},
      {std::numeric_limits<double>::quiet_NaN(), 3, "nan "},
      {fromBits(0x7FF0000000000001ull), 3, "nan(snan) "},
      {fromBits(0xFFF0000000000001ull), 3, "-nan(snan) "},
      {fromBits(0xFFF8000000000000ull), 3, "-nan(ind) "},
      {fromBits(0xFFF8000000000001ull), 3, "-nan "},
      {fromBits(0x7FF8000000000001ull), 3, "nan "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.text, coordinate(c.value, c.precision)) << c.value << " at " << c.precision;

  const std::string big = coordinate(1e300, 3);
  EXPECT_EQ(306u, big.size()); // 305 characters and the space
  EXPECT_EQ("1000000000000000052504760255204420248704468581108", big.substr(0, 49));
  EXPECT_EQ(".000 ", big.substr(301));
}

// Test that a value that does not fit, and an absurd precision, raise the
// conversion error, and that what was written before stays in the stream.
TEST(XmlWriter, RefusesCoordinatesThatDoNotFit) {
  for (const int32_t precision : {100, 1000000000, std::numeric_limits<int32_t>::max()}) {
    std::ostringstream out;
    gml::XmlWriter writer(out);
    writer.mPrecision = precision;
    try {
      writer.writeListElement(L"gml:posList", std::vector<double>{precision == 100 ? 1.0 : 1e300, 1e300}, 3);
      ADD_FAILURE() << "no error at precision " << precision;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("Failed to convert coordinate to string.", e.what());
    }
    const std::string text = out.str();
    if (precision == 100) {
      EXPECT_EQ("<gml:posList>\n1." + std::string(100, '0') + " ", text);
    } else {
      EXPECT_EQ("<gml:posList>\n", text);
    }
  }
  std::string out;
  EXPECT_THROW(gml::XmlWriter::appendCoordinate(out, 0.5, 1000000000), std::runtime_error);
  EXPECT_NO_THROW(gml::XmlWriter::appendCoordinate(out, 0.5, 999999999 / 10000000));
}

// Test that the number texts do not follow the global locale, neither a
// grouping facet nor the German locale (which also sets the C library's).
TEST(XmlWriter, IgnoresTheGlobalLocale) {
  {
    const vrdtest::ScopedGlobalLocale scoped(vrdtest::makeGroupingLocale());
    EXPECT_EQ(SAMPLES, writeSamples());
    EXPECT_EQ("1234567.500 ", coordinate(1234567.5, 3));
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  const vrdtest::ScopedGlobalLocale scoped(*german);
  EXPECT_EQ(SAMPLES, writeSamples());
  EXPECT_EQ("1234567.500 ", coordinate(1234567.5, 3));
}

// Test that texts and attribute values are escaped so that an XML reader
// gets them back exactly, that characters XML forbids are dropped and that
// non-ASCII text arrives as UTF-8.
TEST(XmlWriter, EscapesTextsAndAttributeValues) {
  VRD_REQUIRE_PYTHON();
  const std::wstring text = L"R&D <1> \"x\" ]]>";
  const std::wstring value = L"a\"b<c&d'e\tf\ng\rh>";
  std::ostringstream out;
  out << "<root xmlns:gen=\"urn:gen\" xmlns:gml=\"urn:gml\">\n";
  {
    gml::XmlWriter writer(out);
    writer.startElement(L"gen:stringAttribute", L"i&d\"", {{L"name", value}});
    writer.writeTextElement(L"gen:value", text);
    writer.endElement();
  }
  out << "</root>\n";
  const std::string script = "import sys, xml.etree.ElementTree as ET\n"
                             "root = ET.fromstring(sys.stdin.buffer.read())\n"
                             "a = root.find('{urn:gen}stringAttribute')\n"
                             "print(ascii(a.get('name')))\n"
                             "print(ascii(a.get('{urn:gml}id')))\n"
                             "print(ascii(a.find('{urn:gen}value').text))\n";
  EXPECT_EQ("'a\"b<c&d\\'e\\tf\\ng\\rh>'\n'i&d\"'\n'R&D <1> \"x\" ]]>'\n", vrdtest::runPython(script, out.str()));

  std::ostringstream plain;
  gml::XmlWriter writer(plain);
  writer.writeTextElement(L"v", std::wstring(L"a\u0001b\uFFFEc\uFFFFd\u0008e"));
  writer.writeTextElement(L"v", L"Z\u00FCrich \U0001F600");
  writer.writeTextElement(L"v", std::wstring(L"cut\0here", 8));
  EXPECT_EQ("<v>abcde</v>\n<v>Z\xC3\xBCrich \xF0\x9F\x98\x80</v>\n<v>cut</v>\n", plain.str());
}

// Test that names which are not XML names are refused, naming them, before
// anything of that call is written.
TEST(XmlWriter, RefusesNamesThatAreNotXmlNames) {
  std::ostringstream out;
  gml::XmlWriter writer(out);
  const auto message = [](auto&& call) {
    try {
      call();
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(std::string::npos, message([&] { writer.startElement(L"1x"); }).find("'1x'"));
  EXPECT_NE(std::string::npos, message([&] { writer.startElement(L"a", L"", {{L"b c", L"v"}}); }).find("'b c'"));
  EXPECT_NE(std::string::npos, message([&] { writer.writeTextElement(L"a<b", L"t"); }).find("'a<b'"));
  EXPECT_NE(std::string::npos, message([&] { writer.writeTripleElement(L"", 1, 2, 3); }).find("''"));
  EXPECT_NE(std::string::npos,
            message([&] { writer.writeListElement(L"a&", std::vector<double>{1}, 3); }).find("'a&'"));
  writer.mRootAttributes = {{L"x y", L"urn:x"}};
  EXPECT_NE(std::string::npos, message([&] { writer.openCityModel(); }).find("'xmlns:x y'"));
  EXPECT_EQ("", out.str());
  EXPECT_EQ(0u, writer.mDepth);
  EXPECT_TRUE(writer.mOpenElements.empty());
}

// Test the XML name and NCName predicates on a table of names.
TEST(XmlWriter, ClassifiesNames) {
  const struct {
    const wchar_t* name;
    bool xmlName;
    bool ncName;
  } cases[] = {
      {L"ms1", true, true},    {L"3", false, false},        {L"a:b", true, false}, {L"_x", true, true},
      {L"\u00E9", true, true}, {L"", false, false},         {L"-a", false, false}, {L"a-b.c", true, true},
      {L"a b", false, false},  {L"\U0001F600", true, true}, {L":a", true, false},  {L"a\u00B7", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.xmlName, gml::isXmlName(c.name)) << testing::PrintToString(std::wstring(c.name));
    EXPECT_EQ(c.ncName, gml::isNcName(c.name)) << testing::PrintToString(std::wstring(c.name));
  }
}

} // namespace
