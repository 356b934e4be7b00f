//===- tests/codecs/fbx/FBXTextureDecodingTest.cpp - Textures of decoded FBX materials ===//
//
// FBX assets decoded through the data backend over a resolve map of files in
// a folder: textures embedded in the file, beside it, behind escapes and
// missing folders, layered, failing, and references that try to leave the
// asset's space (a listening stream adaptor sees every URI asked about).
//
//===----------------------------------------------------------------------===//
#include "FBXEmbeddedFixture.h"

#include "support/SpyAdaptorFactory.h"

#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace {

using fbxembedded::EmbeddedDataTest;
using fbxembedded::fbxWith;
using fbxembedded::png;

vrdtest::AskedURIs gAsked;

/// A unit square under one model with the phong material "Brick" (id 20, white diffuse and specular colours:
/// textures count only on a colour the material has), \p objects and \p connections added.
std::string texturedFile(const std::string& objects, const std::string& connections) {
  return "; FBX 7.4.0 project file\nObjects:  {\n\tGeometry: 10, \"Geometry::square\", \"Mesh\" {\n"
         "\t\tVertices: *12 {\n\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0\n\t\t}\n"
         "\t\tPolygonVertexIndex: *4 {\n\t\t\ta: 0,1,2,-4\n\t\t}\n\t}\n"
         "\tModel: 1, \"Model::lot\", \"Mesh\" {\n\t}\n"
         "\tMaterial: 20, \"Material::Brick\", \"\" {\n\t\tShadingModel: \"phong\"\n\t\tProperties70:  {\n"
         "\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",1,1,1\n"
         "\t\t\tP: \"SpecularColor\", \"Color\", \"\", \"A\",1,1,1\n\t\t}\n\t}\n" +
         objects + "}\nConnections:  {\n\tC: \"OO\",1,0\n\tC: \"OO\",10,1\n\tC: \"OO\",20,1\n" + connections + "}\n";
}

std::string texture(int id, const std::string& fileName, const std::string& relative) {
  return "\tTexture: " + std::to_string(id) + ", \"Texture::t" + std::to_string(id) + "\", \"\" {\n\t\tFileName: \"" +
         fileName + "\"\n\t\tRelativeFilename: \"" + relative + "\"\n\t}\n";
}

std::string layered(int id) {
  return "\tLayeredTexture: " + std::to_string(id) + ", \"LayeredTexture::l" + std::to_string(id) + "\", \"\" {\n\t}\n";
}

std::string op(int child, int parent, const std::string& property) {
  return "\tC: \"OP\"," + std::to_string(child) + "," + std::to_string(parent) + ", \"" + property + "\"\n";
}

std::string oo(int child, int parent) {
  return "\tC: \"OO\"," + std::to_string(child) + "," + std::to_string(parent) + "\n";
}

class FBXTextureDecodingTest : public EmbeddedDataTest {
protected:
  void SetUp() override {
    EmbeddedDataTest::SetUp();
    static std::once_flag registered;
    std::call_once(registered, [] {
      vrdx::ExtensionManager::instance().addFactory(new vrdtest::SpyAdaptorFactory(L"test.FbxSpyAdaptor", gAsked));
    });
    std::lock_guard<std::mutex> lock(gAsked.mutex);
    gAsked.uris.clear();
  }

  /// Files of the test's folder under their keys, the FBX file \p fbx under "assets/house.fbx" (expanded: its
  /// embedded files are keys under it).
  const vrd::ResolveMap* mapOf(const std::string& fbx, const std::vector<std::pair<std::wstring, std::string>>& files) {
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    EXPECT_EQ(vrd::STATUS_OK,
              builder->addEntry(L"assets/house.fbx", file("assets/house.fbx", fbx)->wstring().c_str(), false));
    for (const auto& [key, bytes] : files)
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), file(util::toUTF8FromUTF16(key), bytes)->wstring().c_str(), true));
    mMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
    return mMap.get();
  }

  /// The first material of the decoded asset's first mesh.
  std::shared_ptr<vrdx::Material> decodedMaterial(const vrd::ResolveMap* map) {
    mWarnings.clear();
    const auto geometry = vrdx::DataBackend::resolveGeometry(nullptr, L"assets/house.fbx",
                                                             dynamic_cast<const vrdx::ResolveMap*>(map), &mWarnings);
    if (geometry == nullptr || geometry->getMeshes().empty() || geometry->getMeshes()[0]->getMaterials().empty()) {
      ADD_FAILURE() << "no material";
      return nullptr;
    }
    return geometry->getMeshes()[0]->getMaterials()[0];
  }

  /// The URI of a file of the test's folder.
  std::wstring uriOf(const std::string& name) const {
    return vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((mFolder / name).string()))->wstring();
  }

  size_t warnedCount(const std::wstring& text) const {
    size_t count = 0;
    for (size_t at = mWarnings.find(text); at != std::wstring::npos; at = mWarnings.find(text, at + 1))
      ++count;
    return count;
  }

  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> mMap;
  std::wstring mWarnings;
};

/// The URIs of the valid textures of a texture array (its unset elements left out).
std::vector<std::wstring> urisOf(const std::vector<std::shared_ptr<vrdx::Texture>>& textures) {
  std::vector<std::wstring> out;
  for (const auto& texture : textures)
    if (texture != nullptr && texture->isValid() && texture->getURI() != nullptr)
      out.push_back(texture->getURI()->wstring());
  return out;
}

/// A texture's decoded pixels.
std::string pixelsOf(const std::shared_ptr<vrdx::Texture>& texture) {
  return texture != nullptr ? std::string(reinterpret_cast<const char*>(texture->getBuffer()), texture->getBufferSize())
                            : std::string();
}

} // namespace

// Test a FileName equal to an embedded name: the texture is the embedded image, resolved under
// "<fbx key>/<name>" through the FBX file's entries, with the pixels of the same image beside the asset.
TEST_F(FBXTextureDecodingTest, EmbeddedTextureByItsFileName) {
  const std::string image = png(90);
  const vrd::ResolveMap* map = mapOf(fbxWith({{"C:\\a\\x.png", image}}), {{L"assets/same.png", image}});
  const auto material = decodedMaterial(map);
  ASSERT_NE(nullptr, material);
  ASSERT_EQ(1u, urisOf(material->diffuseMap()).size()) << util::toUTF8FromUTF16(mWarnings);
  const auto& texture = material->diffuseMap()[0];
  EXPECT_EQ(0u, texture->getURI()->wstring().rfind(L"fbx:", 0)) << util::toUTF8FromUTF16(texture->getURI()->wstring());
  std::wstring warnings;
  const auto beside = vrdx::DataBackend::resolveTexture(nullptr, L"assets/same.png",
                                                        dynamic_cast<const vrdx::ResolveMap*>(map), &warnings);
  EXPECT_EQ(pixelsOf(beside), pixelsOf(texture));
  EXPECT_EQ(12u, pixelsOf(texture).size());
}

// Test a Video with empty content: nothing is embedded under its name, so its texture is the file beside the
// asset.
TEST_F(FBXTextureDecodingTest, EmptyEmbeddedContentLooksBesideTheAsset) {
  const vrd::ResolveMap* map = mapOf(fbxWith({{"tex/wall.png", "", true}}), {{L"assets/tex/wall.png", png(11)}});
  const auto material = decodedMaterial(map);
  ASSERT_NE(nullptr, material);
  EXPECT_EQ(std::vector<std::wstring>{uriOf("assets/tex/wall.png")}, urisOf(material->diffuseMap()))
      << util::toUTF8FromUTF16(mWarnings);
}

// Test a normal map connected to a material whose Properties70 and template leave "NormalMap" out: the
// connection stands for the property, so the map is read.
TEST_F(FBXTextureDecodingTest, TextureOnAPropertyWithoutValue) {
  const vrd::ResolveMap* map = mapOf(texturedFile(texture(30, "n.png", "n.png"), op(30, 20, "NormalMap")),
                                     {{L"assets/n.png", png(12)}});
  const auto material = decodedMaterial(map);
  ASSERT_NE(nullptr, material);
  EXPECT_EQ(std::vector<std::wstring>{uriOf("assets/n.png")}, urisOf(material->normalMap()))
      << util::toUTF8FromUTF16(mWarnings);
}

// Test external references: "tex/wall.png" beside "assets/house.fbx" is "assets/tex/wall.png"; a reference with
// percent escapes in folders the map lacks falls back to its decoded file name beside the FBX.
TEST_F(FBXTextureDecodingTest, TexturesBesideTheAsset) {
  const std::string objects = texture(30, "D:/work/tex/wall.png", "tex/wall.png") +
                              texture(31, "D:/x/wall-a.png", "gone/folder/wall%2Da.png");
  const vrd::ResolveMap* map =
      mapOf(texturedFile(objects, op(30, 20, "DiffuseColor") + op(31, 20, "SpecularColor")),
            {{L"assets/tex/wall.png", png(1)}, {L"assets/wall-a.png", png(2)}});
  const auto material = decodedMaterial(map);
  ASSERT_NE(nullptr, material);
  EXPECT_EQ(std::vector<std::wstring>{uriOf("assets/tex/wall.png")}, urisOf(material->diffuseMap()))
      << util::toUTF8FromUTF16(mWarnings);
  EXPECT_EQ(std::vector<std::wstring>{uriOf("assets/wall-a.png")}, urisOf(material->specularMap()))
      << util::toUTF8FromUTF16(mWarnings);
}

// Test the channel rules: of two diffuse textures one fails, so the channel has no maps and one warning; a
// texture with an empty RelativeFilename is ignored, and so is one behind a second layered texture, while the
// first layered texture's sources count.
TEST_F(FBXTextureDecodingTest, FailingEmptyAndLayeredTextures) {
  {
    const std::string objects = texture(30, "a.png", "a.png") + texture(31, "none.png", "none.png");
    const vrd::ResolveMap* map =
        mapOf(texturedFile(objects, op(30, 20, "DiffuseColor") + op(31, 20, "DiffuseColor")), {{L"assets/a.png", png(3)}});
    const auto material = decodedMaterial(map);
    ASSERT_NE(nullptr, material);
    EXPECT_TRUE(urisOf(material->diffuseMap()).empty());
    EXPECT_EQ(1u, warnedCount(L"Failed to resolve texture with key '")) << util::toUTF8FromUTF16(mWarnings);
    EXPECT_EQ(1u, warnedCount(L"Failed to resolve texture with key 'assets/none.png'"));
  }
  {
    const std::string objects = texture(30, "a.png", "a.png") + texture(31, "none.png", "") + layered(40) +
                                texture(32, "b.png", "b.png") + layered(41) + texture(33, "none.png", "none.png");
    const std::string connections = op(30, 20, "DiffuseColor") + op(31, 20, "DiffuseColor") +
                                    op(40, 20, "DiffuseColor") + oo(32, 40) + op(41, 20, "DiffuseColor") + oo(33, 41);
    const vrd::ResolveMap* map =
        mapOf(texturedFile(objects, connections), {{L"assets/a.png", png(3)}, {L"assets/b.png", png(4)}});
    const auto material = decodedMaterial(map);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ((std::vector<std::wstring>{uriOf("assets/a.png"), uriOf("assets/b.png")}),
              urisOf(material->diffuseMap()))
        << util::toUTF8FromUTF16(mWarnings);
    EXPECT_EQ(0u, warnedCount(L"Failed to resolve texture"));
  }
}

// Test hostile references: a climb above the root, an absolute path, a drive letter and a scheme are never
// opened (no URI outside the folder's assets reaches an adaptor) and each gives its warning; the bare file name
// beside the FBX is used instead.
TEST_F(FBXTextureDecodingTest, ReferencesLeavingTheAssetAreRefused) {
  std::ofstream(mFolder / "secret.png", std::ios::binary) << png(5);
  std::filesystem::create_directories(mFolder / "etc");
  std::ofstream(mFolder / "etc" / "x.png", std::ios::binary) << png(6);
  const char* hostile[] = {"../../secret.png", "/etc/x.png", "C:\\x.png", "file:/x.png"};
  const char* fallback[] = {"assets/secret.png", "assets/x.png", "assets/x.png", "assets/x.png"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(hostile[i]);
    const vrd::ResolveMap* map = mapOf(texturedFile(texture(30, hostile[i], hostile[i]), op(30, 20, "DiffuseColor")),
                                       {{L"assets/secret.png", png(7)}, {L"assets/x.png", png(8)}});
    {
      std::lock_guard<std::mutex> lock(gAsked.mutex);
      gAsked.uris.clear();
    }
    const auto material = decodedMaterial(map);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(std::vector<std::wstring>{uriOf(fallback[i])}, urisOf(material->diffuseMap()))
        << util::toUTF8FromUTF16(mWarnings);
    EXPECT_EQ(1u, warnedCount(L"leaves the asset's folder and is not opened")) << util::toUTF8FromUTF16(mWarnings);
    const std::wstring assets = uriOf("assets") + L"/";
    std::lock_guard<std::mutex> lock(gAsked.mutex);
    for (const std::wstring& uri : gAsked.uris)
      EXPECT_TRUE(uri.rfind(assets, 0) == 0 || uri.find(L':') == std::wstring::npos)
          << "asked about " << util::toUTF8FromUTF16(uri);
  }
}

namespace {

const std::filesystem::path MODELS = "/usr/share/assimp/models";

/// assimp-testmodels' file decoded as "assets/<name>", with \p served files beside it.
std::shared_ptr<vrdx::Geometry> decodeThirdParty(const std::filesystem::path& file,
                                                 const std::vector<std::pair<std::wstring, std::wstring>>& served,
                                                 std::wstring& warnings) {
  vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  const std::wstring key = L"assets/" + util::toUTF16FromOSNarrow(file.filename().string());
  EXPECT_EQ(vrd::STATUS_OK,
            builder->addEntry(key.c_str(),
                              vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(file.string()))->wstring().c_str(),
                              false));
  for (const auto& [servedKey, uri] : served)
    EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(servedKey.c_str(), uri.c_str(), true));
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(builder->createResolveMap());
  return vrdx::DataBackend::resolveGeometry(nullptr, key, dynamic_cast<const vrdx::ResolveMap*>(map.get()), &warnings);
}

} // namespace

// Test phong_cube.fbx, written by another tool: each decoded colour of each material equals libassimp's value
// (specular with its factor applied) raised to 1/2.2.
TEST_F(FBXTextureDecodingTest, ThirdPartyPhongColours) {
  const std::filesystem::path file = MODELS / "FBX" / "phong_cube.fbx";
  if (!std::filesystem::exists(file))
    GTEST_SKIP() << "assimp-testmodels is missing";
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(file.string(), 0);
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  std::map<std::wstring, std::array<aiColor3D, 3>> reference;
  for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
    aiString name;
    scene->mMaterials[m]->Get(AI_MATKEY_NAME, name);
    std::array<aiColor3D, 3> colours;
    scene->mMaterials[m]->Get(AI_MATKEY_COLOR_AMBIENT, colours[0]);
    scene->mMaterials[m]->Get(AI_MATKEY_COLOR_DIFFUSE, colours[1]);
    scene->mMaterials[m]->Get(AI_MATKEY_COLOR_SPECULAR, colours[2]);
    // libassimp keeps SpecularFactor apart, as the shininess strength; the decoder applies it as for the
    // other colours.
    float strength = 1;
    if (scene->mMaterials[m]->Get(AI_MATKEY_SHININESS_STRENGTH, strength) == AI_SUCCESS)
      colours[2] = colours[2] * strength;
    reference[util::toUTF16FromUTF8(name.C_Str())] = colours;
  }
  std::wstring warnings;
  const auto geometry = decodeThirdParty(file, {}, warnings);
  ASSERT_NE(nullptr, geometry);
  size_t compared = 0;
  for (const auto& mesh : geometry->getMeshes())
    for (const auto& material : mesh->getMaterials()) {
      const auto found = reference.find(material->name());
      if (found == reference.end())
        continue;
      ++compared;
      const std::vector<double>* decoded[] = {&material->ambientColor(), &material->diffuseColor(),
                                              &material->specularColor()};
      for (size_t k = 0; k < 3; ++k) {
        const aiColor3D& want = found->second[k];
        const double linear[] = {want.r, want.g, want.b};
        for (size_t c = 0; c < 3; ++c)
          EXPECT_NEAR(std::pow(linear[c], 1 / 2.2), (*decoded[k])[c], 1e-6)
              << util::toUTF8FromUTF16(material->name()) << " channel " << k << " component " << c;
      }
    }
  EXPECT_GT(compared, 0u);
}

// Test spider.fbx, whose textures name absolute paths of another machine: each is refused and found by its file
// name beside the asset, where the test serves a JPEG; every material's diffuse map resolves to it.
TEST_F(FBXTextureDecodingTest, ThirdPartyExternalTextures) {
  const std::filesystem::path file = MODELS / "FBX" / "spider.fbx";
  const std::filesystem::path image = MODELS / "3DS" / "IMAGE1.jpg";
  if (!std::filesystem::exists(file) || !std::filesystem::exists(image))
    GTEST_SKIP() << "assimp-testmodels is missing";
  const std::wstring served = vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(image.string()))->wstring();
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  for (const wchar_t* name : {L"drkwood2.jpg", L"wal67ar_small.jpg", L"engineflare1.jpg", L"SpiderTex.jpg"})
    entries.emplace_back(std::wstring(L"assets/") + name, served);
  std::wstring warnings;
  const auto geometry = decodeThirdParty(file, entries, warnings);
  ASSERT_NE(nullptr, geometry);
  size_t textured = 0;
  for (const auto& mesh : geometry->getMeshes())
    for (const auto& material : mesh->getMaterials()) {
      if (material->name().empty())
        continue;
      const std::vector<std::wstring> uris = urisOf(material->diffuseMap());
      if (uris.empty())
        continue;
      ++textured;
      EXPECT_EQ(std::vector<std::wstring>{served}, uris) << util::toUTF8FromUTF16(material->name());
    }
  EXPECT_GE(textured, 4u) << util::toUTF8FromUTF16(warnings);
  EXPECT_EQ(std::wstring::npos, warnings.find(L"Failed to resolve texture")) << util::toUTF8FromUTF16(warnings);
}
