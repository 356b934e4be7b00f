//===- tests/codecs/citygml/CityGMLDecoderAppearanceTest.cpp - Decoded looks ===//
//
// Textures, X3D materials and texture coordinates of decoded polygons, 2.0
// and 3.0 appearance encodings, with textures written at test time (PIL)
// and resolved through a resolve map by the real codecs plug-in; a spy
// stream adaptor counts how often the data backend asks for a URI.
//
//===----------------------------------------------------------------------===//
#include "CityGMLFixtures.h"
#include "DocumentFixtures.h"
#include "LoopbackListener.h"

#include "codecs/citygml/CityGMLDecoder.h"

#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/SpyAdaptorFactory.h"

#include "vrd/ResolveMapBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vrdtest::citygml;

// Filled by the spy adaptor registered for the whole suite and read by the tests through asked()
// or directly. SetUp empties it, so a count covers one test, including all decode calls within it.
// Take its mutex for every access.
vrdtest::AskedURIs gAsked;

/// 2.0 appearance member with \p theme and surface data.
std::string appearance2(const std::string& theme, const std::string& surfaceData) {
  // An empty theme leaves the theme element out altogether instead of writing an empty one, which
  // gives the tests an appearance without a theme.
  return "<app:appearanceMember><app:Appearance>" + (theme.empty() ? "" : "<app:theme>" + theme + "</app:theme>") +
         surfaceData + "</app:Appearance></app:appearanceMember>\n";
}

// All arguments go into the XML unescaped, so callers have to pass text that is valid there. An
// empty id drops the gml:id attribute, and more lands between the image URI and the targets.
std::string texture2(const std::string& id, const std::string& image, const std::string& targets,
                     const std::string& more = "") {
  return "<app:surfaceDataMember><app:ParameterizedTexture" + (id.empty() ? "" : " gml:id=\"" + id + "\"") +
         "><app:imageURI>" + image + "</app:imageURI>" + more + targets +
         "</app:ParameterizedTexture></app:surfaceDataMember>";
}

// Both references are written as given, with or without the leading '#'. In 2.0 the ring is an
// attribute of the coordinates; for polygon p1 the tests pass "#p1" and "#p1r".
std::string target2(const std::string& polygon, const std::string& ring, const std::string& coordinates) {
  return "<app:target uri=\"" + polygon + "\"><app:TexCoordList><app:textureCoordinates ring=\"" + ring + "\">" +
         coordinates + "</app:textureCoordinates></app:TexCoordList></app:target>";
}

// Values stay text so that a test controls exactly what the parser reads. 0.5 and 0.25 are exact
// as floats, while 0.1, 0.2, 0.3, 0.4 and 0.6 are not, so exact comparisons can show whether a
// value went through float.
struct X3D {
  std::string diffuse = "0.5 0.5 0.5";
  std::string ambient = "0.2";
  std::string transparency = "0.25";
  std::string shininess = "0.3";
  std::string emissive = "0.1 0.2 0.3";
  std::string specular = "0.4 0.5 0.6";
};

// Shared by x3d2 and x3d3, so the 2.0 and 3.0 documents carry the same material values and differ
// only in the elements around them.
std::string x3dBody(const X3D& v) {
  return "<app:ambientIntensity>" + v.ambient + "</app:ambientIntensity><app:diffuseColor>" + v.diffuse +
         "</app:diffuseColor><app:emissiveColor>" + v.emissive + "</app:emissiveColor><app:specularColor>" +
         v.specular + "</app:specularColor><app:shininess>" + v.shininess + "</app:shininess><app:transparency>" +
         v.transparency + "</app:transparency>";
}

// The text in more follows the colour values and precedes the targets; ThemeAndTargetRules uses it
// to add isFront. With an empty id the material has no gml:id, which EncodingsAgree needs for its
// anonymous materials.
std::string x3d2(const std::string& id, const std::vector<std::string>& targets, const X3D& v = {},
                 const std::string& more = "") {
  std::string text = "<app:surfaceDataMember><app:X3DMaterial" + (id.empty() ? "" : " gml:id=\"" + id + "\"") + ">" +
                     x3dBody(v) + more;
  for (const std::string& t : targets)
    text += "<app:target>" + t + "</app:target>";
  return text + "</app:X3DMaterial></app:surfaceDataMember>";
}

/// 3.0 frame with the appearance module.
std::string document3a(const std::string& members) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<core:CityModel xmlns:core=\"http://www.opengis.net/citygml/3.0\""
         " xmlns:bldg=\"http://www.opengis.net/citygml/building/3.0\""
         " xmlns:app=\"http://www.opengis.net/citygml/appearance/3.0\""
         " xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n" +
         members + "</core:CityModel>\n";
}

// With local set, the result uses the property that belongs inside a building's members; otherwise
// it is a member of the city model, to be placed beside the building.
std::string appearance3(const std::string& theme, const std::string& surfaceData, bool local = false) {
  const std::string tag = local ? "core:appearance" : "core:appearanceMember";
  return "<" + tag + "><app:Appearance>" + (theme.empty() ? "" : "<app:theme>" + theme + "</app:theme>") +
         surfaceData + "</app:Appearance></" + tag + ">\n";
}

std::string texture3(const std::string& id, const std::string& image, const std::string& associations) {
  return "<app:surfaceData><app:ParameterizedTexture gml:id=\"" + id + "\"><app:imageURI>" + image +
         "</app:imageURI>" + associations + "</app:ParameterizedTexture></app:surfaceData>";
}

// Unlike target2, the ring is an element after the coordinates, and textureParameterization occurs
// at two levels: the outer one holds the association, the inner one the coordinate list.
std::string association3(const std::string& polygon, const std::string& ring, const std::string& coordinates) {
  return "<app:textureParameterization><app:TextureAssociation><app:target>" + polygon +
         "</app:target><app:textureParameterization><app:TexCoordList><app:textureCoordinates>" + coordinates +
         "</app:textureCoordinates><app:ring>" + ring +
         "</app:ring></app:TexCoordList></app:textureParameterization></app:TextureAssociation>"
         "</app:textureParameterization>";
}

std::string x3d3(const std::string& id, const std::vector<std::string>& targets, const X3D& v = {}) {
  std::string text = "<app:surfaceData><app:X3DMaterial gml:id=\"" + id + "\">" + x3dBody(v);
  for (const std::string& t : targets)
    text += "<app:target>" + t + "</app:target>";
  return text + "</app:X3DMaterial></app:surfaceData>";
}

// Five pairs for a closed quad ring: the last repeats the first, so a face is expected to keep
// four.
const std::string SQUARE_UV = "0 0 1 0 1 1 0 1 0 0";

// Owns everything a decode returned. References obtained through mesh() point into results, so the
// Decoded object has to outlive them.
struct Decoded {
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  // Null unless there is exactly one result and it is a geometry. Tests assert on this before they
  // call mesh().
  std::shared_ptr<vrdx::Geometry> geometry() const {
    return results.size() == 1 ? std::dynamic_pointer_cast<vrdx::Geometry>(results[0]) : nullptr;
  }
  // Dereferences geometry() without a check, so a non-null geometry is a precondition. An index
  // past the last mesh throws through at().
  const vrdx::Mesh& mesh(size_t i) const { return *geometry()->getMeshes().at(i); }
};

// Images have to be added before decode(), since each decode builds its resolve map from the
// entries present at that moment. Files, entries and map belong to one test; only the spy and
// gAsked are shared by the suite.
class CityGMLDecoderAppearance : public cgtest::CoreTest {
protected:
  static void SetUpTestSuite() {
    // This static function hides the one of the base class, so the base set-up runs only because
    // it is called here.
    CoreTest::SetUpTestSuite();
    vrdx::ExtensionManager::instance().addFactory(new vrdtest::SpyAdaptorFactory(L"test.CityGMLSpyAdaptor", gAsked));
  }
  void SetUp() override {
    // The spy stays registered between tests, so without this the requests of an earlier test
    // would add to the counts of the next one.
    std::lock_guard<std::mutex> lock(gAsked.mutex);
    gAsked.uris.clear();
  }

  /// Writes a \p side x \p side PNG of one colour as the file of \p key.
  void addImage(const std::wstring& key, int r, int g, int b, int side = 2) {
    VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
    const std::filesystem::path path = mFolder.path() / util::toUTF8FromUTF16(key);
    // A key such as "models/tex/a.png" names folders that do not exist yet in the temporary
    // folder, and saving an image does not create them.
    std::filesystem::create_directories(path.parent_path());
    // The path travels on standard input instead of inside the script text, so blanks or quotes in
    // it, as in "a b.png", need no escaping for Python.
    vrdtest::runPython("import sys\nfrom PIL import Image\nImage.new('RGB', (" + std::to_string(side) + ", " +
                       std::to_string(side) + "), (" + std::to_string(r) + ", " + std::to_string(g) + ", " +
                       std::to_string(b) + ")).save(sys.stdin.read())\n",
                       path.string());
    addEntry(key, path);
  }
  // Maps a key to a file URI without touching the file, so the target need not exist. Only the
  // path is percent-encoded; the key keeps its plain form, for example "models/tex/a b.png" with a
  // real blank.
  void addEntry(const std::wstring& key, const std::filesystem::path& path) {
    mEntries[key] = vrdx::URIUtils::createFileURI(vrdx::URIUtils::percentEncode(util::toUTF16FromOSNarrow(path.string())))
                        ->wstring();
  }

  // Builds a new map from all entries so far. The returned pointer is borrowed from mMap: it holds
  // until the next call replaces the map or the fixture is destroyed.
  const vrdx::ResolveMap* map() {
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    for (const auto& [key, uri] : mEntries)
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), uri.c_str(), true));
    mMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
    return dynamic_cast<const vrdx::ResolveMap*>(mMap.get());
  }

  // Without a decoder argument each call uses a fresh one, so no material survives from an earlier
  // call. Pass one decoder to several calls to see what it keeps between documents.
  Decoded decode(const std::string& document, citygml::CityGMLDecoder* decoder = nullptr,
                 const std::wstring& key = L"models/city.gml") {
    // The document needs an entry under its own key, but its file is never written: the text
    // reaches the decoder through the stream, and the path only gives the key a location.
    if (mEntries.count(key) == 0)
      addEntry(key, mFolder.path() / "models" / "city.gml");
    citygml::CityGMLDecoder own;
    citygml::CityGMLDecoder& d = decoder != nullptr ? *decoder : own;
    Decoded out;
    std::istringstream stream(document);
    d.decode(out.results, stream, nullptr, key, map(), out.warnings);
    return out;
  }

  /// How often the data backend asked the stream adaptors about a URI
  /// ending in \p tail.
  static size_t asked(const std::wstring& tail) {
    // Comparing the end of the URI keeps the random temporary folder out of the tests. The size
    // check comes first because the unsigned subtraction would wrap for a URI shorter than the
    // tail, and compare() would then throw.
    std::lock_guard<std::mutex> lock(gAsked.mutex);
    return static_cast<size_t>(std::count_if(gAsked.uris.begin(), gAsked.uris.end(), [&](const std::wstring& uri) {
      return uri.size() >= tail.size() && uri.compare(uri.size() - tail.size(), tail.size(), tail) == 0;
    }));
  }

  // Holds the image files for the length of one test; the entries below point into it.
  vrdtest::TempFolder mFolder{"vrd-citygml-appearance-"};
  std::map<std::wstring, std::wstring> mEntries;
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> mMap;
};

/// Whether the material's diffuse map holds a valid texture.
bool textured(const vrdx::Material& material) {
  // Only the first map counts. It may be missing or null as well as invalid, so the three checks
  // have to run in this order.
  const auto& maps = material.diffuseMap();
  return !maps.empty() && maps[0] && maps[0]->isValid();
}

/// Per face of the decoded geometry (holes left out), as the appearance
/// oracle prints a polygon: its corners, then its look.
std::string decodedLooks(const vrdx::Geometry& geometry) {
  // Fixed-point text without a negative zero: -0.0004 at three digits prints as "-0.000", which
  // reads back as zero and is printed again as "0.000". Otherwise equal positions could differ as
  // text.
  auto num = [](double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    if (std::strtod(text, nullptr) == 0.0)
      std::snprintf(text, sizeof text, "%.*f", digits, 0.0);
    return std::string(text);
  };
  std::vector<std::string> lines;
  for (const auto& mesh : geometry.getMeshes()) {
    // Holes are faces of their own, listed by index at the face they belong to. All are collected
    // before the second loop, because a hole's index alone does not tell that it is one.
    std::set<uint32_t> holes;
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
      for (uint32_t h = 0; h < mesh->getFaceHolesCount(f); ++h)
        holes.insert(mesh->getFaceHolesIndices(f)[h]);
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      if (holes.count(f) != 0)
        continue;
      std::vector<std::string> corners;
      const uint32_t* v = mesh->getFaceVertexIndices(f);
      for (uint32_t i = 0; i < mesh->getFaceVertexCount(f); ++i) {
        const double* p = &mesh->getVertexCoords()[size_t(v[i]) * 3];
        corners.push_back(num(p[0], 3) + "," + num(p[1], 3) + "," + num(p[2], 3));
      }
      // Sorting makes the line independent of the corner the ring starts at and of its direction.
      // The uvs further down are not sorted and keep the order of the face.
      std::sort(corners.begin(), corners.end());
      std::string line;
      for (const std::string& corner : corners)
        line += (line.empty() ? "" : " ") + corner;
      const vrdx::Material& material = *mesh->getMaterials()[mesh->getFaceMaterialIndices()[f]];
      if (textured(material)) {
        line += " | texture " + util::toUTF8FromUTF16(material.diffuseMap()[0]->getURI()->getBaseName()) + " uvs";
        // A textured face may lack coordinates, or the mesh may have no uv set at all; the line
        // then ends after "uvs".
        const uint32_t* uv = mesh->getUVSetsCount() > 0 ? mesh->getFaceUVIndices(f, 0) : nullptr;
        for (uint32_t i = 0; uv != nullptr && i < mesh->getFaceUVCount(f, 0); ++i)
          line += " " + num(mesh->getUVCoords(0)[size_t(uv[i]) * 2], 6) + " " +
                  num(mesh->getUVCoords(0)[size_t(uv[i]) * 2 + 1], 6);
      } else if (material.diffuseColor() == std::vector<double>{1, 1, 1} && material.opacity() == 1.0 &&
                 material.shininess() == 1.0) {
        line += " | default";
      } else {
        line += " | x3d";
        for (const double c : material.diffuseColor())
          line += " " + num(c, 6);
        line += " opacity " + num(material.opacity(), 6) + " shininess " + num(material.shininess(), 6);
      }
      lines.push_back(line);
    }
  }
  // Lines are ordered by their text, so neither the order of the meshes nor that of the faces
  // matters to the comparison.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i)
    out += lines[i] + (i + 1 < lines.size() ? "\n" : "");
  return out + "\n";
}

/// The appearance oracle (lxml, written from the CityGML appearance model)
/// agrees with the decoded geometry face by face.
void expectOracleAgrees(const std::string& document, const vrdx::Geometry& geometry) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  // The document goes to the oracle unchanged and the two texts have to match exactly, so digits,
  // order and the final newline of decodedLooks() are part of the agreement with the script.
  EXPECT_EQ(vrdtest::runProgram(VRD_PYTHON3, {VRD_CITYGML_APPEARANCE_ORACLE}, document), decodedLooks(geometry));
}

// Ids count from zero: polygons("p", 3) gives p0, p1 and p2.
std::string polygons(const std::string& prefix, int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += polygon(prefix + std::to_string(i));
  return text;
}

// Test ten polygons of one mesh with one texture: one material whose
// diffuse map is the texture, read once; four uv indices per quad face.
TEST_F(CityGMLDecoderAppearance, TenPolygonsShareOneTexture) {
  addImage(L"models/tex/a.png", 200, 10, 10);
  std::string targets;
  // Each polygon gets its own target and ring inside a single texture element, so ten faces refer
  // to one image.
  for (int i = 0; i < 10; ++i)
    targets += target2("#p" + std::to_string(i), "#p" + std::to_string(i) + "r", SQUARE_UV);
  const std::string document = document2(building2("b", lod2MultiSurface(polygons("p", 10))) +
                                          appearance2("rgb", texture2("tex1", "tex/a.png", targets)));
  const Decoded d = decode(document);
  ASSERT_NE(nullptr, d.geometry()) << testing::PrintToString(d.warnings);
  expectOracleAgrees(document, *d.geometry());
  const vrdx::Mesh& mesh = d.mesh(0);
  ASSERT_EQ(1u, mesh.getMaterials().size());
  const auto& maps = mesh.getMaterials()[0]->diffuseMap();
  ASSERT_FALSE(maps.empty());
  ASSERT_TRUE(maps[0]);
  EXPECT_TRUE(maps[0]->isValid());
  // Ten faces use the image, yet it is requested once.
  EXPECT_EQ(1u, asked(L"tex/a.png"));
  // Stops the test if there is no uv set, since the loop below reads set 0. More than one set
  // would pass as well.
  ASSERT_EQ(1u, mesh.getUVSetsCount() >= 1 ? 1u : 0u);
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f)
    EXPECT_EQ(4u, mesh.getFaceUVCount(f, 0)) << f;
  EXPECT_EQ(L"", d.warnings);
}

// Test the X3D values and sharing: two geometries with one X3D material
// hold the same material object; the values widened from float.
TEST_F(CityGMLDecoderAppearance, X3DMaterialValuesAndSharing) {
  const std::string second = "<bldg:lod1MultiSurface><gml:MultiSurface>" + polygon("q1") +
                             "</gml:MultiSurface></bldg:lod1MultiSurface>";
  // One target is written with '#' and one without, so sharing is checked across both forms of
  // reference.
  const std::string document = document2(building2("b", lod2MultiSurface(polygon("p1")) + second) +
                                          appearance2("look", x3d2("m1", {"#p1", "q1"})));
  const Decoded d = decode(document);
  ASSERT_NE(nullptr, d.geometry()) << testing::PrintToString(d.warnings);
  expectOracleAgrees(document, *d.geometry());
  ASSERT_EQ(2u, d.geometry()->getMeshes().size());
  const auto& a = d.mesh(0).getMaterials();
  const auto& b = d.mesh(1).getMaterials();
  ASSERT_EQ(1u, a.size());
  ASSERT_EQ(1u, b.size());
  // Compares addresses, not values: two equal copies of the material would fail here.
  EXPECT_EQ(a[0].get(), b[0].get());
  const vrdx::Material& m = *a[0];
  // Ambient is the diffuse colour times the ambient intensity, multiplied after widening to
  // double: 0.5 times 0.2f gives about 0.1000000015, not 0.1. The diffuse colour is grey, so all
  // three channels are equal.
  const double ambient = double(0.5f) * double(0.2f);
  EXPECT_EQ((std::vector<double>{ambient, ambient, ambient}), m.ambientColor());
  EXPECT_EQ((std::vector<double>{0.5, 0.5, 0.5}), m.diffuseColor());
  // Opacity is the complement of transparency: 1 - 0.25 = 0.75.
  EXPECT_EQ(1.0 - double(0.25f), m.opacity());
  EXPECT_EQ(double(0.3f), m.shininess());
  EXPECT_EQ((std::vector<double>{double(0.1f), double(0.2f), double(0.3f)}), m.emissiveColor());
  EXPECT_EQ((std::vector<double>{double(0.4f), double(0.5f), double(0.6f)}), m.specularColor());
}

// Test which appearance wins: a texture theme over two material themes;
// the first of two texture themes in document order; a material whose
// isFront is false is ignored; a target on the enclosing multi-surface
// colours all its polygons; "#p1" and "p1" both reach p1.
TEST_F(CityGMLDecoderAppearance, ThemeAndTargetRules) {
  addImage(L"models/summer.png", 10, 200, 10);
  addImage(L"models/winter.png", 10, 10, 200);
  X3D red;
  red.diffuse = "1 0 0";
  X3D green;
  green.diffuse = "0 1 0";
  const std::string multi = "<bldg:lod2MultiSurface><gml:MultiSurface gml:id=\"ms\">" + polygon("p1") +
                            polygon("p2") + "</gml:MultiSurface></bldg:lod2MultiSurface>";
  const std::string lone = "<bldg:lod1MultiSurface><gml:MultiSurface>" + polygon("p3") + polygon("p4") +
                           "</gml:MultiSurface></bldg:lod1MultiSurface>";
  // Summer stands before the building and winter after it, so a decoder that read only appearances
  // following the building would fail. Polygon p3 is targeted by summer, winter and green; p4 by
  // green and by the back-face red.
  const std::string document = document2(
      appearance2("summer", texture2("ts", "summer.png", target2("p3", "p3r", SQUARE_UV))) +
      building2("b", multi + lone) + appearance2("winter", texture2("tw", "winter.png", target2("#p3", "#p3r", SQUARE_UV))) +
      appearance2("m1", x3d2("red", {"#ms"}, red)) + appearance2("m2", x3d2("green", {"p3", "p4"}, green)) +
      appearance2("back", x3d2("back", {"p4"}, red, "<app:isFront>false</app:isFront>")));
  const Decoded d = decode(document);
  ASSERT_NE(nullptr, d.geometry()) << testing::PrintToString(d.warnings);
  expectOracleAgrees(document, *d.geometry());
  ASSERT_EQ(2u, d.geometry()->getMeshes().size());
  // p1, p2: red through the multi-surface.
  const vrdx::Mesh& ms = d.mesh(0);
  ASSERT_EQ(1u, ms.getMaterials().size());
  EXPECT_EQ((std::vector<double>{1, 0, 0}), ms.getMaterials()[0]->diffuseColor());
  // p3: the summer texture (first in document order) over the green
  // material; p4: green, the back-face red ignored.
  const vrdx::Mesh& other = d.mesh(1);
  ASSERT_EQ(2u, other.getMaterials().size());
  // Face 0 is p3 and face 1 is p4, in the order the polygons are written; the indices lead from
  // face to material, whatever the order of the material list.
  const auto& faceMaterials = other.getFaceMaterialIndices();
  const auto& p3 = other.getMaterials()[faceMaterials[0]];
  const auto& p4 = other.getMaterials()[faceMaterials[1]];
  ASSERT_FALSE(p3->diffuseMap().empty());
  ASSERT_TRUE(p3->diffuseMap()[0]);
  EXPECT_NE(std::wstring::npos, p3->diffuseMap()[0]->getURI()->wstring().find(L"summer.png"));
  EXPECT_EQ((std::vector<double>{0, 1, 0}), p4->diffuseColor());
  EXPECT_EQ(1u, asked(L"summer.png"));
  // The losing texture is not merely unused: it is never requested.
  EXPECT_EQ(0u, asked(L"winter.png"));
}

// Test defaults and failures: polygons without appearance share one
// default entry; a texture that cannot be resolved gives the default
// material, is tried once, and a mesh mixing it with polygons without
// appearance lists the default twice, under two keys; a target without
// coordinates for a ring gives that face no uvs and no warning.
TEST_F(CityGMLDecoderAppearance, DefaultsAndUnresolvableTextures) {
  addImage(L"models/a.png", 1, 2, 3);
  const Decoded plain = decode(document2(building2("b", lod2MultiSurface(polygons("p", 3)))));
  ASSERT_NE(nullptr, plain.geometry());
  EXPECT_EQ(1u, plain.mesh(0).getMaterials().size());

  // Polygons p0 and p1 use the missing texture, while p2 has no appearance at all, so one mesh
  // holds both kinds of default.
  const std::string targets = target2("#p0", "#p0r", SQUARE_UV) + target2("#p1", "#p1r", SQUARE_UV);
  const Decoded missing = decode(document2(building2("b", lod2MultiSurface(polygons("p", 3))) +
                                           appearance2("", texture2("gone", "missing.png", targets))));
  ASSERT_NE(nullptr, missing.geometry());
  const vrdx::Mesh& mesh = missing.mesh(0);
  // Two list entries, one object: the texture's key and the key for "no appearance" each take a
  // slot, and both point to the same default material.
  ASSERT_EQ(2u, mesh.getMaterials().size());
  EXPECT_EQ(mesh.getMaterials()[0].get(), mesh.getMaterials()[1].get());
  EXPECT_FALSE(textured(*mesh.getMaterials()[0]));
  // Two polygons need the missing image but it is asked for once, so the failure is remembered as
  // well.
  EXPECT_EQ(1u, asked(L"missing.png"));

  // The target reaches p0 but names a ring that p0 does not have. The texture still applies, which
  // makes two materials with the default of p1, but no face has coordinates and so no uv set is
  // created.
  const Decoded mixed = decode(document2(building2("b", lod2MultiSurface(polygons("p", 2))) +
                                         appearance2("", texture2("t", "a.png", target2("#p0", "#other", SQUARE_UV)))));
  ASSERT_NE(nullptr, mixed.geometry());
  EXPECT_EQ(2u, mixed.mesh(0).getMaterials().size());
  EXPECT_EQ(0u, mixed.mesh(0).getUVSetsCount());
  EXPECT_EQ(L"", mixed.warnings);
}

// Test the fitting of coordinates to a quad ring: five pairs (the closing
// one repeated) give four uvs as floats widened; seven drop the surplus
// and three use 0/0, each with its warning.
TEST_F(CityGMLDecoderAppearance, CoordinatesFitTheRing) {
  addImage(L"models/a.png", 1, 2, 3);
  // The warning is a part of the expected text; null means that no warning at all may appear.
  struct Case {
    std::string coordinates;
    size_t uvs;
    const wchar_t* warning;
  };
  // In the first case the fifth pair repeats the first and goes. In the second, pairs six and
  // seven exceed the five ring points. In the third, the fourth corner has no pair and gets 0/0.
  const Case cases[] = {{"0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.1 0.2", 4, nullptr},
                        {"0 0 1 0 1 1 0 1 0 0 0.5 0.5 0.25 0.25", 4, L"Dropping surplus."},
                        {"0 0 1 0 1 1", 4, L"Using 0/0 coordinates."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coordinates);
    const Decoded d = decode(document2(building2("b", lod2MultiSurface(polygon("p1"))) +
                                       appearance2("", texture2("t", "a.png", target2("#p1", "#p1r", c.coordinates)))));
    ASSERT_NE(nullptr, d.geometry());
    const vrdx::Mesh& mesh = d.mesh(0);
    EXPECT_EQ(c.uvs, mesh.getFaceUVCount(0, 0));
    if (c.warning == nullptr) {
      EXPECT_EQ(L"", d.warnings);
      const uint32_t* indices = mesh.getFaceUVIndices(0, 0);
      const std::vector<double>& uv = mesh.getUVCoords(0);
      ASSERT_NE(nullptr, indices);
      // Each uv takes two doubles, so index times two is u and the next entry is v. These two
      // checks cover the first number and the eighth, the last one before the closing pair.
      EXPECT_EQ(double(0.1f), uv[size_t(indices[0]) * 2]);
      EXPECT_EQ(double(0.8f), uv[size_t(indices[3]) * 2 + 1]);
    } else {
      EXPECT_NE(std::wstring::npos, d.warnings.find(c.warning)) << testing::PrintToString(d.warnings);
    }
  }
}

// Test that one building written with 2.0 and with 3.0 appearances, global
// and local, decodes to the same materials and uvs; and that id-less X3D
// materials stay apart.
TEST_F(CityGMLDecoderAppearance, EncodingsAgree) {
  addImage(L"models/a.png", 9, 9, 9);
  X3D blue;
  blue.diffuse = "0 0 1";
  const std::string coords = "0.1 0.1 0.9 0.1 0.9 0.9 0.1 0.9 0.1 0.1";
  const std::string members2 = lod2MultiSurface(polygon("p1") + polygon("p2"));
  const std::string members3 = lod2MultiSurface3(polygon("p1") + polygon("p2"));
  // The same content in both encodings: p1 has the texture, p2 the blue material. Any difference
  // between the summaries therefore comes from the encoding or the place of the appearance.
  const std::string data2 = texture2("t", "a.png", target2("#p1", "#p1r", coords)) + x3d2("m", {"#p2"}, blue);
  const std::string data3 = texture3("t", "a.png", association3("#p1", "#p1r", coords)) + x3d3("m", {"#p2"}, blue);
  // In order: 2.0 global, 2.0 local to the building, 3.0 global, 3.0 local.
  const std::vector<std::string> documents = {
      document2(building2("b", members2) + appearance2("x", data2)),
      document2(building2("b", members2 + "<app:appearance><app:Appearance><app:theme>x</app:theme>" + data2 +
                                   "</app:Appearance></app:appearance>")),
      document3a(building3("b", members3) + appearance3("x", data3)),
      document3a(building3("b", members3 + appearance3("x", data3, true)))};
  std::vector<std::string> summaries;
  for (const std::string& document : documents) {
    const Decoded d = decode(document);
    ASSERT_NE(nullptr, d.geometry()) << testing::PrintToString(d.warnings);
    expectOracleAgrees(document, *d.geometry());
    const vrdx::Mesh& mesh = d.mesh(0);
    // The summary writes coordinates instead of uv indices, so meshes that store them in another
    // order still compare equal. Of the diffuse colour only the blue channel appears; the oracle
    // check above covers all three.
    std::ostringstream s;
    for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
      const auto& material = mesh.getMaterials()[mesh.getFaceMaterialIndices()[f]];
      s << "face " << f << " textured " << textured(*material)
        << " diffuse " << material->diffuseColor()[2] << " uvs";
      const uint32_t* indices = mesh.getFaceUVIndices(f, 0);
      for (uint32_t i = 0; i < mesh.getFaceUVCount(f, 0); ++i)
        s << " " << mesh.getUVCoords(0)[size_t(indices[i]) * 2] << "," << mesh.getUVCoords(0)[size_t(indices[i]) * 2 + 1];
      s << "\n";
    }
    summaries.push_back(s.str());
    EXPECT_EQ(L"", d.warnings);
  }
  // Four equal summaries could all be wrong in the same way, so the first is checked for its
  // content before the others are compared with it.
  EXPECT_NE(std::string::npos, summaries[0].find("face 0 textured 1"));
  EXPECT_NE(std::string::npos, summaries[0].find("face 1 textured 0 diffuse 1")) << summaries[0];
  for (size_t i = 1; i < summaries.size(); ++i)
    EXPECT_EQ(summaries[0], summaries[i]) << i;

  X3D green;
  green.diffuse = "0 1 0";
  // Both materials have no id but differ in colour. If the missing id served as a common cache
  // key, p2 would receive the blue of p1 and the list would have one entry.
  const Decoded anonymous = decode(document2(building2("b", lod2MultiSurface(polygon("p1") + polygon("p2"))) +
                                             appearance2("", x3d2("", {"#p1"}, blue) + x3d2("", {"#p2"}, green))));
  ASSERT_NE(nullptr, anonymous.geometry());
  EXPECT_EQ(2u, anonymous.mesh(0).getMaterials().size());
}

// Test texture keys: relative to the document's key, percent-decoded; a
// reference that climbs inside the key space resolves.
TEST_F(CityGMLDecoderAppearance, TextureKeysAreRelativeToTheDocument) {
  addImage(L"models/tex/a.png", 1, 1, 1);
  addImage(L"models/tex/a b.png", 2, 2, 2);
  addImage(L"models/up.png", 3, 3, 3);
  const std::string targets = target2("#p1", "#p1r", SQUARE_UV);
  // Seen from "models/city.gml", these lead to the keys "models/tex/a.png", "models/tex/a b.png"
  // and "models/up.png"; the last one leaves the folder and enters it again.
  for (const char* url : {"tex/a.png", "tex/a%20b.png", "../models/up.png"}) {
    SCOPED_TRACE(url);
    const Decoded d = decode(document2(building2("b", lod2MultiSurface(polygon("p1"))) +
                                       appearance2("", texture2("t", url, targets))));
    ASSERT_NE(nullptr, d.geometry());
    const auto& maps = d.mesh(0).getMaterials()[0]->diffuseMap();
    ASSERT_FALSE(maps.empty());
    EXPECT_TRUE(maps[0] && maps[0]->isValid()) << testing::PrintToString(d.warnings);
  }
  struct Case {
    const wchar_t* key;
    const wchar_t* url;
    bool mapped;
    bool contained;
  };
  // From "models/", one step up stays within the key space and two steps leave it, also inside an
  // archive. For an unmapped file URI the limit is tighter: one step up already leaves the
  // document's folder. A backslash path and an empty reference are not contained.
  const Case cases[] = {{L"models/city.gml", L"../tex/a.png", true, true},
                        {L"models/city.gml", L"../../tex/a.png", true, false},
                        {L"models/city.gml", L"tex/./../a.png", true, true},
                        {L"a.zip!models/city.gml", L"../../x.png", true, false},
                        {L"file:///home/u/models/city.gml", L"tex/a.png", false, true},
                        {L"file:///home/u/models/city.gml", L"../secret.png", false, false},
                        {L"models/city.gml", L"\\server\\x.png", true, false},
                        {L"models/city.gml", L"", true, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.contained, citygml::isContainedReference(c.key, c.url, c.mapped))
        << testing::PrintToString(std::wstring(c.url));
}

// Test references that leave the document's key space: each is refused with
// the warning, gives the default material, and no adaptor is asked.
TEST_F(CityGMLDecoderAppearance, ForeignReferencesAreRefused) {
  // Has to exist before the list of references, which needs its port, and stays open for the whole
  // loop so that a connection attempt would be noticed.
  const cgtest::LoopbackListener listener;
  const std::string http = "http://127.0.0.1:" + listener.port() + "/x.png";
  // Covers a relative climb, an absolute path, file and http URIs, a drive letter, dots hidden by
  // percent-encoding, which decode to "../../x.png", and a server path with backslashes.
  const std::vector<std::string> urls = {"../../../../etc/hostname", "/etc/hostname", "file:///etc/hostname", http,
                                         "C:/x.png", "%2e%2e/%2e%2e/x.png", "\\\\server\\x.png"};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    const Decoded d = decode(document2(building2("b", lod2MultiSurface(polygon("p1") + polygon("p2"))) +
                                       appearance2("", texture2("t", url, target2("#p1", "#p1r", SQUARE_UV) +
                                                                             target2("#p2", "#p2r", SQUARE_UV)))));
    ASSERT_NE(nullptr, d.geometry());
    // The warning shows the reference after percent-decoding, so the expected text is built from
    // the decoded form. The whole string is compared: two polygons use the texture, but the
    // warning may appear only once.
    std::wstring decoded = util::toUTF16FromOSNarrow(vrdx::URIUtils::percentDecode(url));
    EXPECT_EQ(L"Could not resolve texture " + decoded + L" - error 'reference outside the document's key space'.\n",
              d.warnings);
    EXPECT_FALSE(textured(*d.mesh(0).getMaterials().at(0)));
    // Taken after the decode and released at the end of each pass, so the mutex is free again
    // while the next document is decoded.
    std::lock_guard<std::mutex> lock(gAsked.mutex);
    // The message is evaluated only when the check fails, and then the list has an entry, so
    // front() is valid.
    EXPECT_TRUE(gAsked.uris.empty()) << util::toUTF8FromUTF16(gAsked.uris.front());
  }
  EXPECT_FALSE(listener.reached());
}

// Test that textures and X3D materials share one cache of materials by id:
// an X3D material with a texture's id gets the material built first, and
// materials live across decode calls of one decoder.
TEST_F(CityGMLDecoderAppearance, OneMaterialCacheForTexturesAndMaterials) {
  addImage(L"models/a.png", 5, 6, 7);
  const std::string document =
      document2(building2("b", lod2MultiSurface(polygon("p1") + polygon("p2"))) +
                appearance2("", texture2("same", "a.png", target2("#p1", "#p1r", SQUARE_UV)) + x3d2("same", {"#p2"})));
  citygml::CityGMLDecoder decoder;
  const Decoded first = decode(document, &decoder);
  ASSERT_NE(nullptr, first.geometry());
  const vrdx::Mesh& mesh = first.mesh(0);
  // The texture is built for p1 first, so p2 finds its material under the id "same" and its own
  // X3D values are not used.
  ASSERT_EQ(1u, mesh.getMaterials().size());
  EXPECT_TRUE(textured(*mesh.getMaterials()[0]));
  const Decoded second = decode(document, &decoder);
  ASSERT_NE(nullptr, second.geometry());
  // The first result is still alive here, so its address cannot have been reused and equal
  // pointers mean the same object.
  EXPECT_EQ(mesh.getMaterials()[0].get(), second.mesh(0).getMaterials()[0].get());
  // Counts both decodes: the second one takes the material from the decoder and does not read the
  // image again.
  EXPECT_EQ(1u, asked(L"a.png"));
}

// Test that a georeferenced texture is reported and skipped.
TEST_F(CityGMLDecoderAppearance, GeoreferencedTexturesAreSkipped) {
  // No entry is added for g.png. The exact warning below shows that the decoder reports only the
  // skipped element and does not complain about an image it could not resolve.
  const Decoded d = decode(document2(
      building2("b", lod2MultiSurface(polygon("p1"))) +
      appearance2("", "<app:surfaceDataMember><app:GeoreferencedTexture gml:id=\"geo\"><app:imageURI>g.png"
                      "</app:imageURI><app:target>#p1</app:target></app:GeoreferencedTexture></app:surfaceDataMember>")));
  ASSERT_NE(nullptr, d.geometry());
  EXPECT_EQ(L"Georeferenced texture 'geo' is not decoded.\n", d.warnings);
  // Polygon p1 is targeted only by the skipped texture, so it is treated as having no appearance
  // and gets the single default entry.
  EXPECT_EQ(1u, d.mesh(0).getMaterials().size());
}

} // namespace
