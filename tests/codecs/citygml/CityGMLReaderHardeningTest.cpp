//===- tests/codecs/citygml/CityGMLReaderHardeningTest.cpp - Hostile input ===//
#include "codecs/citygml/CityGMLDecoder.h"
#include "codecs/citygml/reader/Reader.h"

#include "CityGMLFixtures.h"
#include "LoopbackListener.h"
#include "codecs/common/InitializedRuntimeTest.h"

#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vrdtest::citygml;

// Goes straight to the reader, past the decoder, so a ReadError reaches the caller and the model's
// index lists and unformatted warnings can be checked.
gml::reader::Model read(const std::string& document) {
  std::istringstream stream(document);
  return gml::reader::readDocument(stream, citygml::readerVocabulary());
}

// Folds both outcomes into one string that a single comparison can check. Only ReadError is
// caught, so an exception of another type still fails the test. "accepted" means no more than that
// nothing was thrown: the nested <a> elements below are accepted although they hold no city
// object.
std::string refusal(const std::string& document) {
  try {
    (void)read(document);
  } catch (const gml::reader::ReadError& e) {
    return e.what();
  }
  return "accepted";
}

struct Decoded {
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
};

// Runs the whole decoder. Here a refusal does not throw: it becomes a warning that starts with
// "Failed to load citygml file: " and leaves the results empty.
Decoded decode(const std::string& document) {
  Decoded d;
  std::istringstream stream(document);
  citygml::CityGMLDecoder decoder;
  decoder.decode(d.results, stream, nullptr, L"city.gml", nullptr, d.warnings);
  return d;
}

// Each warning ends with a newline, so counting newlines counts warnings.
size_t lines(const std::wstring& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), L'\n'));
}

class CityGMLReaderHardening : public vrdtest::InitializedRuntimeTest {
protected:
  // The tests call readDocument directly as well as through the decoder, so the parser is
  // initialized here, after the runtime of the base class.
  void SetUp() override {
    InitializedRuntimeTest::SetUp();
    gml::reader::initializeParser();
  }
};

// Test that a DOCTYPE is refused before any declaration in it is read:
// nested entities, an external entity naming a local file, an external DTD.
TEST_F(CityGMLReaderHardening, RefusesDocumentTypeDeclarations) {
  const std::string laughs = vrdtest::citygml::billionLaughs();
  EXPECT_EQ("document type declarations are not accepted", refusal(laughs));
  const Decoded d = decode(laughs);
  EXPECT_TRUE(d.results.empty());
  EXPECT_EQ(L"Failed to load citygml file: document type declarations are not accepted\n", d.warnings);

  std::string hostname;
  // If the file cannot be read, hostname stays empty and the search below is skipped, because
  // searching for an empty string matches at position 0 and would never give npos.
  std::getline(std::ifstream("/etc/hostname"), hostname);
  // substr applies to the result of document2 alone, not to the whole sum, so the prolog and
  // DOCTYPE written here stay complete. The cut has a fixed length and therefore depends on the
  // opening text that document2 writes.
  const std::string local =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE core:CityModel [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>\n" +
      document2(building2("b", "<gen:stringAttribute name=\"h\"><gen:value>&x;</gen:value></gen:stringAttribute>" +
                                   lod2MultiSurface(polygon("p"))))
          .substr(39);
  const Decoded l = decode(local);
  EXPECT_TRUE(l.results.empty());
  EXPECT_EQ(1u, lines(l.warnings));
  if (!hostname.empty()) {
    EXPECT_EQ(std::wstring::npos, l.warnings.find(std::wstring(hostname.begin(), hostname.end())));
  }
  // Without a DOCTYPE, an undeclared entity is an error, not a look-up.
  const Decoded u = decode(document2(building2("b", "<gen:stringAttribute name=\"h\"><gen:value>&x;</gen:value>"
                                                    "</gen:stringAttribute>")));
  // A find result of 0 means that the warning begins with this prefix. The rest of the message is
  // left unchecked.
  EXPECT_EQ(0u, u.warnings.find(L"Failed to load citygml file: ")) << testing::PrintToString(u.warnings);
}

// Test that an external DTD on a loopback listener is never fetched.
TEST_F(CityGMLReaderHardening, FetchesNothingFromTheNetwork) {
  const cgtest::LoopbackListener listener;
  const std::string port = listener.port();
  // The first form names the DTD as the external subset. The second declares a parameter entity in
  // the internal subset and expands it at once with %d;, which is another way to make a parser
  // load a URL.
  for (const std::string& doctype :
       {"<!DOCTYPE core:CityModel SYSTEM \"http://127.0.0.1:" + port + "/x.dtd\">",
        "<!DOCTYPE core:CityModel [<!ENTITY % d SYSTEM \"http://127.0.0.1:" + port + "/x.dtd\"> %d;]>"}) {
    const Decoded d = decode("<?xml version=\"1.0\"?>\n" + doctype + "\n" +
                             document2(building2("b", lod2MultiSurface(polygon("p")))).substr(39));
    EXPECT_EQ(L"Failed to load citygml file: document type declarations are not accepted\n", d.warnings);
  }
  // Checked once after both documents, so a connection made by either one fails the test.
  EXPECT_FALSE(listener.reached());
}

// Test the depth limit: 256 levels are read, 257 and 100,000 refused.
TEST_F(CityGMLReaderHardening, BoundsElementDepth) {
  // Each level takes seven characters, three for the opening tag and four for the closing one. The
  // closing tags keep the text well-formed, so depth is the only possible reason for a refusal.
  const auto nested = [](size_t depth) {
    std::string text;
    text.reserve(depth * 7);
    for (size_t i = 0; i < depth; ++i)
      text += "<a>";
    for (size_t i = 0; i < depth; ++i)
      text += "</a>";
    return text;
  };
  // The root counts as level 1, so 256 nested elements sit exactly on the limit and one more
  // exceeds it.
  EXPECT_EQ("accepted", refusal(nested(256)));
  EXPECT_EQ("element depth exceeds 256", refusal(nested(257)));
  EXPECT_EQ("element depth exceeds 256", refusal(nested(100000)));
}

// Test that numbers in the document size nothing: a huge count and a huge
// srsDimension only drop the ring.
TEST_F(CityGMLReaderHardening, AllocatesNothingFromNumbersInTheDocument) {
  const std::string huge =
      polygonWithRing("p", "<gml:posList count=\"1000000000000\" srsDimension=\"1000000000\">0 0 0 1 0 0 1 1 0 0 0 0"
                           "</gml:posList>");
  const Decoded d = decode(document2(building2("b", lod2MultiSurface(huge))));
  // The dropped ring is the exterior of the only polygon, so no geometry is left to return.
  EXPECT_TRUE(d.results.empty());
  EXPECT_EQ(L"Ring 'pr' has an srsDimension other than 2 or 3; the ring is dropped.\n", d.warnings);

  // The same twelve numbers without srsDimension make four 3D points. The false count is ignored
  // without a warning, and the polygon is decoded.
  const std::string counted =
      polygonWithRing("p", "<gml:posList count=\"1000000000000\">0 0 0 1 0 0 1 1 0 0 0 0</gml:posList>");
  const Decoded c = decode(document2(building2("b", lod2MultiSurface(counted))));
  EXPECT_EQ(1u, c.results.size());
  EXPECT_EQ(L"", c.warnings);
}

// Test that an xlink chain that would multiply polygons stops at the bound
// with one warning, and that a cycle is followed once.
TEST_F(CityGMLReaderHardening, BoundsXlinkExpansion) {
  std::string surfaces = "<bldg:lod1MultiSurface><gml:MultiSurface gml:id=\"s8\">" + polygon("leaf") +
                         "</gml:MultiSurface></bldg:lod1MultiSurface>";
  // Surfaces s7 to s0 each link ten times to the next higher one, ending at the single polygon in
  // s8. Expanding every link would make s0 alone list that polygon 10^8 times.
  for (int level = 7; level >= 0; --level) {
    surfaces += "<bldg:lod2MultiSurface><gml:MultiSurface gml:id=\"s" + std::to_string(level) + "\">";
    for (int k = 0; k < 10; ++k)
      surfaces += "<gml:surfaceMember xlink:href=\"#s" + std::to_string(level + 1) + "\"/>";
    surfaces += "</gml:MultiSurface></bldg:lod2MultiSurface>";
  }
  const gml::reader::Model model = read(document2(building2("b", surfaces)));
  size_t polygons = 0;
  for (const gml::reader::Geometry& geometry : model.geometries)
    polygons += geometry.polygons.size();
  // The bound comes to 648, for a document with one polygon and 8 * 10 = 80 links.
  EXPECT_LE(polygons, 8u * (1 + 80));
  // Reaching the limit must be reported once, not once per link that is left out.
  ASSERT_EQ(1u, model.warnings.size());
  EXPECT_EQ(0u, model.warnings[0].find("Too many xlink expansions")) << model.warnings[0];

  const std::string cycle = "<bldg:lod2MultiSurface><gml:MultiSurface gml:id=\"a\">" + polygon("pa") +
                            "<gml:surfaceMember xlink:href=\"#b\"/></gml:MultiSurface></bldg:lod2MultiSurface>"
                            "<bldg:lod3MultiSurface><gml:MultiSurface gml:id=\"b\">" +
                            polygon("pb") +
                            "<gml:surfaceMember xlink:href=\"#a\"/></gml:MultiSurface></bldg:lod3MultiSurface>";
  const gml::reader::Model cyclic = read(document2(building2("b", cycle)));
  ASSERT_EQ(2u, cyclic.geometries.size());
  // a: its own pa, then b's pb; b's way back to a is the cycle.
  EXPECT_EQ((std::vector<size_t>{0, 1}), cyclic.geometries[0].polygons);
  // The link from b to a stays cut when b is the starting point too, so b lists only pb and never
  // gains pa. That is also why a single warning, for '#a', is expected.
  EXPECT_EQ((std::vector<size_t>{1}), cyclic.geometries[1].polygons);
  ASSERT_EQ(1u, cyclic.warnings.size());
  EXPECT_EQ("Cyclic xlink reference '#a' is not followed.", cyclic.warnings[0]);
}

// Test that rings with non-finite coordinates are dropped with a warning
// and no NaN reaches a mesh.
TEST_F(CityGMLReaderHardening, DropsRingsWithNonFiniteCoordinates) {
  // 1e400 is written like an ordinary number but exceeds the range of double, so it tests
  // overflow, where the other three name a non-finite value outright.
  for (const char* value : {"NaN", "INF", "-INF", "1e400"}) {
    // The value lands in the z coordinate of the third of four points.
    const std::string bad = polygonWithRing("p", posList(std::string("0 0 0 1 0 0 1 1 ") + value + " 0 0 0"));
    const Decoded d = decode(document2(building2("b", lod2MultiSurface(bad + polygon("q")))));
    ASSERT_EQ(1u, d.results.size()) << value;
    const auto geometry = std::dynamic_pointer_cast<vrdx::Geometry>(d.results[0]);
    // The one remaining face is q: a bad ring costs its own polygon, not its neighbours.
    EXPECT_EQ(1u, geometry->getMeshes()[0]->getFaceCount());
    for (const double v : geometry->getMeshes()[0]->getVertexCoords())
      EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(0u, d.warnings.find(L"Ring 'pr' has a coordinate that is not a")) << testing::PrintToString(d.warnings);
  }
}

// Test that every prefix of a fixture and seeded byte flips of it give only
// warnings: no crash and no exception.
TEST_F(CityGMLReaderHardening, SurvivesCutAndFlippedDocuments) {
  std::string parts;
  for (int i = 0; i < 6; ++i)
    parts += polygon("p" + std::to_string(i));
  // Mixes an envelope, an attribute, a building part, a solid that links forward to p1, and
  // gml:coordinates, so that cuts and flips strike many different parsing paths.
  const std::string fixture = document2(
      envelope("EPSG:25832", "0 0 0", "1 1 1") +
      building2("b", doubleAttribute2("h", "1.5") +
                         "<bldg:consistsOfBuildingPart><bldg:BuildingPart><bldg:lod2Solid><gml:Solid><gml:exterior>"
                         "<gml:CompositeSurface><gml:surfaceMember xlink:href=\"#p1\"/></gml:CompositeSurface>"
                         "</gml:exterior></gml:Solid></bldg:lod2Solid></bldg:BuildingPart>"
                         "</bldg:consistsOfBuildingPart>" +
                         lod2MultiSurface(parts) +
                         "<bldg:lod1MultiSurface><gml:MultiSurface><gml:surfaceMember><gml:Polygon><gml:exterior>"
                         "<gml:LinearRing><gml:coordinates>0,0,0 1,0,0 1,1,0</gml:coordinates></gml:LinearRing>"
                         "</gml:exterior></gml:Polygon></gml:surfaceMember></gml:MultiSurface>"
                         "</bldg:lod1MultiSurface>"));
  ASSERT_GT(fixture.size(), 2500u);
  // Runs from the empty document (n = 0) up to and including the uncut fixture.
  for (size_t n = 0; n <= fixture.size(); ++n)
    EXPECT_NO_THROW((void)decode(fixture.substr(0, n))) << n;
  // The fixed seed and the plain modulo repeat the same documents on every platform, which the
  // standard's distribution classes do not promise. Generator state carries over between rounds,
  // so repeating round i means running the rounds before it.
  std::mt19937 random(185);
  for (int i = 0; i < 10000; ++i) {
    std::string flipped = fixture;
    // One to four writes. Two may hit the same position, or write the byte already there, so fewer
    // bytes may really change.
    const size_t flips = 1 + random() % 4;
    for (size_t k = 0; k < flips; ++k)
      flipped[random() % flipped.size()] = static_cast<char>(random() % 256);
    EXPECT_NO_THROW((void)decode(flipped)) << i;
  }
}

} // namespace
