//===- tests/codecs/citygml/CityGMLRoundTripTest.cpp - Decode, generate, decode ===//
//
// A textured 2.0 and a textured 3.0 document decoded as an initial shape's
// geometry, generated through the example rule (which hands its footprint
// to a leaf) with the CityGML encoder, and decoded again: the meshes, their
// coordinates, X3D values, texture names and coordinates survive; the
// packaged CityGML library reads the 2.0 output with the same polygons.
//
//===----------------------------------------------------------------------===//
#include "CityGMLFixtures.h"
#include "DocumentFixtures.h"
#include "DocumentOracles.h"
#include "ScriptedCallbacks.h"

#include "codecs/citygml/CityGMLDecoder.h"

#include "support/ObjGeneration.h"

#include "vrd/CacheObject.h"
#include "vrd/Generate.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vrdtest::citygml;
using CityGMLRoundTrip = cgtest::CoreTest;

// Five uv pairs, the last repeating the first, so they match the five positions of the closed ring
// that quad() writes. All values are multiples of 1/8 and so exact in binary. Both fixtures give
// this list to p1 and p4.
const std::string COORDS = "0.125 0.25 0.875 0.25 0.875 0.75 0.125 0.75 0.125 0.25";

// A sloped rectangle 1.5 wide that rises from y 0, z 0 to y 2, z 3. For x = 3 the ring is 3 0 0,
// 4.5 0 0, 4.5 2 3, 3 2 3 and again 3 0 0. The fixtures use x = 0, 3, 6 and 10, which leaves a gap
// between neighbours, so no two polygons share a corner. They refer to the ring as the polygon id
// followed by "r".
std::string quad(const std::string& id, double x) {
  char text[256];
  std::snprintf(text, sizeof text, "%g 0 0 %g 0 0 %g 2 3 %g 2 3 %g 0 0", x, x + 1.5, x + 1.5, x, x);
  return polygonWithRing(id, posList(text));
}

// Four polygons with three kinds of look: p1 and p4 carry the texture, p2 the X3D colours and p3
// nothing. p4 sits in a wall surface, the others directly in the building, so semantic surfaces
// are covered as well.
std::string fixture2() {
  const std::string wall = "<bldg:boundedBy><bldg:WallSurface gml:id=\"w\">" +
                           std::string("<bldg:lod2MultiSurface><gml:MultiSurface>") + quad("p4", 10) +
                           "</gml:MultiSurface></bldg:lod2MultiSurface></bldg:WallSurface></bldg:boundedBy>";
  return document2(
      building2("b1", lod2MultiSurface(quad("p1", 0) + quad("p2", 3) + quad("p3", 6)) + wall) +
      "<app:appearanceMember><app:Appearance><app:theme>look</app:theme>"
      "<app:surfaceDataMember><app:ParameterizedTexture gml:id=\"t\"><app:imageURI>tex/a.png</app:imageURI>"
      "<app:target uri=\"#p1\"><app:TexCoordList><app:textureCoordinates ring=\"#p1r\">" +
      COORDS +
      "</app:textureCoordinates></app:TexCoordList></app:target>"
      "<app:target uri=\"#p4\"><app:TexCoordList><app:textureCoordinates ring=\"#p4r\">" +
      COORDS +
      "</app:textureCoordinates></app:TexCoordList></app:target></app:ParameterizedTexture></app:surfaceDataMember>"
      "<app:surfaceDataMember><app:X3DMaterial gml:id=\"m\"><app:diffuseColor>0.75 0.25 0.125</app:diffuseColor>"
      "<app:shininess>0.4</app:shininess><app:transparency>0.1</app:transparency><app:target>#p2</app:target>"
      "</app:X3DMaterial></app:surfaceDataMember></app:Appearance></app:appearanceMember>\n");
}

// The same polygons and looks as in fixture2(), spelled in 3.0 terms, so that one test body serves
// both versions. The root element opened in the frame is closed by the last literal of the return
// statement, so the two must change together.
std::string fixture3() {
  const std::string frame = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<core:CityModel xmlns:core=\"http://www.opengis.net/citygml/3.0\""
                            " xmlns:bldg=\"http://www.opengis.net/citygml/building/3.0\""
                            " xmlns:con=\"http://www.opengis.net/citygml/construction/3.0\""
                            " xmlns:app=\"http://www.opengis.net/citygml/appearance/3.0\""
                            " xmlns:gml=\"http://www.opengis.net/gml/3.2\">\n";
  const std::string wall = "<core:boundary><con:WallSurface gml:id=\"w\"><core:lod2MultiSurface><gml:MultiSurface>" +
                           quad("p4", 10) + "</gml:MultiSurface></core:lod2MultiSurface></con:WallSurface></core:boundary>";
  // Each gml:id has to be unique in the document, so the polygon name is appended to both ids:
  // "p1" gives "tap1" and "tcp1", with target "#p1" and ring "#p1r". Unlike 2.0, the ring is named
  // by an element after the coordinates, not by an attribute on them.
  auto association = [](const std::string& polygon) {
    return "<app:textureParameterization><app:TextureAssociation gml:id=\"ta" + polygon + "\"><app:target>#" +
           polygon + "</app:target><app:textureParameterization><app:TexCoordList gml:id=\"tc" + polygon +
           "\"><app:textureCoordinates>" + COORDS + "</app:textureCoordinates><app:ring>#" + polygon +
           "r</app:ring></app:TexCoordList></app:textureParameterization></app:TextureAssociation>"
           "</app:textureParameterization>";
  };
  return frame + building3("b1", wall + lod2MultiSurface3(quad("p1", 0) + quad("p2", 3) + quad("p3", 6))) +
         "<core:appearanceMember><app:Appearance gml:id=\"ap\"><app:theme>look</app:theme>"
         "<app:surfaceData><app:ParameterizedTexture gml:id=\"t\"><app:imageURI>tex/a.png</app:imageURI>" +
         association("p1") + association("p4") +
         "</app:ParameterizedTexture></app:surfaceData>"
         "<app:surfaceData><app:X3DMaterial gml:id=\"m\"><app:diffuseColor>0.75 0.25 0.125</app:diffuseColor>"
         "<app:shininess>0.4</app:shininess><app:transparency>0.1</app:transparency><app:target>#p2</app:target>"
         "</app:X3DMaterial></app:surfaceData></app:Appearance></core:appearanceMember>\n</core:CityModel>\n";
}

// Anything that would round to zero is replaced by a plain 0.0 first. Otherwise -1e-7 would print
// as "-0.000000" and differ as text from "0.000000".
std::string round6(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", std::fabs(value) < 5e-7 ? 0.0 : value);
  return text;
}

// Coarser than round6() because it serves positions, which may pick up small errors on the way
// through generation. The zero rule is the same at this precision: -0.0004 gives "0.000", not
// "-0.000".
std::string round3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", std::fabs(value) < 5e-4 ? 0.0 : value);
  return text;
}

// Drops each bracketed part together with its brackets, so "wall[3]" becomes "wall". Brackets do
// not nest: the first closing one ends the part. An opening bracket without a partner drops the
// rest of the name.
std::wstring withoutIndexTexts(const std::wstring& name) {
  std::wstring out;
  bool inside = false;
  for (const wchar_t c : name) {
    if (c == L'[')
      inside = true;
    else if (c == L']')
      inside = false;
    else if (!inside)
      out += c;
  }
  return out;
}

/// Per mesh (sorted): its name without index texts and its faces with
/// their corners, look and uvs.
std::vector<std::string> summary(const vrdx::Geometry& geometry) {
  std::vector<std::string> meshes;
  for (const auto& mesh : geometry.getMeshes()) {
    std::ostringstream s;
    s << util::toUTF8FromUTF16(withoutIndexTexts(mesh->getName())) << " faces " << mesh->getFaceCount() << "\n";
    std::vector<std::string> faces;
    // The corners of a face are written in their stored order, so a changed winding or starting
    // corner counts as a difference. Vertex indices themselves are left out, since a rewritten
    // mesh may number its vertices differently.
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      std::ostringstream face;
      const uint32_t* v = mesh->getFaceVertexIndices(f);
      for (uint32_t i = 0; i < mesh->getFaceVertexCount(f); ++i)
        for (int k = 0; k < 3; ++k)
          face << round3(mesh->getVertexCoords()[size_t(v[i]) * 3 + k]) << (k == 2 ? ";" : ",");
      const auto& material = mesh->getMaterials()[mesh->getFaceMaterialIndices()[f]];
      const auto& maps = material->diffuseMap();
      // A valid first diffuse map decides the form of the line. A textured face is then compared
      // by base name and uvs alone: its colour, opacity and shininess are not recorded, nor is the
      // folder of the image.
      if (!maps.empty() && maps[0] && maps[0]->isValid()) {
        face << " texture " << util::toUTF8FromUTF16(maps[0]->getURI()->getBaseName()) << " uvs";
        // Without a uv set the pointer stays null and the loop below writes nothing, so a texture
        // that lost its coordinates still shows up as a difference.
        const uint32_t* uv = mesh->getUVSetsCount() > 0 ? mesh->getFaceUVIndices(f, 0) : nullptr;
        for (uint32_t i = 0; uv != nullptr && i < mesh->getFaceUVCount(f, 0); ++i)
          face << " " << round6(mesh->getUVCoords(0)[size_t(uv[i]) * 2]) << ","
               << round6(mesh->getUVCoords(0)[size_t(uv[i]) * 2 + 1]);
      } else {
        face << " diffuse";
        for (const double c : material->diffuseColor())
          face << " " << round6(float(c));
        face << " opacity " << round6(float(material->opacity())) << " shininess "
             << round6(float(material->shininess()));
      }
      faces.push_back(face.str());
    }
    // Faces are sorted within their mesh, and the mesh texts after that, so neither order takes
    // part in the comparison. Duplicates stay in the list, so a doubled face or mesh is noticed.
    std::sort(faces.begin(), faces.end());
    for (const std::string& face : faces)
      s << "  " << face << "\n";
    meshes.push_back(s.str());
  }
  std::sort(meshes.begin(), meshes.end());
  return meshes;
}

// A folder on disk with the resolve map that leads to its files. The test uses one for the input
// and a second for the generated files, so the second decoding can find only what the encoder
// wrote.
class Package {
public:
  // The key doubles as the relative path, so its folders are created first. The stream is a
  // temporary that closes at the end of its statement, which puts the bytes on disk before
  // anything reads them. Adding a key again replaces both file and entry.
  void addFile(const std::wstring& key, const std::string& bytes) {
    const std::filesystem::path path = mFolder.path() / util::toUTF8FromUTF16(key);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    mEntries[key] = vrdx::URIUtils::createFileURI(vrdx::URIUtils::percentEncode(util::toUTF16FromOSNarrow(path.string())))
                        ->wstring();
  }
  // Builds a new map from the entries present at the time of the call, so files must be added
  // before. The returned pointer is not the caller's to release: mMap holds it until the next
  // map() or decode() replaces it.
  const vrd::ResolveMap* map() {
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    for (const auto& [key, uri] : mEntries)
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), uri.c_str(), true));
    mMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
    return mMap.get();
  }
  // Opens the document straight from the folder, while the key and the resolve map let the decoder
  // find what the document refers to. The result is null unless there is exactly one content
  // object and it is a geometry. This call also replaces the map that an earlier map() returned.
  std::shared_ptr<vrdx::Geometry> decode(const std::wstring& key, std::wstring& warnings) {
    const vrd::ResolveMap* resolveMap = map();
    std::ifstream file(mFolder.path() / util::toUTF8FromUTF16(key), std::ios::binary);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    citygml::CityGMLDecoder decoder;
    decoder.decode(results, file, nullptr, key, dynamic_cast<const vrdx::ResolveMap*>(resolveMap), warnings);
    return results.size() == 1 ? std::dynamic_pointer_cast<vrdx::Geometry>(results[0]) : nullptr;
  }

  vrdtest::TempFolder mFolder{"vrd-citygml-roundtrip-"};
  std::map<std::wstring, std::wstring> mEntries;
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> mMap;
};

// The script takes the target path from its standard input, so the path needs no quoting inside
// the Python text. The bytes are read back before the local folder object goes out of scope.
std::string pngBytes() {
  vrdtest::TempFolder folder("vrd-citygml-png-");
  const std::string path = (folder.path() / "a.png").string();
  vrdtest::runPython("import sys\nfrom PIL import Image\nImage.new('RGB', (4, 4), (180, 40, 20)).save(sys.stdin.read())\n",
                     path);
  return vrdtest::readFile(path);
}

// Test the round trip of both fixtures.
TEST_F(CityGMLRoundTrip, MaterialsTexturesAndCoordinatesSurvive) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  const std::string png = pngBytes();
  const std::string example = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb");
  for (const int version : {2, 3}) {
    SCOPED_TRACE(version);
    Package input;
    // The image URI in the document is "tex/a.png", relative to the document, so the texture has
    // to lie under the same "models" folder.
    input.addFile(L"models/city.gml", version == 2 ? fixture2() : fixture3());
    input.addFile(L"models/tex/a.png", png);
    input.addFile(L"bin/Example.srb", example);
    std::wstring warnings;
    const auto decoded = input.decode(L"models/city.gml", warnings);
    ASSERT_NE(nullptr, decoded) << util::toUTF8FromUTF16(warnings);
    EXPECT_EQ(L"", warnings);

    // The decoded geometry as an initial shape of the example rule.
    const vrd::ResolveMap* map = input.map();
    // Taken after decode(), because decode() builds a new map and would replace this one while the
    // shape builder still uses it.
    vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> cache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
    vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    ASSERT_EQ(vrd::STATUS_OK, builder->resolveGeometry(L"models/city.gml", map, cache.get()));
    const objtest::Map attributes = objtest::makeMap([](vrd::AttributeMapBuilder&) {});
    ASSERT_EQ(vrd::STATUS_OK,
              builder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, L"city", attributes.get(), map));
    const vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape(builder->createInitialShape());
    const objtest::Map options = objtest::validate(
        L"com.ostrell.vrd.codecs.CityGMLEncoder",
        objtest::makeMap([](vrd::AttributeMapBuilder& b) { b.setString(L"baseName", L"out"); }).get());
    ASSERT_TRUE(options);
    cgtest::ScriptedCallbacks callbacks;
    // These three arrays are read by position: options.get() holds the validated options of the
    // one encoder in ids. The counts of 1 in the call belong to them.
    const vrd::InitialShape* shapes[] = {shape.get()};
    const vrd::AttributeMap* maps[] = {options.get()};
    const wchar_t* ids[] = {L"com.ostrell.vrd.codecs.CityGMLEncoder"};
    ASSERT_EQ(vrd::STATUS_OK, vrd::generate(shapes, 1, nullptr, ids, 1, maps, &callbacks, cache.get(),
                                            static_cast<const vrd::OcclusionSet*>(nullptr)));
    const std::string written = callbacks.output(L"out.gml");
    ASSERT_FALSE(written.empty());
    // The options set only the base name, not a version, so the encoder has to take the version
    // from the decoded input.
    EXPECT_NE(std::string::npos, written.find(version == 2 ? "http://www.opengis.net/citygml/2.0"
                                                           : "http://www.opengis.net/citygml/3.0"));
    cgtest::expectWellFormed(written);

    Package output;
    // Document and texture files go into the same folder under the names the encoder gave them, so
    // that relative image references resolve as they were written.
    for (size_t i = 0; i < callbacks.names.size(); ++i)
      output.addFile(L"out/" + callbacks.names[i], callbacks.bytes[i]);
    std::wstring again;
    const auto redecoded = output.decode(L"out/out.gml", again);
    ASSERT_NE(nullptr, redecoded) << util::toUTF8FromUTF16(again);
    EXPECT_EQ(L"", again);
    const std::vector<std::string> before = summary(*decoded);
    const std::vector<std::string> after = summary(*redecoded);
    EXPECT_EQ(before, after);

    if (version == 2) {
      VRD_REQUIRE_PROGRAM(std::string(VRD_CITYGML_ORACLE), "Debian package libcitygml-dev");
      size_t polygons = 0;
      for (const std::string& line : cgtest::libraryObjects(written)) {
        const size_t at = line.find(" polygons=");
        // The searched text is 10 characters long, so the substring starts at the number, and
        // stoul stops at the first character that is no digit. A line ending in " polygons=3" adds
        // 3.
        polygons += std::stoul(line.substr(at + 10));
      }
      // p1 to p4, one polygon each: nothing was merged, split or dropped.
      EXPECT_EQ(4u, polygons);
    }
  }
}

} // namespace
