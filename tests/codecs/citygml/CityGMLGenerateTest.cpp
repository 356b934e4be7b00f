//===- tests/codecs/citygml/CityGMLGenerateTest.cpp - The encoder in generate calls ===//
//
// vrd::generate with the built citygml, codecs and adaptors plug-ins over
// footprints of compiled rules (the example rule hands its footprint to a
// leaf and reports "height" 12; Reports.srb reports strings, bools and
// floats). Every document is read by lxml, xmllint and OGR's GML driver.
//
//===----------------------------------------------------------------------===//
#include "DocumentFixtures.h"
#include "DocumentOracles.h"
#include "ScriptedCallbacks.h"

#include "codecs/obj/ObjTestSupport.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace objtest;

constexpr const wchar_t* CITYGML = L"com.ostrell.vrd.codecs.CityGMLEncoder";

using Options = std::function<void(vrd::AttributeMapBuilder&)>;

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

Footprint square(double x0, const std::wstring& startRule = L"Default$Lot") {
  Footprint f = rectangle(x0, 0, x0 + 10, 10);
  f.startRule = startRule;
  return f;
}

Footprint texturedSquare(double x0) {
  Footprint f = square(x0);
  f.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
  f.uvIndices = {0, 1, 2, 3};
  f.textures = {L"assets/example.png"};
  return f;
}

class CityGMLGenerate : public ObjRuntimeTest {
protected:
  void SetUp() override {
    ObjRuntimeTest::SetUp();
    const std::string data = std::string(VRD_TEST_SOURCE_DIR);
    mGeneration = std::make_unique<ObjGeneration>(
        std::vector<std::pair<std::wstring, std::string>>{
            {L"bin/Example.srb", data + "/../examples/data/Example.srb"},
            {L"bin/Reports.srb", data + "/data/srb/Reports.srb"}},
        std::vector<std::pair<std::wstring, std::wstring>>{
            {L"assets/example.png",
             vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(data + "/../examples/data/example.png"))
                 ->wstring()}});
  }
  void TearDown() override {
    mGeneration.reset();
    ObjRuntimeTest::TearDown();
  }

  vrd::Status generate(const std::vector<Footprint>& footprints, const Options& options, vrd::Callbacks& callbacks) {
    const auto shapes = mGeneration->makeShapes(footprints);
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    const Map host = makeMap([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"baseName", L"city");
      if (options)
        options(b);
    });
    const Map validated = validate(CITYGML, host.get());
    EXPECT_TRUE(validated);
    const vrd::AttributeMap* maps[] = {validated.get()};
    const wchar_t* ids[] = {CITYGML};
    return vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, maps, &callbacks, nullptr,
                         static_cast<const vrd::OcclusionSet*>(nullptr));
  }

  /// The document of a successful generate call, checked by lxml, xmllint
  /// and OGR (one feature per city object, the footprints' corners).
  std::string document(const std::vector<Footprint>& footprints, const Options& options = {},
                       cgtest::ScriptedCallbacks* kept = nullptr) {
    cgtest::ScriptedCallbacks own;
    cgtest::ScriptedCallbacks& callbacks = kept != nullptr ? *kept : own;
    EXPECT_EQ(vrd::STATUS_OK, generate(footprints, options, callbacks));
    const std::string text = callbacks.output(L"city.gml");
    EXPECT_FALSE(text.empty());
    cgtest::expectWellFormed(text);
    return text;
  }

  std::unique_ptr<ObjGeneration> mGeneration;
};

// Test the generic attributes: "/enc/metaData/" attributes under their
// names and no other key, the example's report "height" 12, a metadata
// attribute winning over the report, and a module-prefixed key written as
// that module's property with its prefix declared.
TEST_F(CityGMLGenerate, MetadataAndReportsBecomeGenericAttributes) {
  Footprint f = square(0);
  f.attributes = [](vrd::AttributeMapBuilder& b) {
    b.setString(L"/enc/metaData/usage", L"office");
    b.setString(L"/enc/other", L"hidden");
    b.setString(L"/enc/metaData/bldg:function", L"1000");
  };
  const std::string text = document({f});
  const std::string dump = cgtest::lxmlDump(text);
  EXPECT_NE(std::string::npos, dump.find("element gen:name 'usage'\nelement gen:value 'office'\n")) << dump;
  EXPECT_NE(std::string::npos, dump.find("element gen:name 'height'\nelement gen:value '12.000000'\n")) << dump;
  EXPECT_NE(std::string::npos, dump.find("element bldg:function '1000'\n")) << dump;
  EXPECT_NE(std::string::npos, dump.find("prefixes - bldg con core gen gml xal xlink xsi\n")) << dump;
  EXPECT_EQ(std::string::npos, dump.find("hidden"));

  Footprint g = square(0);
  g.attributes = [](vrd::AttributeMapBuilder& b) { b.setFloat(L"/enc/metaData/height", 30); };
  const std::string won = cgtest::lxmlDump(document({g}));
  EXPECT_NE(std::string::npos, won.find("element gen:name 'height'\nelement gen:value '30.000000'\n")) << won;
  EXPECT_EQ(std::string::npos, won.find("12.000000"));
}

// Test the summed reports of Reports.srb: strings, bools and floats, the
// float sums in six decimals.
TEST_F(CityGMLGenerate, ReportsOfEveryType) {
  Footprint f = square(0);
  f.ruleKey = L"bin/Reports.srb";
  const std::string dump = cgtest::lxmlDump(document({f}));
  for (const char* expected : {"element gen:name 'kind'\nelement gen:value ", "element gen:name 'p'\nelement gen:value 'true'\n",
                               "element gen:name 'area'\nelement gen:value '35.000000'\n",
                               "element gen:name 'h'\nelement gen:value '2.000000'\n"})
    EXPECT_NE(std::string::npos, dump.find(expected)) << expected << "\n" << dump;
}

// Test that only the first city object of a shape carries the attributes
// and the envelope, and that the second shape's objects follow the first's.
TEST_F(CityGMLGenerate, ShapesInEncodeOrder) {
  const std::string text = document({square(0), square(20)});
  EXPECT_EQ(2u, count(text, "<con:OtherConstruction"));
  EXPECT_EQ(2u, count(text, "<gml:boundedBy>"));
  EXPECT_LT(text.find("<gml:lowerCorner>0.000"), text.find("<gml:lowerCorner>20.000"));
  VRD_REQUIRE_PYTHON_MODULE("osgeo.ogr", "python3-gdal");
  const std::vector<std::string> features = cgtest::ogrFeatures(text);
  ASSERT_EQ(2u, features.size());
  // The footprints' corners in the model's frame (x, y, z).
  EXPECT_EQ("OtherConstruction 1 0.000,0.000,0.000 0.000,0.000,10.000 10.000,0.000,0.000 10.000,0.000,10.000",
            features[0]);
  EXPECT_EQ("OtherConstruction 1 20.000,0.000,0.000 20.000,0.000,10.000 30.000,0.000,0.000 30.000,0.000,10.000",
            features[1]);
}

// Test textures: two shapes with equal materials share one member, and the
// texture is written once; a shape without a texture holds only defaults and
// adds no member and no "app" prefix.
TEST_F(CityGMLGenerate, EqualMaterialsShareOneTexture) {
  cgtest::ScriptedCallbacks callbacks;
  const std::string text = document({texturedSquare(0), texturedSquare(20)}, {}, &callbacks);
  EXPECT_EQ(1u, count(text, "<app:ParameterizedTexture"));
  EXPECT_EQ(2u, count(text, "<app:TextureAssociation"));
  EXPECT_EQ(2u, callbacks.names.size()); // the texture and the document
  EXPECT_EQ(L"example.png", callbacks.names[0]);
  EXPECT_EQ(1u, count(text, "<app:imageURI>example.png</app:imageURI>"));
  // The members follow every city object.
  EXPECT_LT(text.rfind("</core:cityObjectMember>"), text.find("<core:appearanceMember>"));

  const std::string plain = document({square(0)});
  EXPECT_EQ(0u, count(plain, "app:"));
  EXPECT_EQ(0u, count(plain, "xmlns:app"));
}

// Test the decimals of every coordinate: "vertexPrecision" 0.001 three,
// 0.0015 three, 1 none, 1e-10 ten.
TEST_F(CityGMLGenerate, VertexPrecisionSetsTheDecimals) {
  const std::pair<double, const char*> cases[] = {
      {0.001, "<gml:lowerCorner>0.000 -10.000 0.000 </gml:lowerCorner>"},
      {0.0015, "<gml:lowerCorner>0.000 -10.000 0.000 </gml:lowerCorner>"},
      {1.0, "<gml:lowerCorner>0 -10 0 </gml:lowerCorner>"},
      {1e-10, "<gml:lowerCorner>0.0000000000 -10.0000000000 0.0000000000 </gml:lowerCorner>"}};
  for (const auto& [precision, corner] : cases) {
    SCOPED_TRACE(precision);
    const double p = precision;
    const std::string text = document({square(0)}, [p](vrd::AttributeMapBuilder& b) { b.setFloat(L"vertexPrecision", p); });
    EXPECT_EQ(1u, count(text, corner)) << text;
  }
}

// Test the host's statuses through generate: callbacks that are no simple
// output callbacks 27, a refused open 8, a refused close 9 after the whole
// document was written.
TEST_F(CityGMLGenerate, HostStatuses) {
  vrdtest::NullCallbacks other;
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, generate({square(0)}, {}, other));
  cgtest::ScriptedCallbacks refusing;
  refusing.openStatus = vrd::STATUS_COULD_NOT_OPEN_FILE;
  EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, generate({square(0)}, {}, refusing));
  EXPECT_TRUE(refusing.writeSizes.empty());
  cgtest::ScriptedCallbacks closing;
  closing.closeStatus = vrd::STATUS_COULD_NOT_CLOSE_FILE;
  EXPECT_EQ(vrd::STATUS_COULD_NOT_CLOSE_FILE, generate({square(0)}, {}, closing));
  const std::string text = closing.output(L"city.gml");
  ASSERT_LT(18u, text.size());
  EXPECT_EQ("</core:CityModel>\n", text.substr(text.size() - 18));
}

// Test a shape whose start rule does not exist between two good ones: with
// "errorFallback" its footprint is written and the host told, without it
// the call fails and only the other two are written.
TEST_F(CityGMLGenerate, ErrorFallback) {
  const std::vector<Footprint> shapes = {square(0), square(20, L"Default$Nowhere"), square(40)};
  {
    cgtest::ScriptedCallbacks callbacks;
    const std::string text = document(shapes, [](vrd::AttributeMapBuilder& b) { b.setBool(L"errorFallback", true); },
                                      &callbacks);
    EXPECT_EQ(3u, count(text, "<con:OtherConstruction"));
    EXPECT_EQ(1u, count(text, "<gml:lowerCorner>20.000"));
    ASSERT_EQ(1u, callbacks.errors.size());
    EXPECT_EQ(1u, std::get<0>(callbacks.errors[0]));
    EXPECT_NE(vrd::STATUS_OK, std::get<1>(callbacks.errors[0]));
    EXPECT_EQ(0u, std::get<2>(callbacks.errors[0]).rfind(L"CityGMLEncoder::encode failed, exception caught: '", 0))
        << util::toUTF8FromUTF16(std::get<2>(callbacks.errors[0]));
  }
  {
    cgtest::ScriptedCallbacks callbacks;
    const vrd::Status status =
        generate(shapes, [](vrd::AttributeMapBuilder& b) { b.setBool(L"errorFallback", false); }, callbacks);
    EXPECT_NE(vrd::STATUS_OK, status);
    const std::string text = callbacks.output(L"city.gml");
    cgtest::expectWellFormed(text);
    EXPECT_EQ(2u, count(text, "<con:OtherConstruction"));
    EXPECT_EQ(0u, count(text, "<gml:lowerCorner>20.000"));
  }
}

// Test hostile names and texts: the document parses with every prefix
// declared and the texts read back exactly.
TEST_F(CityGMLGenerate, HostileNamesStayWellFormed) {
  Footprint f = square(0);
  f.attributes = [](vrd::AttributeMapBuilder& b) {
    b.setString(L"/enc/metaData/a&b", L"x\"<y>&z");
    b.setInt(L"/enc/metaData/bldg:fu nction", 1);
    b.setString(L"/enc/metaData/note", L"R&D <1>");
    b.setString(L"/enc/metaData/schemaLocation:x", L"s");
    b.setString(L"/enc/metaData/x:y", L"undeclared");
  };
  const std::string text =
      document({f}, [](vrd::AttributeMapBuilder& b) { b.setString(L"srsName", L"EPSG:4326\"><evil/>"); });
  const std::string dump = cgtest::lxmlDump(text);
  for (const char* expected :
       {"element gen:name 'a&b'\nelement gen:value 'x\"<y>&z'\n", "element gen:name 'bldg:fu nction'\nelement gen:value '1'\n",
        "element gen:name 'note'\nelement gen:value 'R&D <1>'\n", "element gen:name 'schemaLocation:x'\n",
        "element gen:name 'x:y'\n", "attribute gml:Envelope srsName 'EPSG:4326\"><evil/>'\n"})
    EXPECT_NE(std::string::npos, dump.find(expected)) << expected << "\n" << dump;
  EXPECT_EQ(std::string::npos, dump.find("evil 'element"));
  EXPECT_EQ(0u, count(dump, "element evil"));
}

// Test that the global locale changes no byte: German and a grouping facet.
TEST_F(CityGMLGenerate, SameBytesUnderOtherLocales) {
  Footprint f = square(1234.5);
  f.attributes = [](vrd::AttributeMapBuilder& b) { b.setFloat(L"/enc/metaData/area", 1234567.25); };
  const std::string plain = cgtest::masked(document({f}));
  {
    vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
    EXPECT_EQ(plain, cgtest::masked(document({f})));
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  EXPECT_EQ(plain, cgtest::masked(document({f})));
  EXPECT_NE(std::string::npos, plain.find("1234567.250000"));
}

} // namespace
