//===- tests/codecs/gltf/GltfMaterialReaderTest.cpp - glTF materials in ----===//
//
// glTF materials decoded through the data backend into materials of the
// built-in PBR shader: factors, alpha modes, textures from image files (made
// by PIL), transforms, the specular-glossiness extension, the uv sets the
// slots use and the fallback of a material that cannot be read.
//
//===----------------------------------------------------------------------===//
#include "tests/codecs/gltf/GltfImportSupport.h"

#include "tests/support/PythonOracle.h"

#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

/// Writes the images into \p folder and answers the base64 text of a
/// triangle buffer: positions (36 bytes), TEXCOORD_0 (24, all 0.1) and
/// TEXCOORD_1 (24, all 0.9).
const char* const IMAGES_PYTHON = R"(
import base64, struct, sys
from PIL import Image
folder = sys.stdin.read()
Image.new('RGBA', (2, 3), (10, 20, 30, 40)).save(folder + '/rgba.png')
Image.new('RGB', (4, 2), (200, 100, 50)).save(folder + '/rgb.png')
Image.new('RGB', (1, 1), (1, 2, 3)).save(folder + '/a b.png')
Image.new('RGB', (8, 8), (90, 90, 90)).save(folder + '/grey.jpg')
data = struct.pack('<9f', 0, 0, 0, 1, 0, 0, 0, 1, 0) + struct.pack('<6f', *[0.1] * 6) + struct.pack('<6f', *[0.9] * 6)
sys.stdout.write(base64.b64encode(data).decode())
)";

// Fixture for the material tests. SetUp puts real image files and a base64 vertex buffer in place,
// asset() wraps JSON fragments into a whole document, decodeText() writes and decodes it, and
// material() picks the result for one mesh.
class GltfMaterialReaderTest : public gltftest::GltfImportTest {
protected:
  void SetUp() override {
    gltftest::GltfImportTest::SetUp();
    // The script takes the folder on stdin, saves the images there and prints the buffer's base64
    // text. The 84 bytes encode to 112 characters without padding, and asset() pastes them into a
    // data URI.
    mBuffer = vrdtest::runPython(IMAGES_PYTHON, mOwnFolder.path().string());
    // Python wrote these files, not addOwnFile, so their keys have to be registered here or the
    // decoder could not resolve them. The key of "a b.png" keeps its plain space, while
    // fileURIText percent-encodes the value.
    for (const char* name : {"rgba.png", "rgb.png", "a b.png", "grey.jpg"})
      mOwnFiles[L"own/" + util::toUTF16FromOSNarrow(name)] = gltftest::fileURIText(mOwnFolder.path() / name);
  }

  /// One triangle primitive per entry of \p primitiveMaterials.
  std::string asset(const std::string& materials, const std::string& textures, const std::string& images,
                    const std::vector<int>& primitiveMaterials = {0}) const {
    // Every primitive uses the same three accessors and differs in its material index alone, so
    // differences between the decoded meshes come from the materials.
    std::string primitives;
    for (size_t i = 0; i < primitiveMaterials.size(); ++i)
      primitives += std::string(i ? "," : "") + R"({"attributes":{"POSITION":0,"TEXCOORD_0":1,"TEXCOORD_1":2},)" +
                    R"("material":)" + std::to_string(primitiveMaterials[i]) + "}";
    // The arguments are pasted between the array brackets as they are: pass comma-separated JSON
    // objects without brackets, or "" for an empty array. The views cut the buffer at 0, 36 and
    // 60, which must match the order the Python script packs: 36 + 24 + 24 = 84 bytes.
    return R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_texture_transform",)"
           R"("KHR_materials_pbrSpecularGlossiness"],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},)"
           R"({"bufferView":1,"componentType":5126,"count":3,"type":"VEC2"},)"
           R"({"bufferView":2,"componentType":5126,"count":3,"type":"VEC2"}],)"
           R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":24},)"
           R"({"buffer":0,"byteOffset":60,"byteLength":24}],)"
           R"("buffers":[{"byteLength":84,"uri":"data:application/octet-stream;base64,)" +
           mBuffer + R"("}],"meshes":[{"primitives":[)" + primitives +
           R"(]}],"nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"materials":[)" + materials + R"(],"textures":[)" +
           textures + R"(],"images":[)" + images + "]}";
  }

  /// Decodes \p text as "own/<name>".
  gltftest::Decoded decodeText(const std::string& name, const std::string& text) {
    // The file must be added first, because decodeKey builds its resolve map from mOwnFiles. Loops
    // may reuse one name: the file is written again for each case and decoding uses no cache.
    addOwnFile(name, text);
    return decodeKey(L"own/" + util::toUTF16FromOSNarrow(name));
  }

  // Answers null when the decode gave no geometry or too few meshes, so that a test can assert on
  // it. The tests here rely on meshes coming in the order of primitiveMaterials.
  static std::shared_ptr<vrdx::Material> material(const gltftest::Decoded& decoded, size_t mesh = 0) {
    if (!decoded.geometry || decoded.geometry->getMeshes().size() <= mesh)
      return nullptr;
    return decoded.geometry->getMeshes()[mesh]->getMaterials().at(0);
  }

  // Base64 text of the triangle buffer, set by SetUp before any call of asset().
  std::string mBuffer;
};

// The sizes differ (2x3, 4x2, 1x1, 8x8), so a decoded width tells which image reached a slot.
const std::string FOUR_IMAGES = R"({"uri":"rgba.png"},{"uri":"rgb.png"},{"uri":"a%20b.png"},{"uri":"grey.jpg"})";
// Texture i uses image i, so an index in a material can be read directly as a position in
// FOUR_IMAGES.
const std::string FOUR_TEXTURES = R"({"source":0},{"source":1},{"source":2},{"source":3})";

TEST_F(GltfMaterialReaderTest, FactorsAndAlphaModes) {
  struct Case {
    std::string material;
    double diffuse;
    double opacity;
    std::wstring mode;
    double cutoff; // NaN: the shader's default
  };
  // The exponent is 1/2.2: a linear factor of 0.5 is expected as about 0.7297 in the material,
  // while 0 and 1 stay as they are.
  const double gamma = std::pow(0.5, 0.45454545454545453);
  // In order: an alpha of 0.8 is kept as opacity even in opaque mode, an alpha of 1.7 is clamped
  // to 1, a cutoff counts with MASK, and the same cutoff is ignored with OPAQUE.
  const Case cases[] = {
      {R"({"name":"m","pbrMetallicRoughness":{"baseColorFactor":[0.5,0.5,0.5,0.8]}})", gamma, 0.8, L"opaque", NAN},
      {R"({"pbrMetallicRoughness":{"baseColorFactor":[0.5,0.5,0.5,1.7]},"alphaMode":"BLEND"})", gamma, 1, L"blend",
       NAN},
      {R"({"alphaMode":"MASK","alphaCutoff":0.3})", 1, 1, L"mask", 0.3},
      {R"({"alphaMode":"OPAQUE","alphaCutoff":0.3})", 1, 1, L"opaque", NAN},
  };
  // Read from an untouched builder, so the test follows the shader's default instead of repeating
  // its value.
  const double defaultCutoff = vrdx::MaterialBuilder().createSharedAndReset()->opacitymap_cutoff();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    const gltftest::Decoded decoded = decodeText("factors.gltf", asset(c.material, "", ""));
    ASSERT_FALSE(decoded.failed()) << decoded.errors.front();
    const auto m = material(decoded);
    ASSERT_TRUE(m);
    EXPECT_EQ(L"PlenwickPBRShader", m->shader());
    ASSERT_GE(m->diffuseColor().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(c.diffuse, m->diffuseColor()[i], 1e-6);
    EXPECT_NEAR(c.opacity, m->opacity(), 1e-6);
    EXPECT_EQ(c.mode, m->opacitymap_mode());
    // NaN marks "expect the default" and has to be replaced before the comparison, since nothing
    // is near NaN.
    EXPECT_NEAR(std::isnan(c.cutoff) ? defaultCutoff : c.cutoff, m->opacitymap_cutoff(), 1e-6);
    EXPECT_EQ(L"", decoded.warnings);
  }
  // The first case is the one with a name. The literal below also checks the gamma result without
  // going through std::pow.
  const gltftest::Decoded named = decodeText("named.gltf", asset(cases[0].material, "", ""));
  EXPECT_EQ(L"m", material(named)->name());
  EXPECT_NEAR(0.7297, material(named)->diffuseColor()[0], 1e-4);
}

TEST_F(GltfMaterialReaderTest, TexturesFillTheirSlots) {
  // The first material fills every slot under test, with one texture shared by metallic-roughness
  // and emissive. The transform sits on the metallic-roughness slot and texCoord 1 on the emissive
  // slot, so a setting leaking into another slot would show.
  const std::string materials =
      R"({"name":"textured","pbrMetallicRoughness":{"baseColorTexture":{"index":0},)"
      R"("metallicRoughnessTexture":{"index":1,"extensions":{"KHR_texture_transform":{"scale":[2,2]}}}},)"
      R"("normalTexture":{"index":2,"scale":2},"occlusionTexture":{"index":3,"strength":0.5},)"
      R"("emissiveTexture":{"index":1,"texCoord":1},"emissiveFactor":[1,0,0.5],"doubleSided":true},)"
      R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":1}}})";
  const gltftest::Decoded decoded = decodeText("slots.gltf", asset(materials, FOUR_TEXTURES, FOUR_IMAGES, {0, 1}));
  ASSERT_FALSE(decoded.failed()) << decoded.errors.front();
  // The whole text is compared, so both the order of the lines and the absence of further warnings
  // are checked.
  EXPECT_EQ(L"glTF decoder: Normal texture scale is not supported.\n"
            L"glTF decoder: Occlusion texture strength is not supported.\n",
            decoded.warnings);
  const auto m = material(decoded, 0);
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->diffuseMap().at(0));
  // An image with alpha serves two slots: the same file is expected as colour map and as opacity
  // map.
  EXPECT_EQ(vrdx::Texture::RGBA8, m->diffuseMap()[0]->getFormat());
  ASSERT_TRUE(m->opacityMap().at(0));
  EXPECT_EQ(L"own/rgba.png", m->colormap());
  EXPECT_EQ(m->colormap(), m->opacitymap());
  EXPECT_EQ(2u, m->diffuseMap()[0]->getWidth());
  EXPECT_EQ(3u, m->diffuseMap()[0]->getHeight());
  EXPECT_EQ(L"own/rgb.png", m->metallicmap());
  EXPECT_EQ(m->metallicmap(), m->roughnessmap());
  ASSERT_TRUE(m->roughnessMap().at(0));
  EXPECT_EQ(4u, m->metallicMap()[0]->getWidth());
  // The values are scale u, scale v, offset u, offset v and rotation in degrees. The v axis is
  // flipped on import: v' = 1 - 2(1 - v) = 2v - 1, so a scale of 2 without an offset still gives
  // -1.
  const std::vector<double> trafo = {2, 2, 0, -1, 0};
  EXPECT_EQ(trafo, m->getFloatArray(L"metallicmapTrafo"));
  EXPECT_EQ(trafo, m->getFloatArray(L"roughnessmapTrafo"));
  // "a%20b.png" is the file "a b.png" beside the asset.
  ASSERT_TRUE(m->normalMap().at(0));
  EXPECT_EQ(1u, m->normalMap()[0]->getWidth());
  // The key carries the decoded name, with a space where the uri has %20.
  EXPECT_EQ(L"own/a b.png", m->normalmap());
  EXPECT_EQ(8u, m->occlusionMap().at(0)->getWidth());
  // The factor [1,0,0.5] is converted like the base colour: 1 stays 1 and 0.5 becomes about
  // 0.7297.
  EXPECT_NEAR(1, m->emissiveColor()[0], 1e-9);
  EXPECT_NEAR(std::pow(0.5, 0.45454545454545453), m->emissiveColor()[2], 1e-6);
  EXPECT_TRUE(m->doubleSided());
  // An RGB8 colour map leaves the opacity map as it was.
  const auto second = material(decoded, 1);
  EXPECT_EQ(L"own/rgb.png", second->colormap());
  EXPECT_EQ(vrdx::Texture::RGB8, second->diffuseMap().at(0)->getFormat());
  // Compared with an untouched builder's value, as the default need not be an empty string.
  EXPECT_EQ(vrdx::MaterialBuilder().createSharedAndReset()->opacitymap(), second->opacitymap());
  // The emissive slot (6) asks for set 1, the others for set 0.
  ASSERT_GE(decoded.geometry->getMeshes()[0]->getUVSetsCount(), 7u);
  EXPECT_FLOAT_EQ(0.9f, float(decoded.geometry->getMeshes()[0]->getUVCoords(6)[0]));
  EXPECT_FLOAT_EQ(0.1f, float(decoded.geometry->getMeshes()[0]->getUVCoords(0)[0]));
}

TEST_F(GltfMaterialReaderTest, TextureTransforms) {
  struct Case {
    std::string extension;
    std::vector<double> values;
    float firstCoordinate; // uv set 0 of the mesh: 0.1 from TEXCOORD_0, 0.9 from TEXCOORD_1
  };
  // With scale 2, offset (0.1, 0.2) and a quarter turn, the flipped v gives u' = 0.1 + 2(1 - v) =
  // 2.1 - 2v and v' = 1 - (0.2 - 2u) = 0.8 + 2u, hence offsets 2.1 and 0.8. The last two cases
  // show that a texCoord written as 1.0 and an extension that is no object are ignored without
  // failing the material.
  const Case cases[] = {
      {R"({"offset":[0,0],"scale":[1,1],"rotation":0})", {1, 1, 0, 0, 0}, 0.1f},
      {R"({"offset":[0.1,0.2],"scale":[2,2],"rotation":1.5707963267948966})", {2, 2, 2.1, 0.8, 90}, 0.1f},
      {R"({"texCoord":1})", {1, 1, 0, 0, 0}, 0.9f},
      {R"({"texCoord":1.0})", {1, 1, 0, 0, 0}, 0.1f},
      {R"("anything")", {1, 1, 0, 0, 0}, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    // The texture itself names set 0, so a first coordinate of 0.9 can come from the extension's
    // texCoord alone.
    const std::string materials = R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":1,"texCoord":0,)"
                                  R"("extensions":{"KHR_texture_transform":)" +
                                  c.extension + "}}}}";
    const gltftest::Decoded decoded = decodeText("trafo.gltf", asset(materials, FOUR_TEXTURES, FOUR_IMAGES));
    ASSERT_FALSE(decoded.failed()) << decoded.errors.front();
    const auto m = material(decoded);
    const std::vector<double>& values = m->getFloatArray(L"colormapTrafo");
    ASSERT_EQ(5u, values.size());
    for (size_t i = 0; i < 5; ++i)
      EXPECT_NEAR(c.values[i], values[i], 1e-12) << i;
    EXPECT_FLOAT_EQ(c.firstCoordinate, float(decoded.geometry->getMeshes()[0]->getUVCoords(0)[0]));
  }
}

TEST_F(GltfMaterialReaderTest, SpecularGlossiness) {
  // Both descriptions give a colour, an alpha and a texture, with different values, so each check
  // below tells which of the two was used.
  const std::string materials =
      R"({"pbrMetallicRoughness":{"baseColorFactor":[1,1,1,0.25],"baseColorTexture":{"index":0}},)"
      R"("extensions":{"KHR_materials_pbrSpecularGlossiness":{"diffuseFactor":[1,0,0,0.5],)"
      R"("diffuseTexture":{"index":1},"specularGlossinessTexture":{"index":0},"specularFactor":[1,1,1],)"
      R"("glossinessFactor":0.2}}})";
  const gltftest::Decoded decoded = decodeText("specgloss.gltf", asset(materials, FOUR_TEXTURES, FOUR_IMAGES));
  ASSERT_FALSE(decoded.failed()) << decoded.errors.front();
  EXPECT_EQ(L"glTF decoder: specularGlossinessTexture is not supported.\n"
            L"glTF decoder: specularFactor is not supported.\n",
            decoded.warnings);
  const auto m = material(decoded);
  // Exact comparison works because 0 and 1 are unchanged by the gamma power.
  const std::vector<double> diffuse = {1, 0, 0};
  ASSERT_GE(m->diffuseColor().size(), 3u);
  EXPECT_EQ(diffuse, std::vector<double>(m->diffuseColor().begin(), m->diffuseColor().begin() + 3));
  // Opacity comes from the alpha of baseColorFactor (0.25), not from that of diffuseFactor (0.5),
  // whereas the colour and its map come from the extension.
  EXPECT_NEAR(0.25, m->opacity(), 1e-6);
  EXPECT_EQ(L"own/rgb.png", m->colormap());
  EXPECT_EQ(4u, m->diffuseMap().at(0)->getWidth());
}

TEST_F(GltfMaterialReaderTest, UnreadableMaterialsFallBackAlone) {
  // A non-empty cause is the exact warning text expected before the closing line; logged is a part
  // of some record in the log. An empty string skips that check.
  struct Case {
    std::string textures;
    std::string images;
    std::wstring cause;
    std::wstring logged;
  };
  // In order: a file that does not exist, a texture without a source, an image with neither uri
  // nor bufferView, an embedded image, and two uris leading out of the asset's folder.
  const Case cases[] = {
      {R"({"source":0})", R"({"uri":"missing.png"})", L"", L""},
      {R"({})", R"({"uri":"rgb.png"})", L"glTF decoder: glTF decoder: texture 0 has no image\n", L""},
      {R"({"source":0})", R"({"name":"neither"})", L"", L"glTF decoder: Image is not correctly specified"},
      {R"({"source":0})", R"({"uri":"data:image/png;base64,AAAA"})", L"",
       L"glTF decoder: Embedded base64-encoded images are not supported"},
      {R"({"source":0})", R"({"uri":"../../../../etc/x.png"})", L"", L""},
      {R"({"source":0})", R"({"uri":"file:///etc/x.png"})", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.images);
    // Drops the records of earlier cases, so a match found below belongs to this one.
    mLog.clear();
    const std::string materials = R"({"name":"bad","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},)"
                                  R"({"name":"good","alphaMode":"BLEND"})";
    const gltftest::Decoded decoded = decodeText("fallback.gltf", asset(materials, c.textures, c.images, {0, 1}));
    ASSERT_FALSE(decoded.failed()) << decoded.errors.front();
    const std::wstring tail = L"glTF decoder: failed to read material bad.\n";
    // Must hold before the substr call, because the unsigned subtraction would wrap on a shorter
    // text.
    ASSERT_GE(decoded.warnings.size(), tail.size());
    EXPECT_EQ(tail, decoded.warnings.substr(decoded.warnings.size() - tail.size()));
    EXPECT_EQ(0u, decoded.warnings.find(L"glTF decoder: "));
    if (!c.cause.empty()) {
      EXPECT_EQ(c.cause + tail, decoded.warnings);
    }
    const auto bad = material(decoded, 0);
    // The failed material is replaced by the builder's defaults as a whole: even its name "bad" is
    // not carried over.
    const auto fallback = vrdx::MaterialBuilder().createSharedAndReset();
    EXPECT_EQ(fallback->shader(), bad->shader());
    EXPECT_EQ(fallback->colormap(), bad->colormap());
    EXPECT_EQ(fallback->name(), bad->name());
    // No uv sets are added for the slots of a material that was not read.
    EXPECT_LE(decoded.geometry->getMeshes()[0]->getUVSetsCount(), 1u);
    // The second material shows that a failure stays with its own primitive and leaves its
    // neighbour decoded normally.
    const auto good = material(decoded, 1);
    EXPECT_EQ(L"blend", good->opacitymap_mode());
    EXPECT_EQ(L"PlenwickPBRShader", good->shader());
    if (!c.logged.empty()) {
      // The log may hold other warnings too, so one record containing the text is enough.
      bool found = false;
      for (const std::wstring& text : records(vrd::LOG_WARNING))
        found = found || text.find(c.logged) != std::wstring::npos;
      EXPECT_TRUE(found);
    }
  }
}

} // namespace
