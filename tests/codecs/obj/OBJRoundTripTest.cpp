//===- tests/codecs/obj/OBJRoundTripTest.cpp - Reading what the encoder wrote ===//
//
// The OBJ encoder writes models of a generate call with their library; the
// files, put into a package, decode to the footprints' positions and uvs
// (within the encoder's precisions), to the face sequence tinyobjloader
// reads from the same files, and to the library's material values.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjFaceSequence.h"
#include "codecs/obj/ObjImportSupport.h"
#include "codecs/obj/ObjTestSupport.h"

#include "vrdx/DataBackend.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using objtest::Footprint;

// Runs generated footprints through the OBJ encoder, stores the output in a temporary folder and
// decodes it again through a resolve map whose keys start with "out/". The first test compares the
// decoded geometry with three things: tinyobjloader's reading of the same files, the footprints'
// own vertices, and the material values. The second follows a texture from a source image through
// encoder and decoder to its pixels. In both, the files must be written and entered in the map
// before the map is created and the geometry resolved.
class OBJRoundTripTest : public objtest::ObjGenerateTest {};

// Test two textured quads and a heptagon written with normals: every
// decoded corner lies on a footprint corner within the vertex precision,
// the face sequence equals tinyobjloader's, and each face's material has
// the library's diffuse colour.
TEST_F(OBJRoundTripTest, EncodedFilesDecodeToTheirContent) {
  Footprint quad = objtest::rectangle(0.125, 0.5, 2.25, 1.75, L"Quad");
  quad.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
  quad.uvIndices = {0, 1, 2, 3};
  Footprint far = objtest::rectangle(10, -3, 11.5, -2, L"Far");
  far.uvs = {0.25, 0.25, 0.25, 0.75, 0.75, 0.75, 0.75, 0.25};
  far.uvIndices = {0, 1, 2, 3};
  Footprint heptagon;
  for (int i = 0; i < 7; ++i) {
    // The angle runs backwards so that the heptagon faces up. Seen from its centre, corner 0 lies
    // at (3, 0, 0) and corner 1 at about (1.87, 0, -2.35); their cross product has a positive y.
    // With a positive angle the normal would point down and the check for a normal y of 1 below
    // would fail.
    const double a = -2.0 * M_PI * i / 7.0;
    heptagon.vertices.insert(heptagon.vertices.end(), {20 + 3 * std::cos(a), 0.0, 3 * std::sin(a)});
    heptagon.indices.push_back(uint32_t(i));
  }
  heptagon.faceCounts = {7};
  heptagon.name = L"Heptagon";
  const std::vector<Footprint> footprints = {quad, far, heptagon};
  // The normals must be asked for here, as the count of 15 normal corners at the end of the
  // comparison depends on them.
  const std::vector<objtest::Block> blocks = generateBlocks(
      footprints, [](vrd::AttributeMapBuilder& options) { options.setString(L"vertexNormals", L"SET_ALL"); });

  vrdtest::TempFolder folder("vrd-obj-roundtrip-");
  vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  std::vector<std::wstring> models;
  for (const objtest::Block& block : blocks) {
    const std::filesystem::path path = folder.path() / util::toUTF8FromUTF16(block.name);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before either reader opens it. Binary mode keeps the line ends as the encoder wrote them.
    std::ofstream(path, std::ios::binary) << block.text;
    // The prefix exists only in the map, not on disk. It is four characters long, and the
    // substr(4) calls below rely on that to get back from a key to the file name; change both
    // together.
    const std::wstring key = L"out/" + block.name;
    const std::wstring uri = vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path.string()))->wstring();
    ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), uri.c_str(), true));
    if (path.extension() == ".obj")
      models.push_back(key);
  }
  // The three footprints are expected to share one OBJ file. The code below looks at models[0]
  // only, so a second model would go unchecked without this.
  ASSERT_EQ(1u, models.size());
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(builder->createResolveMap());
  std::wstring warnings;
  const std::shared_ptr<vrdx::Geometry> geometry = vrdx::DataBackend::resolveGeometry(
      nullptr, models[0], dynamic_cast<const vrdx::ResolveMap*>(map.get()), &warnings);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(L"", warnings);

  // The encoder's material is named like the default one: names are kept.
  const std::vector<objtest::FaceRecord> faces = objtest::facesOf(*geometry, L"\x01");
  std::string error;
  // Reads the same file from disk without the resolve map, so the two face lists come from
  // independent readers.
  const std::vector<objtest::FaceRecord> expected =
      objtest::tinyObjFaces(folder.path() / util::toUTF8FromUTF16(models[0].substr(4)), error);
  ASSERT_EQ(expected.size(), faces.size()) << error;
  // One face per footprint, so polygons have to come back whole. Split into triangles, the two
  // quads and the heptagon would give 2 + 2 + 5 = 9 faces.
  ASSERT_EQ(3u, faces.size());
  size_t uvCorners = 0, normalCorners = 0;
  for (size_t f = 0; f < faces.size(); ++f) {
    // Has to be fatal, since the loop below uses one corner index for both lists.
    ASSERT_EQ(expected[f].corners.size(), faces[f].corners.size());
    EXPECT_EQ(expected[f].material, faces[f].material);
    EXPECT_NE("", faces[f].material);
    for (size_t c = 0; c < faces[f].corners.size(); ++c) {
      const objtest::Corner& corner = faces[f].corners[c];
      EXPECT_TRUE(objtest::near(expected[f].corners[c].position, corner.position));
      EXPECT_TRUE(objtest::near(expected[f].corners[c].uv, corner.uv));
      EXPECT_TRUE(objtest::near(expected[f].corners[c].normal, corner.normal));
      uvCorners += corner.uv.empty() ? 0 : 1;
      normalCorners += corner.normal.empty() ? 0 : 1;
      // On a footprint corner within the written precision.
      bool onCorner = false;
      // Looks for the corner among the vertices of all footprints, so no order of faces is
      // assumed. The tolerance is half a thousandth, which admits rounding to three decimals: the
      // heptagon's corner 1 has x = 21.87047, and 21.870 is off by 0.00047.
      for (const Footprint& footprint : footprints)
        for (size_t v = 0; v + 2 < footprint.vertices.size(); v += 3)
          onCorner = onCorner || (std::abs(footprint.vertices[v] - corner.position[0]) <= 0.0005 &&
                                  std::abs(footprint.vertices[v + 1] - corner.position[1]) <= 0.0005 &&
                                  std::abs(footprint.vertices[v + 2] - corner.position[2]) <= 0.0005);
      EXPECT_TRUE(onCorner) << "face " << f << " corner " << c;
      // A corner without a normal has an empty vector, which must not be indexed. The total
      // checked after the loop keeps this condition from hiding lost normals.
      if (!corner.normal.empty()) {
        EXPECT_NEAR(1.0, corner.normal[1], 0.001);
      }
    }
  }
  // The two quads bring four uv corners each. This is a lower bound, so uvs on the heptagon, which
  // was given none, would not fail the test.
  EXPECT_LE(8u, uvCorners);
  // Exact, unlike the uv count: 4 + 4 + 7 corners, each with a normal.
  EXPECT_EQ(15u, normalCorners);

  // Material values: the library's diffuse colours as tinyobjloader reads them.
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn;
  // The last argument turns triangulation off. The folder is passed with a trailing slash so that
  // the library's name can be appended to it directly.
  ASSERT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &error,
                               (folder.path() / util::toUTF8FromUTF16(models[0].substr(4))).c_str(),
                               (folder.path().string() + "/").c_str(), false));
  for (const auto& mesh : geometry->getMeshes())
    for (const auto& material : mesh->getMaterials()) {
      const std::string name = util::toUTF8FromUTF16(material->getString(L"name"));
      const auto peer = std::find_if(materials.begin(), materials.end(),
                                     [&name](const tinyobj::material_t& m) { return m.name == name; });
      // Fatal because peer is dereferenced next. The lookup by name works only as long as the
      // decoder keeps the names the library uses.
      ASSERT_NE(materials.end(), peer) << name;
      EXPECT_TRUE(objtest::near({peer->diffuse[0], peer->diffuse[1], peer->diffuse[2]},
                                material->getFloatArray(L"diffuseColor")))
          << name;
      // This tolerance is finer than float rounding: 0.3 held as a float is off by about 1.2e-8.
      // It therefore suits values such as 1, which float and double hold alike.
      EXPECT_NEAR(peer->dissolve, material->getFloat(L"opacity"), 1e-9) << name;
      EXPECT_NEAR(peer->shininess, material->getFloat(L"shininess"), 1e-9) << name;
    }
}

// Test a textured footprint: the texture the encoder writes beside the
// library decodes, through map_Kd, to the source image's pixels.
TEST_F(OBJRoundTripTest, TexturePixelsSurvive) {
  vrdtest::TempFolder folder("vrd-obj-roundtrip-");
  const std::filesystem::path source = folder.path() / "source.png";
  // Three by two pixels of a single colour, so the expected bytes do not depend on row order,
  // while the three different channel values would reveal swapped channels.
  std::ofstream(source, std::ios::binary) << objtest::makePNG(3, 2, 200, 100, 50);
  const std::wstring sourceUri = vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(source.string()))->wstring();
  Footprint quad = objtest::rectangle(0, 0, 2, 1, L"Quad");
  quad.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
  quad.uvIndices = {0, 1, 2, 3};
  // sourceUri is declared before the footprint and outlives it, so the pointer stays valid even if
  // it is stored without a copy.
  quad.textures = {sourceUri.c_str()};
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
  ASSERT_EQ(vrd::STATUS_OK, generate(
                                {quad}, [](vrd::AttributeMapBuilder&) {}, *callbacks));

  // A folder of its own keeps the encoder's output apart from source.png. Only files from here
  // enter the map, so the decoder has to find the texture the encoder wrote.
  const std::filesystem::path package = folder.path() / "package";
  vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  std::wstring model;
  for (size_t i = 0; i < callbacks->getNumBlocks(); ++i) {
    size_t size = 0;
    const uint8_t* bytes = callbacks->getBlock(i, &size);
    const std::wstring name = callbacks->getBlockName(i);
    const std::filesystem::path path = package / util::toUTF8FromUTF16(name);
    // A block name may contain folders, and an output stream does not create them. For a plain
    // name this creates the package folder itself.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    const std::wstring uri = vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path.string()))->wstring();
    ASSERT_EQ(vrd::STATUS_OK, builder->addEntry((L"out/" + name).c_str(), uri.c_str(), true));
    if (path.extension() == ".obj")
      model = L"out/" + name;
  }
  ASSERT_FALSE(model.empty());
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(builder->createResolveMap());
  std::wstring warnings;
  const std::shared_ptr<vrdx::Geometry> geometry =
      vrdx::DataBackend::resolveGeometry(nullptr, model, dynamic_cast<const vrdx::ResolveMap*>(map.get()), &warnings);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(L"", warnings);
  const auto& material = geometry->getMeshes().at(0)->getMaterials().at(0);
  const std::shared_ptr<vrdx::Texture> texture = material->getTexture(L"diffuseMap", 0);
  // Checks the pointer before calling through it, and is fatal because the lines below use the
  // texture.
  ASSERT_TRUE(texture && texture->isValid());
  ASSERT_EQ(3u, texture->getWidth());
  ASSERT_EQ(2u, texture->getHeight());
  // The pixel loop reads three bytes per pixel, which holds only for this format.
  ASSERT_EQ(vrdx::Texture::RGB8, texture->getFormat());
  const auto* pixels = static_cast<const uint8_t*>(texture->getBuffer());
  // Six pixels are 3 * 2, tightly packed in 18 bytes; the last one, p = 5, reads bytes 15 to 17.
  for (size_t p = 0; p < 6; ++p) {
    EXPECT_EQ(200, pixels[3 * p]) << p;
    EXPECT_EQ(100, pixels[3 * p + 1]) << p;
    EXPECT_EQ(50, pixels[3 * p + 2]) << p;
  }
}

} // namespace
