//===- tests/codecs/obj/MTLDecoderTest.cpp - MTL libraries into materials -===//
//
// Libraries decoded as the asset "models/lib.mtl" of a package folder, with
// BMP textures read by the codecs plug-in's image decoder.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjFaceSequence.h"
#include "codecs/obj/ObjImportSupport.h"

#include "vrdx/DataBackend.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Texture.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using objtest::ImportResult;

class MTLDecoderTest : public objtest::ObjImportTest {
protected:
  void SetUp() override {
    ObjImportTest::SetUp();
    addFile(L"models/bricks.png", objtest::makeBMP(2, 2, 200, 100, 50));
    addFile(L"models/2 bricks.png", objtest::makeBMP(1, 1, 1, 2, 3));
    addFile(L"models/-o 1 1 bricks.png", objtest::makeBMP(1, 1, 1, 2, 3));
    addFile(L"models/x.png", objtest::makeBMP(1, 1, 1, 2, 3));
  }

  // The key of the texture of \p shaderKey item 0, or "-" without one.
  static std::wstring textureKey(const vrdx::Material& material, const wchar_t* shaderKey) {
    const auto& textures = material.getTextureArray(shaderKey);
    if (textures.empty() || !textures[0] || !textures[0]->isValid())
      return L"-";
    return material.getStringArray(shaderKey).at(0);
  }
};

// Test the statements' effects: names in file order (first word only),
// colours, opacity by "d" and "Tr", shininess, and statements that change
// nothing.
TEST_F(MTLDecoderTest, StatementsSetTheMaterialValues) {
  const ImportResult decoded = decodeMTL("# Kd d\nnewmtl a b\nKd 0.1 0.2 0.3\nKa 0.4 0.5 0.6\nKs 0.7 0.8 0.9\n"
                                         "Ns 12.5\nd 0.25\nillum 2\nNi 1.5\nmap_Ka bricks.png\n# d 0.5\n"
                                         "newmtl second\nTr 0.25\n");
  ASSERT_FALSE(decoded.failed) << decoded.error;
  ASSERT_EQ(2u, decoded.contents.size());
  const vrdx::Material& a = *decoded.material(0);
  EXPECT_EQ(L"a", a.getString(L"name"));
  EXPECT_EQ((std::vector<double>{0.1, 0.2, 0.3}), a.getFloatArray(L"diffuseColor"));
  EXPECT_EQ((std::vector<double>{0.4, 0.5, 0.6}), a.getFloatArray(L"ambientColor"));
  EXPECT_EQ((std::vector<double>{0.7, 0.8, 0.9}), a.getFloatArray(L"specularColor"));
  EXPECT_EQ(12.5, a.getFloat(L"shininess"));
  EXPECT_EQ(0.25, a.getFloat(L"opacity"));
  const vrdx::Material& second = *decoded.material(1);
  EXPECT_EQ(L"second", second.getString(L"name"));
  EXPECT_EQ(0.25, second.getFloat(L"opacity"));
  // Nothing but the two names differs from a fresh material.
  const ImportResult plain = decodeMTL("newmtl second\nd 0.25\n");
  EXPECT_TRUE(*plain.material(0) == second) << "map_Ka, illum, Ni or a comment changed something";
  EXPECT_EQ(L"", decoded.warnings);
}

// Test that a black diffuse or specular colour becomes white under a
// texture that resolves, and only then.
TEST_F(MTLDecoderTest, BlackColourUnderATextureBecomesWhite) {
  const struct {
    const char* text;
    const wchar_t* colorKey;
    std::vector<double> color;
  } cases[] = {
      {"newmtl m\nKd 0 0 0\nmap_Kd bricks.png\n", L"diffuseColor", {1, 1, 1}},
      {"newmtl m\nmap_Kd bricks.png\nKd 0 0 0.5\n", L"diffuseColor", {0, 0, 0.5}},
      {"newmtl m\nKd 0 0 0\n", L"diffuseColor", {0, 0, 0}},
      {"newmtl m\nKd 0 0 0\nmap_Kd nope.png\n", L"diffuseColor", {0, 0, 0}},
      {"newmtl m\nKs 0 0 0\nmap_Ks bricks.png\n", L"specularColor", {1, 1, 1}},
      {"newmtl m\nKs 0 0 0.5\nmap_Ks bricks.png\n", L"specularColor", {0, 0, 0.5}},
      {"newmtl m\nKs 0 0 0\n", L"specularColor", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const ImportResult decoded = decodeMTL(c.text);
    ASSERT_FALSE(decoded.failed) << c.text << decoded.error;
    EXPECT_EQ(c.color, decoded.material(0)->getFloatArray(c.colorKey)) << c.text;
  }
}

// Test the texture arguments: the "-s u v" and "-bm f" options before the
// file name, other option text kept in the name, and the exact failures.
TEST_F(MTLDecoderTest, TextureArgumentsNameTheFile) {
  const struct {
    std::string statement;
    const wchar_t* shaderKey;
    std::wstring key; // or the failure
  } cases[] = {
      {"map_Kd bricks.png", L"diffuseMap", L"models/bricks.png"},
      {"map_Kd -s 2 2 bricks.png", L"diffuseMap", L"models/bricks.png"},
      {"map_Kd -s 2 2 2 bricks.png", L"diffuseMap", L"models/2 bricks.png"},
      {"map_Kd -o 1 1 bricks.png", L"diffuseMap", L"models/-o 1 1 bricks.png"},
      {"map_Ks  bricks.png \r", L"specularMap", L"models/bricks.png"},
      {"map_d bricks.png", L"opacityMap", L"models/bricks.png"},
      {"bump -bm 2 x.png", L"bumpMap", L"models/x.png"},
      {"bump x.png", L"bumpMap", L"models/x.png"},
      {"map_Kd x", L"diffuseMap", L"parsing error: expected filename"},
      {"map_Kd   ", L"diffuseMap", L"parsing error: expected filename"},
      {"map_Kd -s", L"diffuseMap", L"MTL parsing error: expected texture scaling factor u"},
      {"map_Kd -s 2", L"diffuseMap", L"MTL parsing error: expected texture scaling factor u"},
      {"map_Kd -s 2 2", L"diffuseMap", L"MTL parsing error: expected texture scaling factor v"},
      {"map_Kd -s a 2 x.png", L"diffuseMap", L"MTL Decoder: invalid number 'a': Invalid argument"},
      {"bump -bm", L"bumpMap", L"MTL parsing error: expected bump scaling factor"},
      {"bump -bm 2", L"bumpMap", L"MTL parsing error: expected bump scaling factor"},
  };
  for (const auto& c : cases) {
    const ImportResult decoded = decodeMTL("newmtl m\n" + c.statement + "\n");
    if (decoded.failed) {
      EXPECT_EQ(util::toUTF8FromUTF16(c.key), decoded.error) << c.statement;
      continue;
    }
    EXPECT_EQ(c.key, textureKey(*decoded.material(0), c.shaderKey)) << c.statement;
    EXPECT_EQ(L"", decoded.warnings) << c.statement;
  }
  // The bump factor is not applied.
  const ImportResult bumped = decodeMTL("newmtl m\nbump -bm 2 x.png\n");
  const ImportResult plain = decodeMTL("newmtl m\nbump x.png\n");
  EXPECT_EQ(plain.material(0)->getFloat(L"bumpValue"), bumped.material(0)->getFloat(L"bumpValue"));
}

// Test that a texture that does not resolve is reported once with its
// anchored key and the error, and the material keeps no texture.
TEST_F(MTLDecoderTest, UnresolvableTextureIsAWarning) {
  const ImportResult decoded = decodeMTL("newmtl m\nmap_Kd nope.png\n");
  ASSERT_FALSE(decoded.failed) << decoded.error;
  EXPECT_EQ(L"-", textureKey(*decoded.material(0), L"diffuseMap"));
  const std::wstring start = L"Could not resolve texture 'models/nope.png' - error '";
  EXPECT_EQ(0u, decoded.warnings.rfind(start, 0)) << util::toUTF8FromUTF16(decoded.warnings);
  EXPECT_EQ(L"'.\n", decoded.warnings.substr(decoded.warnings.size() - 3));
  EXPECT_EQ(1, std::count(decoded.warnings.begin(), decoded.warnings.end(), L'\n'));
}

// Test the number failures with their error codes, non-finite values
// refused, and statements before the first newmtl skipped with a warning.
TEST_F(MTLDecoderTest, BadNumbersAndStrayStatementsAreReported) {
  const struct {
    std::string text;
    std::string error;
    std::errc code;
  } cases[] = {
      {"newmtl m\nKd 1 1\n", "illegal format", std::errc()},
      {"newmtl m\nKd\n", "illegal format", std::errc()},
      {"newmtl m\nKd nan 0 0\n", "illegal format", std::errc()},
      {"newmtl m\nd inf\n", "illegal format", std::errc()},
      {"newmtl m\nKd 1  1 1\n", "MTL Decoder: invalid number '': Invalid argument", std::errc::invalid_argument},
      {"newmtl m\nNs x\n", "MTL Decoder: invalid number 'x': Invalid argument", std::errc::invalid_argument},
      {"newmtl m\nd\n", "MTL Decoder: invalid number '': Invalid argument", std::errc::invalid_argument},
      {"newmtl m\nTr 1e999\n", "MTL Decoder: invalid number '1e999': Numerical result out of range",
       std::errc::result_out_of_range},
  };
  for (const auto& c : cases) {
    const ImportResult decoded = decodeMTL(c.text);
    EXPECT_TRUE(decoded.failed) << c.text;
    EXPECT_EQ(c.error, decoded.error) << c.text;
    EXPECT_EQ(c.code == std::errc() ? std::error_code() : std::make_error_code(c.code), decoded.code) << c.text;
  }

  const ImportResult stray = decodeMTL("Kd 1 1 1\nmap_Kd bricks.png\nnewmtl m\nd 0.5\n");
  ASSERT_FALSE(stray.failed) << stray.error;
  ASSERT_EQ(1u, stray.contents.size());
  EXPECT_EQ(0.5, stray.material(0)->getFloat(L"opacity"));
  EXPECT_EQ(L"MTL Decoder: ignoring 'Kd' before the first newmtl statement.\n"
            L"MTL Decoder: ignoring 'map_Kd' before the first newmtl statement.\n",
            stray.warnings);
  EXPECT_TRUE(decodeMTL("Ka 1 1 1\n").contents.empty());
}

// Test that a UTF-8 material name matches the same usemtl name, both read
// one character per byte.
TEST_F(MTLDecoderTest, Utf8NamesMatchUsemtl) {
  addFile(L"models/lib.mtl", "newmtl fa\xC3\xA7"
                             "ade\nKd 0.5 0.5 0.5\n");
  const ImportResult decoded = decodeOBJ("mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl fa\xC3\xA7"
                                         "ade\nf 1 2 3\n");
  ASSERT_TRUE(decoded.geometry()) << decoded.error;
  const vrdx::Mesh& mesh = *decoded.geometry()->getMeshes().at(0);
  EXPECT_EQ(std::vector<std::wstring>{L"fa\u00C3\u00A7ade"}, objtest::materialNames(mesh));
  EXPECT_EQ((std::vector<double>{0.5, 0.5, 0.5}), mesh.getMaterials().at(0)->getFloatArray(L"diffuseColor"));
  EXPECT_EQ(L"", decoded.warnings);
}

// The material of one face as a reader names and colours it.
struct FaceMaterial {
  std::wstring name;
  std::array<double, 3> diffuse;
};

// Face f of the naming fixtures below lies at x from 3f to 3f + 1.
int fixtureFace(double centroidX) {
  return static_cast<int>(std::floor(centroidX / 3));
}

// The material of every face of the OBJ file at \p path as libassimp reads
// it (names widened byte by byte), by fixture face.
std::map<int, FaceMaterial> assimpFaceMaterials(const std::filesystem::path& path) {
  std::map<int, FaceMaterial> faces;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path.string(), aiProcess_ValidateDataStructure);
  if (scene == nullptr) {
    ADD_FAILURE() << importer.GetErrorString();
    return faces;
  }
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    const aiMaterial* material = scene->mMaterials[mesh->mMaterialIndex];
    aiString name;
    material->Get(AI_MATKEY_NAME, name);
    aiColor3D kd(0, 0, 0);
    material->Get(AI_MATKEY_COLOR_DIFFUSE, kd);
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      double x = 0;
      for (unsigned c = 0; c < mesh->mFaces[f].mNumIndices; ++c)
        x += mesh->mVertices[mesh->mFaces[f].mIndices[c]].x / mesh->mFaces[f].mNumIndices;
      faces[fixtureFace(x)] = {objtest::bytesAsWide(name.C_Str()), {kd.r, kd.g, kd.b}};
    }
  }
  return faces;
}

// The material of every face of \p geometry, by fixture face.
std::map<int, FaceMaterial> decodedFaceMaterials(const vrdx::Geometry& geometry) {
  std::map<int, FaceMaterial> faces;
  for (const auto& mesh : geometry.getMeshes()) {
    const std::vector<double>& coords = mesh->getVertexCoords();
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      double x = 0;
      for (uint32_t c = 0; c < mesh->getFaceVertexCount(f); ++c)
        x += coords.at(mesh->getFaceVertexIndices(f)[c] * 3) / mesh->getFaceVertexCount(f);
      const auto& material = mesh->getMaterials().at(mesh->getFaceMaterialIndex(f));
      const std::vector<double> kd = material->getFloatArray(L"diffuseColor");
      faces[fixtureFace(x)] = {material->getString(L"name"), {kd.at(0), kd.at(1), kd.at(2)}};
    }
  }
  return faces;
}

// Test material names with bytes 0x80-0xFF: a lone Latin-1 byte and a UTF-8
// pair come back from the data backend one character per byte, names that
// differ only in such a byte (or in having one) stay apart, and every face
// of an OBJ file gets the material its usemtl names, as libassimp reads the
// same files; a name that is only a prefix of a UTF-8 pair is no library
// name and gives the default material. The same files with plain ASCII
// names read as the narrow-text conversion reads them.
TEST_F(MTLDecoderTest, NamesAreReadByteByByte) {
  struct Named {
    std::string bytes;
    std::wstring name;
    std::array<double, 3> diffuse;
  };
  const struct {
    std::wstring folder;
    std::vector<Named> library;
    std::string unknown; // a usemtl name the library lacks
  } cases[] = {
      {L"models/bytes/",
       {{"Terraind\xE6k", L"Terraind\u00E6k", {1, 0, 0}},
        {"Terraind\xF8k", L"Terraind\u00F8k", {0, 1, 0}},
        {"Terraindk", L"Terraindk", {0, 0, 1}},
        {"caf\xC3\xA9", L"caf\u00C3\u00A9", {1, 1, 0}},
        {"caf\xE9", L"caf\u00E9", {0, 1, 1}}},
       "caf\xC3"},
      {L"models/ascii/",
       {{"TerraindAk", L"TerraindAk", {1, 0, 0}},
        {"TerraindOk", L"TerraindOk", {0, 1, 0}},
        {"Terraindk", L"Terraindk", {0, 0, 1}},
        {"cafAe", L"cafAe", {1, 1, 0}},
        {"cafe", L"cafe", {0, 1, 1}}},
       "caf"},
  };
  const std::wstring defaultName = vrdx::MaterialBuilder().createSharedAndReset()->getString(L"name");
  const std::vector<double> defaultDiffuse =
      vrdx::MaterialBuilder().createSharedAndReset()->getFloatArray(L"diffuseColor");
  // Faces name the materials out of library order, then the unknown name.
  const size_t useOrder[] = {1, 0, 2, 4, 3};
  for (const auto& c : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.folder));
    std::string mtl;
    for (const Named& m : c.library)
      mtl += "newmtl " + m.bytes + "\nKd " + std::to_string(m.diffuse[0]) + " " + std::to_string(m.diffuse[1]) + " " +
             std::to_string(m.diffuse[2]) + "\n";
    std::string obj = "mtllib lib.mtl\n";
    for (size_t f = 0; f <= std::size(useOrder); ++f) {
      const std::string x = std::to_string(3 * f);
      const std::string next = std::to_string(3 * f + 1);
      obj += "v " + x + " 0 0\nv " + next + " 0 0\nv " + x + " 1 0\n";
      obj += "usemtl " + (f < std::size(useOrder) ? c.library[useOrder[f]].bytes : c.unknown) + "\n";
      obj += "f -3 -2 -1\n";
    }
    addFile(c.folder + L"lib.mtl", mtl);
    addFile(c.folder + L"house.obj", obj);
    const vrdx::ResolveMap* resolveMap = map();

    std::vector<std::shared_ptr<vrdx::Material>> materials;
    std::wstring warnings;
    vrdx::DataBackend::resolveMaterial(nullptr, materials, c.folder + L"lib.mtl", resolveMap, &warnings);
    ASSERT_EQ(c.library.size(), materials.size());
    for (size_t m = 0; m < materials.size(); ++m) {
      EXPECT_EQ(c.library[m].name, materials[m]->getString(L"name")) << m;
      const std::vector<double> diffuse(c.library[m].diffuse.begin(), c.library[m].diffuse.end());
      EXPECT_EQ(diffuse, materials[m]->getFloatArray(L"diffuseColor")) << m;
      // Plain ASCII reads as the narrow-text conversion read every name before.
      const std::string& bytes = c.library[m].bytes;
      if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; })) {
        EXPECT_EQ(util::toUTF16FromOSNarrow(bytes), materials[m]->getString(L"name")) << m;
      }
    }
    EXPECT_EQ(L"", warnings);

    const std::shared_ptr<vrdx::Geometry> geometry =
        vrdx::DataBackend::resolveGeometry(nullptr, c.folder + L"house.obj", resolveMap, &warnings);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(L"", warnings);
    const std::map<int, FaceMaterial> decoded = decodedFaceMaterials(*geometry);
    const std::map<int, FaceMaterial> assimp =
        assimpFaceMaterials(mFolder.path() / "package" / util::toUTF8FromUTF16(c.folder + L"house.obj"));
    ASSERT_EQ(std::size(useOrder) + 1, decoded.size());
    ASSERT_EQ(decoded.size(), assimp.size());
    for (size_t f = 0; f < std::size(useOrder); ++f) {
      const Named& named = c.library[useOrder[f]];
      const FaceMaterial& ours = decoded.at(int(f));
      const FaceMaterial& peer = assimp.at(int(f));
      EXPECT_EQ(named.name, ours.name) << "face " << f;
      EXPECT_EQ(named.diffuse, ours.diffuse) << "face " << f;
      EXPECT_EQ(peer.name, ours.name) << "face " << f;
      for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(peer.diffuse[k], ours.diffuse[k], 1e-6) << "face " << f;
    }
    // The unknown name: the default material here; libassimp makes a new
    // material of that name, none of the library's.
    const int last = int(std::size(useOrder));
    EXPECT_EQ(defaultName, decoded.at(last).name);
    EXPECT_EQ(defaultDiffuse, std::vector<double>(decoded.at(last).diffuse.begin(), decoded.at(last).diffuse.end()));
    EXPECT_EQ(objtest::bytesAsWide(c.unknown), assimp.at(last).name);
  }
}

} // namespace
