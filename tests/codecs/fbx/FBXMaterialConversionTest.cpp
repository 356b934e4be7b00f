//===- tests/codecs/fbx/FBXMaterialConversionTest.cpp - Materials in FBX scenes ===//
//
// Built materials handed straight to the material conversion on an encoder
// state and an open scene; the fake texture encoders stand in for the image
// writers, so what lands in the callbacks is the texture's own pixels.
//
//===----------------------------------------------------------------------===//
#include "codecs/fbx/FBXMaterialConversion.h"
#include "FbxLogScope.h"
#include "codecs/common/RecordingOutputCallbacks.h"
#include "codecs/common/TestTextures.h"
#include "codecs/fbx/FBXEncoderState.h"
#include "codecs/fbx/fbxio/Exporter.h"
#include "codecs/fbx/fbxio/FormatRegistry.h"
#include "codecs/fbx/fbxio/IOSettings.h"
#include "codecs/fbx/fbxio/Manager.h"
#include "codecs/fbx/fbxio/MemoryStream.h"

#include "codecs/common/TextureExport.h"
#include "util/StringConversion.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/StatusException.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using MaterialPtr = std::shared_ptr<vrdx::Material>;
using TexturePtr = std::shared_ptr<vrdx::Texture>;

MaterialPtr material(const std::function<void(vrdx::MaterialBuilder&)>& fill) {
  vrdx::MaterialBuilder b;
  fill(b);
  return b.createSharedAndReset();
}

TexturePtr rgb(const std::wstring& uri, uint8_t value = 10) {
  return vrdtest::makeUniformTexture(uri, 2, 2, vrdx::Texture::RGB8, {value, 20, 30});
}

TexturePtr rgba(const std::wstring& uri) {
  return vrdtest::makeUniformTexture(uri, 2, 2, vrdx::Texture::RGBA8, {1, 2, 3, 4});
}

using Textures = std::vector<TexturePtr>;
using MapSetter = void (vrdx::BuiltinMaterialAttributesBuilder::*)(const Textures&, const std::vector<std::wstring>&);

/// Sets a texture array with the textures' URIs as keys.
void setMaps(vrdx::MaterialBuilder& b, MapSetter setter, const Textures& textures) {
  std::vector<std::wstring> keys;
  for (const TexturePtr& t : textures)
    keys.push_back(t != nullptr && t->getURI() != nullptr ? t->getURI()->wstring() : std::wstring());
  (b.*setter)(textures, keys);
}

constexpr MapSetter BUMP = &vrdx::BuiltinMaterialAttributesBuilder::bumpMap;
constexpr MapSetter DIFFUSE = &vrdx::BuiltinMaterialAttributesBuilder::diffuseMap;
constexpr MapSetter NORMAL = &vrdx::BuiltinMaterialAttributesBuilder::normalMap;
constexpr MapSetter OPACITY = &vrdx::BuiltinMaterialAttributesBuilder::opacityMap;
constexpr MapSetter SPECULAR = &vrdx::BuiltinMaterialAttributesBuilder::specularMap;

TexturePtr memoryTexture(uint8_t value) {
  const uint8_t bytes[] = {value};
  return rgb(vrdx::URIUtils::createMemoryURI(bytes, 1, L".png")->wstring() + L"?name=wall", value);
}

/// A texture without a URI, which no writer takes.
TexturePtr invalid() {
  return vrdtest::makeUniformTexture(L"", 1, 1, vrdx::Texture::RGB8, {0, 0, 0});
}

const fbxio::Vec3 WHITE{1, 1, 1};

class FBXMaterialConversion : public vrdtest::StartedCoreTest {
protected:
  void SetUp() override {
    StartedCoreTest::SetUp();
    s.baseName = L"base_name";
    s.outputPath = L"/out";
    s.textures = s.namePreparator.newNamespace();
    openFile();
  }

  void openFile() {
    s.scene = &mManager.createScene("");
    s.materialMap.clear();
    s.textureMap.clear();
    s.materialIndex = 0;
  }

  void convert(const std::vector<MaterialPtr>& materials) { fbx::createMaterials(s, materials, &mOutput); }

  const fbxio::Material& only() {
    EXPECT_EQ(1u, s.scene->materials().size());
    return *s.scene->materials().front();
  }

  static fbxio::Vec3 vec(const fbxio::PropertyTable& p, const std::string& name) {
    EXPECT_TRUE(p.hasOwn(name)) << name;
    return p.vector(name, {-1, -1, -1});
  }

  const fbxio::Texture& texture(fbxio::ObjectId id) {
    const fbxio::Texture* t = s.scene->texture(id);
    EXPECT_NE(nullptr, t);
    return *t;
  }

  /// Texture names per connected material property.
  std::map<std::string, std::string> slots(const fbxio::Material& m) {
    std::map<std::string, std::string> out;
    for (const fbxio::TextureSlot& slot : m.textures) {
      if (const fbxio::Texture* t = s.scene->texture(slot.texture))
        out[slot.property] = t->name;
      else if (const fbxio::LayeredTexture* l = s.scene->layeredTexture(slot.texture))
        out[slot.property] = l->name;
    }
    return out;
  }

  std::vector<std::wstring> opened() const {
    std::vector<std::wstring> names;
    for (const std::wstring& call : mOutput.calls)
      if (call.rfind(L"open ", 0) == 0)
        names.push_back(call);
    return names;
  }

  fbx::FBXEncoderState s;
  fbxio::Manager mManager;
  vrdtest::RecordingOutputCallbacks mOutput;
};

} // namespace

// Test the choice between Lambert and Phong: black specular, no reflectivity and no valid specular texture give
// Lambert without the Phong values; any specular component or the reflectivity at 1e-6, or a valid specular
// texture with black specular, give Phong.
TEST_F(FBXMaterialConversion, LambertOrPhong) {
  struct Row {
    const char* what;
    std::function<void(vrdx::MaterialBuilder&)> fill;
    std::string model;
  };
  const Row rows[] = {
      {"black",
       [](vrdx::MaterialBuilder& b) {
         b.specularColor({0, 0, 0});
       },
       "Lambert"},
      {"reflective", [](vrdx::MaterialBuilder& b) { b.reflectivity(0.5); }, "Phong"},
      {"9e-7",
       [](vrdx::MaterialBuilder& b) {
         b.specularColor({9e-7, 0, 0});
       },
       "Lambert"},
      {"1e-6",
       [](vrdx::MaterialBuilder& b) {
         b.specularColor({1e-6, 0, 0});
       },
       "Phong"},
      {"blue 1e-6",
       [](vrdx::MaterialBuilder& b) {
         b.specularColor({0, 0, 1e-6});
       },
       "Phong"},
      {"reflectivity 1e-6", [](vrdx::MaterialBuilder& b) { b.reflectivity(1e-6); }, "Phong"},
      {"invalid specular map", [](vrdx::MaterialBuilder& b) { setMaps(b, SPECULAR, {invalid()}); }, "Lambert"},
      {"valid specular map", [](vrdx::MaterialBuilder& b) { setMaps(b, SPECULAR, {rgb(L"file:///s.png")}); }, "Phong"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    openFile();
    convert({material(row.fill)});
    const fbxio::Material& m = only();
    EXPECT_EQ(row.model, m.shadingModel);
    const bool phong = row.model == "Phong";
    for (const char* key : {"SpecularColor", "ShininessExponent", "ReflectionColor", "ReflectionFactor"})
      EXPECT_EQ(phong, m.properties.hasOwn(key)) << key;
  }
  openFile();
  convert({material([](vrdx::MaterialBuilder& b) {
    b.reflectivity(0.5);
    b.shininess(17);
  })});
  EXPECT_EQ(0.5, only().properties.number("ReflectionFactor", -1));
  EXPECT_EQ(WHITE, vec(only().properties, "ReflectionColor"));
  EXPECT_EQ(17.0, only().properties.number("ShininessExponent", -1));
}

// Test the values: colours are stored linear (to the power 2.2, exact doubles), the transparency is one minus
// the opacity with a white transparent colour, and bump value and shininess pass unchanged.
TEST_F(FBXMaterialConversion, ColoursAndFactors) {
  convert({material([](vrdx::MaterialBuilder& b) {
    b.name(L"wall");
    b.diffuseColor({0.5, 0.5, 0.5});
    b.ambientColor({0.25, 1, 0});
    b.specularColor({0.5, 0, 1});
    b.opacity(0.25);
    b.bumpValue(0.3);
    b.shininess(42);
  })});
  const fbxio::Material& m = only();
  EXPECT_EQ("wall_mat", m.name);
  const double half = std::pow(0.5, 2.2);
  EXPECT_NEAR(0.217637640824031, half, 1e-15);
  EXPECT_EQ((fbxio::Vec3{half, half, half}), vec(m.properties, "DiffuseColor"));
  EXPECT_EQ((fbxio::Vec3{std::pow(0.25, 2.2), 1, 0}), vec(m.properties, "AmbientColor"));
  EXPECT_EQ((fbxio::Vec3{half, 0, 1}), vec(m.properties, "SpecularColor"));
  EXPECT_EQ(0.75, m.properties.number("TransparencyFactor", -1));
  EXPECT_EQ(WHITE, vec(m.properties, "TransparentColor"));
  EXPECT_EQ(0.3, m.properties.number("BumpFactor", -1));
  EXPECT_EQ(42.0, m.properties.number("ShininessExponent", -1));
}

// Test that equal materials make one FBX material, that the index goes on over later calls of one file and
// starts again for the next, and that includeMaterials false makes one default material and no texture.
TEST_F(FBXMaterialConversion, OneMaterialPerValue) {
  s.writeLog = true;
  const auto red = [](vrdx::MaterialBuilder& b) {
    b.name(L"red");
    b.diffuseColor({1, 0, 0});
  };
  convert({material(red), material(red)});
  convert({material(red), material([](vrdx::MaterialBuilder& b) { b.name(L"blue"); })});
  EXPECT_EQ(2u, s.scene->materials().size());
  EXPECT_EQ(2u, s.materialIndex);
  EXPECT_EQ((std::vector<std::wstring>{L"red_mat", L"blue_mat"}), s.materialNames);
  openFile();
  convert({material(red)});
  EXPECT_EQ(1u, s.materialIndex);

  openFile();
  s.includeMaterials = false;
  convert({material([](vrdx::MaterialBuilder& b) {
    b.name(L"x");
    setMaps(b, DIFFUSE, {rgb(L"file:///a.png")});
  })});
  convert({});
  const std::string defaultName =
      util::toUTF8FromUTF16(vrdx::MaterialBuilder().createSharedAndReset()->name() + L"_mat");
  EXPECT_EQ(defaultName, only().name);
  EXPECT_TRUE(s.scene->textures().empty());
}

// Test the texture objects: names tex_0, tex_1, ... per file; one colour map on two materials with equal
// transforms is one texture connected to both, a different colormap_su makes a second; the transform, use,
// mapping and UV set properties; the dirt map on uvSet2; the slots of bump, normal and opacity maps, with
// the opacity map's alpha source from its format.
TEST_F(FBXMaterialConversion, TexturesAndTheirPlacement) {
  s.collectTextures = false;
  const TexturePtr color = rgb(L"file:///maps/color.png");
  const auto place = [](vrdx::MaterialBuilder& b) {
    b.colormap_tu(0.25);
    b.colormap_tv(0.5);
    b.colormap_su(2);
    b.colormap_sv(3);
    b.colormap_rw(45);
  };
  const auto a = material([&](vrdx::MaterialBuilder& b) {
    b.name(L"a");
    setMaps(b, DIFFUSE, {color});
    place(b);
  });
  const auto b = material([&](vrdx::MaterialBuilder& m) {
    m.name(L"b");
    setMaps(m, DIFFUSE, {color});
    setMaps(m, BUMP, {rgb(L"file:///maps/bump.png")});
    place(m);
  });
  const auto c = material([&](vrdx::MaterialBuilder& m) {
    m.name(L"c");
    setMaps(m, DIFFUSE, {color});
    m.colormap_su(5);
    setMaps(m, NORMAL, {rgb(L"file:///maps/normal.png")});
    setMaps(m, OPACITY, {rgba(L"file:///maps/alpha.png")});
  });
  const auto d = material([&](vrdx::MaterialBuilder& m) {
    m.name(L"d");
    setMaps(m, OPACITY, {rgb(L"file:///maps/grey.png")});
  });
  convert({a, b, c, d});
  ASSERT_EQ(4u, s.scene->materials().size());
  const auto& mats = s.scene->materials();
  EXPECT_EQ((std::map<std::string, std::string>{{"DiffuseColor", "tex_0"}}), slots(*mats[0]));
  EXPECT_EQ((std::map<std::string, std::string>{{"Bump", "tex_1"}, {"DiffuseColor", "tex_0"}}), slots(*mats[1]));
  EXPECT_EQ((std::map<std::string, std::string>{
                {"DiffuseColor", "tex_2"}, {"NormalMap", "tex_3"}, {"TransparentColor", "tex_4"}}),
            slots(*mats[2]));
  EXPECT_EQ((std::map<std::string, std::string>{{"TransparentColor", "tex_5"}}), slots(*mats[3]));
  ASSERT_EQ(6u, s.scene->textures().size());

  const fbxio::PropertyTable& placed = s.scene->textures()[0]->properties;
  EXPECT_EQ((fbxio::Vec3{0.25, 0.5, 0}), vec(placed, "Translation"));
  EXPECT_EQ((fbxio::Vec3{2, 3, 1}), vec(placed, "Scaling"));
  EXPECT_EQ((fbxio::Vec3{0, 0, 45}), vec(placed, "Rotation"));
  EXPECT_EQ("uvSet0", placed.text("UVSet"));
  EXPECT_EQ(6, placed.integer("CurrentMappingType", -1));
  EXPECT_EQ(0, placed.integer("UseMaterial", -1));
  EXPECT_EQ(0, placed.integer("TextureTypeUse", -1));
  EXPECT_FALSE(placed.hasOwn("AlphaSource"));
  EXPECT_EQ((fbxio::Vec3{0, 0, 0}), vec(s.scene->textures()[2]->properties, "Translation"));
  EXPECT_EQ((fbxio::Vec3{5, 1, 1}), vec(s.scene->textures()[2]->properties, "Scaling"));
  const std::pair<size_t, const char*> sets[] = {{1, "uvSet1"}, {3, "uvSet5"}, {4, "uvSet4"}};
  for (const auto& [index, set] : sets)
    EXPECT_EQ(set, s.scene->textures()[index]->properties.text("UVSet"));
  EXPECT_EQ(5, s.scene->textures()[3]->properties.integer("TextureTypeUse", -1));
  EXPECT_EQ(2, s.scene->textures()[4]->properties.integer("AlphaSource", -1));
  EXPECT_EQ(1, s.scene->textures()[5]->properties.integer("AlphaSource", -1));

  // Names start again with the next file.
  openFile();
  convert({d});
  EXPECT_EQ("tex_0", s.scene->textures().front()->name);
}

// Test two valid diffuse textures: a DiffuseLayeredTexture with the
// colour map (over) and the dirt map on uvSet2 (modulate), in array order, on "DiffuseColor"; a valid specular
// texture on black specular connects to "SpecularColor" of a Phong material.
TEST_F(FBXMaterialConversion, LayeredDiffuseAndSpecularMap) {
  s.collectTextures = false;
  convert({material([](vrdx::MaterialBuilder& b) {
    setMaps(b, DIFFUSE, {rgb(L"file:///color.png"), rgb(L"file:///dirt.png", 99)});
    b.dirtmap_su(4);
    setMaps(b, SPECULAR, {rgb(L"file:///spec.png", 7)});
  })});
  const fbxio::Material& m = only();
  EXPECT_EQ("Phong", m.shadingModel);
  EXPECT_EQ((std::map<std::string, std::string>{{"DiffuseColor", "DiffuseLayeredTexture"}, {"SpecularColor", "tex_2"}}),
            slots(m));
  ASSERT_EQ(1u, s.scene->layeredTextures().size());
  const fbxio::LayeredTexture& layered = *s.scene->layeredTextures().front();
  EXPECT_EQ((std::vector<int32_t>{4, 2}), layered.blendModes);
  ASSERT_EQ(2u, layered.sources.size());
  EXPECT_EQ("/color.png", texture(layered.sources[0]).fileName);
  EXPECT_EQ("/dirt.png", texture(layered.sources[1]).fileName);
  EXPECT_EQ("uvSet2", texture(layered.sources[1]).properties.text("UVSet"));
  EXPECT_EQ((fbxio::Vec3{4, 1, 1}), vec(texture(layered.sources[1]).properties, "Scaling"));
}

// Test where textures go: with collectTextures false a file texture is named by its path, without a relative
// name, and nothing is written; with collectTextures true it is written once per run, and the next file names
// it again (relative name, outputPath joined for the absolute one); a memory texture is always written, named
// "base_name_<name>.<ext>"; the statistics column of each material holds the absolute name.
TEST_F(FBXMaterialConversion, WrittenOncePerRun) {
  s.collectTextures = false;
  s.writeLog = true;
  const TexturePtr file = rgb(L"file:///maps/color.png");
  const TexturePtr memory = memoryTexture(5);
  convert({material([&](vrdx::MaterialBuilder& b) {
             b.name(L"a");
             setMaps(b, DIFFUSE, {file});
           }),
           material([&](vrdx::MaterialBuilder& b) {
             b.name(L"b");
             setMaps(b, DIFFUSE, {memory});
           })});
  ASSERT_EQ(2u, s.scene->textures().size());
  EXPECT_EQ("/maps/color.png", s.scene->textures()[0]->fileName);
  EXPECT_EQ("", s.scene->textures()[0]->relativeFileName);
  const std::string written = s.scene->textures()[1]->relativeFileName;
  EXPECT_EQ(0u, written.rfind("base_name_wall", 0)) << written;
  EXPECT_EQ("/out/" + written, s.scene->textures()[1]->fileName);
  EXPECT_EQ(1u, opened().size());
  ASSERT_EQ(1u, s.textureTable.size());
  EXPECT_EQ((std::vector<std::wstring>{L"/maps/color.png", L"/out/" + util::toUTF16FromUTF8(written)}),
            s.textureTable[0]);

  s.collectTextures = true;
  s.textureFiles.clear();
  const int before = vrdtest::fakeTextureEncoderControl(common::textureEncoderIds::png()).encodes;
  for (int file_ = 0; file_ < 2; ++file_) {
    openFile();
    convert({material([&](vrdx::MaterialBuilder& b) { setMaps(b, DIFFUSE, {file}); })});
    EXPECT_EQ("color.png", s.scene->textures().front()->relativeFileName);
    EXPECT_EQ("/out/color.png", s.scene->textures().front()->fileName);
  }
  EXPECT_EQ(before + 1, vrdtest::fakeTextureEncoderControl(common::textureEncoderIds::png()).encodes);
  EXPECT_EQ(2u, opened().size());
}

// Test embedding: the texture is rendered in memory, its bytes become the Video's Content and equal what the
// same encoder writes into memory callbacks; Texture and Video carry the written name as both file names and
// the host's callbacks see nothing, also for a file texture. With collectTextures too: the log line and status 30.
TEST_F(FBXMaterialConversion, EmbeddedTextures) {
  s.collectTextures = false;
  s.embedTextures = true;
  const TexturePtr memory = memoryTexture(9);
  convert({material([&](vrdx::MaterialBuilder& b) { setMaps(b, DIFFUSE, {memory}); })});
  ASSERT_EQ(1u, s.scene->textures().size());
  const fbxio::Texture& t = *s.scene->textures().front();
  const fbxio::Video* video = s.scene->video(t.video);
  ASSERT_NE(nullptr, video);
  EXPECT_TRUE(video->hasContent);
  EXPECT_TRUE(opened().empty());

  const vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> reference(vrd::MemoryOutputCallbacks::create());
  common::TextureFormat format = 0;
  fbx::FBXNamePreparator preparator;
  const std::wstring name =
      common::writeTexture(memory, reference.get(), preparator, preparator.newNamespace(), L"base_name", 0, format);
  ASSERT_EQ(1u, reference->getNumBlocks());
  size_t size = 0;
  const uint8_t* block = reference->getBlock(0, &size);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), size), video->content);
  EXPECT_EQ(util::toUTF8FromUTF16(name), t.fileName);
  EXPECT_EQ(t.fileName, t.relativeFileName);
  EXPECT_EQ(t.fileName, video->fileName);
  EXPECT_EQ(t.fileName, video->relativeFileName);

  // A file texture is rendered too: the file carries what the encoder makes of it, not a path.
  openFile();
  const TexturePtr file = rgb(L"file:///maps/color.png", 77);
  convert({material([&](vrdx::MaterialBuilder& b) { setMaps(b, DIFFUSE, {file}); })});
  const fbxio::Texture& fileTexture = *s.scene->textures().front();
  EXPECT_EQ("color.png", fileTexture.fileName);
  ASSERT_NE(nullptr, s.scene->video(fileTexture.video));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->getBuffer()), file->getBufferSize()),
            s.scene->video(fileTexture.video)->content);
  EXPECT_TRUE(opened().empty());

  openFile();
  s.textureFiles.clear();
  s.collectTextures = true;
  vrdtest::RecordingLogHandler log;
  fbxtest::LogScope scope(log);
  try {
    convert({material([&](vrdx::MaterialBuilder& b) { setMaps(b, DIFFUSE, {memory}); })});
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, e.getStatus());
  }
  bool found = false;
  for (const std::wstring& text : log.texts())
    found = found || text.find(L"Encoder 'com.ostrell.vrd.codecs.FBXEncoder' : illegal combination of options "
                               L"embedTextures (1) and collectTextures (1).") != std::wstring::npos;
  EXPECT_TRUE(found);
}

// Test with libassimp as the reader: one node's material written by the binary writer gives its diffuse,
// normal, opacity and specular texture paths (the collected files' names, which it reads as relative names), the linear
// diffuse colour as a float, and the Phong model.
TEST_F(FBXMaterialConversion, LibassimpReadsTheMapsOfAMaterial) {
  const auto m = material([](vrdx::MaterialBuilder& b) {
    b.name(L"wall");
    b.diffuseColor({0.5, 0.5, 0.5});
    setMaps(b, DIFFUSE, {rgb(L"file:///maps/color.png")});
    setMaps(b, NORMAL, {rgb(L"file:///maps/normal.png", 1)});
    setMaps(b, OPACITY, {rgba(L"file:///maps/alpha.png")});
    setMaps(b, SPECULAR, {rgb(L"file:///maps/spec.png", 2)});
  });
  convert({m});
  fbxio::Mesh& mesh = s.scene->addMesh(s.newId(), "quad");
  mesh.controlPoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  mesh.addPolygon({0, 1, 2});
  fbxio::LayerElement<int32_t> element;
  element.mapping = fbxio::MappingMode::AllSame;
  element.reference = fbxio::ReferenceMode::IndexToDirect;
  element.direct = {0};
  mesh.materials.push_back(element);
  fbxio::Model& node = s.scene->addModel(s.newId(), "node", "Mesh");
  s.scene->attach(node, fbxio::AttributeType::Mesh, mesh.id);
  node.materials.push_back(s.materialMap.begin()->second);
  ASSERT_TRUE(s.scene->setParent(node, s.scene->root()));

  fbxio::IOSettings settings;
  fbxio::MemoryStream stream;
  fbxio::Exporter& exporter = mManager.createExporter("");
  ASSERT_TRUE(exporter.initialize(stream, "scene.fbx", fbxio::FormatRegistry::WRITER_BINARY, settings));
  ASSERT_TRUE(exporter.exportScene(*s.scene)) << exporter.status();
  const std::string bytes = stream.bytes();
  Assimp::Importer importer;
  const aiScene* scene =
      importer.ReadFileFromMemory(bytes.data(), bytes.size(), aiProcess_ValidateDataStructure, "fbx");
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  ASSERT_EQ(1u, scene->mNumMeshes);
  const aiMaterial& read = *scene->mMaterials[scene->mMeshes[0]->mMaterialIndex];
  EXPECT_STREQ("wall_mat", read.GetName().C_Str());
  const std::pair<aiTextureType, const char*> maps[] = {{aiTextureType_DIFFUSE, "color.png"},
                                                        {aiTextureType_NORMALS, "normal.png"},
                                                        {aiTextureType_OPACITY, "alpha.png"},
                                                        {aiTextureType_SPECULAR, "spec.png"}};
  for (const auto& [type, path] : maps) {
    aiString got;
    EXPECT_EQ(AI_SUCCESS, read.GetTexture(type, 0, &got)) << path;
    EXPECT_STREQ(path, got.C_Str());
  }
  aiColor3D diffuse;
  ASSERT_EQ(AI_SUCCESS, read.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse));
  EXPECT_EQ(static_cast<float>(std::pow(0.5, 2.2)), diffuse.r);
  int shading = 0;
  ASSERT_EQ(AI_SUCCESS, read.Get(AI_MATKEY_SHADING_MODEL, shading));
  EXPECT_EQ(aiShadingMode_Phong, shading);
}
