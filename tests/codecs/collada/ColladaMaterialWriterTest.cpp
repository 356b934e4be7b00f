//===- tests/codecs/collada/ColladaMaterialWriterTest.cpp - Materials -----===//
//
// The material, effect and image libraries of the document writer on
// materials from the material builder: the per-document material table,
// shading models, transparency modes, samplers and surfaces with their
// extras, image references and the material statistics; every document
// checked against the schema of its version and read back by pycollada.
//
//===----------------------------------------------------------------------===//
#include "ColladaSchema.h"

#include "codecs/collada/ColladaDocumentWriter.h"
#include "codecs/collada/ColladaEncoder.h"
#include "codecs/common/TestTextures.h"
#include "codecs/obj/ObjTestSupport.h"
#include "support/PythonOracle.h"

#include "util/StringConversion.h"

#include "vrdx/DataBackend.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <map>

using testing::HasSubstr;
using testing::Not;

namespace materialwritertest {

using MaterialPtr = std::shared_ptr<vrdx::Material>;
using TexturePtr = std::shared_ptr<vrdx::Texture>;

MaterialPtr material(const std::function<void(vrdx::MaterialBuilder&)>& set) {
  vrdx::MaterialBuilder builder;
  set(builder);
  return builder.createSharedAndReset();
}

MaterialPtr named(const std::wstring& name) {
  return material([&](vrdx::MaterialBuilder& b) { b.name(name); });
}

TexturePtr texture(const std::wstring& uri, vrdx::Texture::PixelFormat format = vrdx::Texture::RGB8) {
  const size_t channels = vrdx::Texture::getChannelCount(format);
  std::vector<uint8_t> pixel = {10, 20, 30, 40};
  pixel.resize(channels);
  return vrdtest::makeUniformTexture(uri, 2, 2, format, pixel);
}

std::shared_ptr<vrdx::Geometry> quadGeometry(const std::wstring& name) {
  vrdx::MeshBuilder mesh;
  mesh.setName(name);
  mesh.addVertexCoords({0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0});
  mesh.addUVCoords(0, {0, 0, 0, 1, 1, 1, 1, 0});
  mesh.addUVCoords(1, {0, 0, 0, 1, 1, 1, 1, 0});
  mesh.addFace({0, 1, 2, 3}, {}, 0, {}, {{0, 1, 2, 3}, {0, 1, 2, 3}});
  vrdx::GeometryBuilder geometry;
  geometry.addMeshes({mesh.createSharedAndReset()});
  return geometry.createSharedAndReset();
}

/// The text between the first "<tag" after \p from and its closing tag.
std::string elementText(const std::string& text, const std::string& tag, size_t from = 0) {
  const size_t start = text.find("<" + tag, from);
  if (start == std::string::npos)
    return std::string();
  const size_t end = text.find("</" + tag + ">", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end + tag.size() + 3 - start);
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

class ColladaMaterialWriterTest : public objtest::ObjRuntimeTest {
protected:
  void SetUp() override {
    objtest::ObjRuntimeTest::SetUp();
    mContext.callbacks = &mRecorder;
    mContext.outputHandle = 7;
    mContext.textureNamespace = mContext.namePreparator.newNamespace();
  }

  /// One instance per material, each with its own quad.
  void place(const std::vector<MaterialPtr>& materials) {
    ColladaEncoder::ShapeGroup group;
    for (size_t i = 0; i < materials.size(); ++i)
      group.instances.push_back({quadGeometry(L"m" + std::to_wstring(i)), vrdx::EncodePreparator::IDENTITY,
                                 {materials[i]}, -1, L"", nullptr});
    mContext.groups = {group};
  }

  /// Writes the context's groups; xmllint checks the document against the schema of its version.
  std::string write() {
    const std::filesystem::path path = mFolder.path() / ("doc" + std::to_string(mCount++) + ".dae");
    collada::writeDocument(mContext, path);
    colladatest::expectSchemaValid(path,
                                   mContext.settings.colladaVersion == collada::COLLADA_1_5_0 ? "1.5" : "1.4.1");
    mLast = path;
    return vrdtest::readFile(path);
  }

  /// pycollada's view of the last document.
  std::string peerView() {
    return vrdtest::runProgram(
        VRD_PYTHON3, {std::string(VRD_TEST_SOURCE_DIR) + "/codecs/collada/dae_materials.py", mLast.string()});
  }

  ColladaEncoder::Context mContext;
  objtest::LoggingOutputCallbacks mRecorder;
  vrdtest::TempFolder mFolder{"vrd-collada-mat-"};
  std::filesystem::path mLast;
  int mCount = 0;
};

// Test the material table: materials equal in content share one material and effect that both nodes bind, a
// third one gets the next ids; without includeMaterials one default material serves every node.
TEST_F(ColladaMaterialWriterTest, MaterialTableByContent) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  VRD_REQUIRE_PYTHON_MODULE("collada", "python3-collada");
  place({named(L"Brick"), named(L"Brick"), named(L"Glass")});
  const std::string text = write();
  EXPECT_EQ(2u, countOf(text, "<material id="));
  EXPECT_EQ(2u, countOf(text, "<effect id="));
  EXPECT_THAT(text, HasSubstr("<material id=\"VisualMaterial\" name=\"Brick\">\n      "
                              "<instance_effect url=\"#Effect\"/>"));
  EXPECT_THAT(text, HasSubstr("<material id=\"VisualMaterial_1\" name=\"Glass\">\n      "
                              "<instance_effect url=\"#Effect_1\"/>"));
  EXPECT_EQ(2u, countOf(text, "target=\"#VisualMaterial\""));
  EXPECT_EQ(1u, countOf(text, "target=\"#VisualMaterial_1\""));
  EXPECT_THAT(text, Not(HasSubstr("library_images")));
  const std::string peer = peerView();
  EXPECT_THAT(peer, HasSubstr("material VisualMaterial Brick Effect\n"));
  EXPECT_THAT(peer, HasSubstr("material VisualMaterial_1 Glass Effect_1\n"));

  mContext.settings.includeMaterials = false;
  const std::string plain = write();
  EXPECT_EQ(1u, countOf(plain, "<material id="));
  EXPECT_THAT(plain, HasSubstr("<material id=\"VisualMaterial\" name=\"PlenwickMaterial\">"));
  EXPECT_EQ(3u, countOf(plain, "target=\"#VisualMaterial\""));
}

// Test the shading model and colours: black specular, no specular map and no reflectivity give lambert; a
// specular colour or map gives phong with specular and shininess; reflectivity adds reflective white; every
// colour ends in alpha 1; the schema checks the element order of both versions.
TEST_F(ColladaMaterialWriterTest, ShadingModels) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  VRD_REQUIRE_PYTHON_MODULE("collada", "python3-collada");
  const TexturePtr map = texture(L"file:///maps/spec.png");
  struct Case {
    const char* label;
    std::function<void(vrdx::MaterialBuilder&)> set;
    const char* model;
    bool reflective;
  } cases[] = {
      {"black", [](vrdx::MaterialBuilder& b) { b.specularColor({0, 0, 0}); }, "lambert", false},
      {"red specular", [](vrdx::MaterialBuilder& b) { b.specularColor({0.125, 0, 0}); }, "phong", false},
      {"specular map", [&](vrdx::MaterialBuilder& b) { b.specularMap({map}, {map->getURI()->wstring()}); }, "phong",
       false},
      {"reflective", [](vrdx::MaterialBuilder& b) { b.reflectivity(0.5); }, "phong", true},
  };
  for (int version : {collada::COLLADA_1_4_1, collada::COLLADA_1_5_0})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " version " + std::to_string(version));
      mContext.settings.colladaVersion = version;
      place({material([&](vrdx::MaterialBuilder& b) {
        b.name(L"m");
        b.diffuseColor({0.5, 0.25, 0.125});
        b.ambientColor({0.125, 0.25, 0.375});
        b.shininess(12);
        b.opacity(0.75);
        c.set(b);
      })});
      const std::string effect = elementText(write(), "effect");
      EXPECT_THAT(effect, HasSubstr(std::string("<") + c.model + ">"));
      EXPECT_THAT(effect, HasSubstr("<ambient>\n              <color>0.125 0.25 0.375 1</color>"));
      EXPECT_THAT(effect, HasSubstr("<diffuse>\n              <color>0.5 0.25 0.125 1</color>"));
      EXPECT_EQ(c.model == std::string("phong"), effect.find("<shininess>\n              <float>12</float>") !=
                                                     std::string::npos);
      EXPECT_EQ(c.reflective, effect.find("<reflective>\n              <color>1 1 1 1</color>") != std::string::npos);
      EXPECT_EQ(c.reflective, effect.find("<reflectivity>\n              <float>0.5</float>") != std::string::npos);
      EXPECT_THAT(effect, HasSubstr("<transparent opaque=\"RGB_ZERO\">\n              <color>1 1 1 1</color>"));
      EXPECT_THAT(effect, HasSubstr("<transparency>\n              <float>0.25</float>"));
      // pycollada reads 1.4 effects only.
      if (version == collada::COLLADA_1_4_1) {
        EXPECT_THAT(peerView(), HasSubstr(std::string("effect Effect ") + c.model + " diffuse=0.5,0.25,0.125,1"));
      }
    }
}

// Test the transparency modes: a diffuse texture with alpha gives A_ONE and the opacity itself, one without alpha
// RGB_ZERO and 1 - opacity; an opacity map replaces the transparent colour and keeps the mode.
TEST_F(ColladaMaterialWriterTest, TransparencyModes) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  VRD_REQUIRE_PYTHON_MODULE("collada", "python3-collada");
  const TexturePtr rgba = texture(L"file:///maps/leaf.png", vrdx::Texture::RGBA8);
  const TexturePtr rgb = texture(L"file:///maps/wall.png", vrdx::Texture::RGB8);
  const TexturePtr mask = texture(L"file:///maps/mask.png", vrdx::Texture::GREY8);
  struct Case {
    TexturePtr diffuse;
    TexturePtr opacity;
    const char* mode;
    const char* transparency;
  } cases[] = {{rgba, nullptr, "A_ONE", "0.75"},
               {rgb, nullptr, "RGB_ZERO", "0.25"},
               {rgba, mask, "A_ONE", "0.75"},
               {rgb, mask, "RGB_ZERO", "0.25"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.opacity ? " with opacity map" : ""));
    mContext.textureFiles.clear();
    mContext.textureNamespace = mContext.namePreparator.newNamespace();
    place({material([&](vrdx::MaterialBuilder& b) {
      b.name(L"m");
      b.opacity(0.75);
      b.diffuseMap({c.diffuse}, {c.diffuse->getURI()->wstring()});
      if (c.opacity)
        b.opacityMap({c.opacity}, {c.opacity->getURI()->wstring()});
    })});
    const std::string effect = elementText(write(), "effect");
    const std::string transparent = elementText(effect, "transparent");
    EXPECT_THAT(transparent, HasSubstr(std::string("opaque=\"") + c.mode + "\""));
    EXPECT_EQ(c.opacity == nullptr, transparent.find("<color>1 1 1 1</color>") != std::string::npos) << transparent;
    if (c.opacity) {
      EXPECT_THAT(transparent, HasSubstr("texcoord=\"uvSet4\""));
    }
    EXPECT_THAT(effect, HasSubstr(std::string("<transparency>\n              <float>") + c.transparency));
    EXPECT_THAT(peerView(), HasSubstr(std::string("opaque=") + c.mode));
  }
}

// Test the texture references: a colour map with its sampler, surface, texcoord and Maya extra; a bump map on
// uvSet1 with the Maya and 3ds Max bump extras; a normal map alone as NORMALMAP, and behind a bump map left out;
// emissive, occlusion, roughness and metallic maps an image each and no channel; 1.5 samplers name the image.
TEST_F(ColladaMaterialWriterTest, TextureReferencesAndExtras) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  VRD_REQUIRE_PYTHON_MODULE("collada", "python3-collada");
  const TexturePtr color = texture(L"file:///maps/a_color.png");
  const TexturePtr bump = texture(L"file:///maps/b_bump.png");
  const TexturePtr normal = texture(L"file:///maps/c_normal.png");
  const TexturePtr extra = texture(L"file:///maps/d_extra.png");
  const auto uri = [](const TexturePtr& t) { return std::vector<std::wstring>{t->getURI()->wstring()}; };
  mContext.settings.collectTextures = false;
  place({material([&](vrdx::MaterialBuilder& b) {
    b.name(L"colour");
    b.diffuseMap({color}, uri(color));
    b.colormap_su(2);
    b.colormap_sv(3);
    b.colormap_tu(0.5);
    b.colormap_tv(0.25);
    b.colormap_rw(45);
  })});
  const std::string colour = write();
  EXPECT_THAT(colour, HasSubstr("<image id=\"Image\">\n      <init_from>file:///maps/a_color.png</init_from>"));
  EXPECT_THAT(colour, HasSubstr("<newparam sid=\"Image-surface\">\n          <surface type=\"2D\">\n            "
                                "<init_from>Image</init_from>"));
  EXPECT_THAT(colour, HasSubstr("<newparam sid=\"Image-sampler\">\n          <sampler2D>\n            "
                                "<source>Image-surface</source>"));
  EXPECT_THAT(colour, Not(HasSubstr("wrap_s")));
  EXPECT_THAT(colour, HasSubstr("<texture texture=\"Image-sampler\" texcoord=\"uvSet0\">\n                <extra>\n"
                                "                  <technique profile=\"OpenCOLLADAMaya\">\n"
                                "                    <blend_mode>NONE</blend_mode>\n"
                                "                    <repeatU>\n                      <float>2</float>"));
  for (const char* value : {"<float>3</float>", "<float>0.5</float>", "<float>0.25</float>", "<float>45</float>"})
    EXPECT_THAT(elementText(colour, "texture"), HasSubstr(value));
  EXPECT_THAT(peerView(), HasSubstr("diffuse=map:Image:uvSet0"));

  place({material([&](vrdx::MaterialBuilder& b) {
           b.name(L"bump");
           b.bumpMap({bump}, uri(bump));
           b.normalMap({normal}, uri(normal));
         }),
         material([&](vrdx::MaterialBuilder& b) {
           b.name(L"normal");
           b.normalMap({normal}, uri(normal));
           b.emissiveMap({extra}, uri(extra));
           b.occlusionMap({extra}, uri(extra));
           b.roughnessMap({extra}, uri(extra));
           b.metallicMap({extra}, uri(extra));
         })});
  for (int version : {collada::COLLADA_1_4_1, collada::COLLADA_1_5_0}) {
    mContext.settings.colladaVersion = version;
    const std::string text = write();
    const size_t bumpEffect = text.find("<effect id=\"" +
                                        std::string(text.find("name=\"bump\">\n      <instance_effect url=\"#Effect\"") !=
                                                            std::string::npos
                                                        ? "Effect\""
                                                        : "Effect_1\""));
    const std::string bumpText = elementText(text, "effect", bumpEffect);
    const std::string normalText =
        elementText(text, "effect", text.find("<effect", bumpEffect + 1) != std::string::npos &&
                                            bumpText.find("Effect\"") != std::string::npos
                                        ? text.find("<effect", bumpEffect + 1)
                                        : text.find("<effect"));
    EXPECT_THAT(bumpText, HasSubstr("<technique profile=\"OpenCOLLADAMaya\">\n              <bump>\n"));
    EXPECT_THAT(bumpText, HasSubstr("<bump bumptype=\"HEIGHTFIELD\">"));
    EXPECT_THAT(bumpText, HasSubstr("texcoord=\"uvSet1\""));
    EXPECT_THAT(bumpText, HasSubstr("<blend_mode>MULTIPLY</blend_mode>"));
    EXPECT_THAT(bumpText, Not(HasSubstr("NORMALMAP")));
    EXPECT_THAT(bumpText, Not(HasSubstr("uvSet5")));
    EXPECT_THAT(normalText, HasSubstr("<bump bumptype=\"NORMALMAP\">"));
    EXPECT_THAT(normalText, HasSubstr("texcoord=\"uvSet5\""));
    // The 3ds Max bump holds the reference itself, the Maya one the copy with the extra.
    EXPECT_EQ(2u, countOf(normalText, "<texture texture="));
    EXPECT_EQ(1u, countOf(normalText, "<blend_mode>"));
    EXPECT_THAT(normalText, Not(HasSubstr("uvSet6")));
    // bump, normal, and the one extra map shared by four kinds.
    EXPECT_EQ(3u, countOf(text, "<image id="));
    if (version == collada::COLLADA_1_5_0) {
      EXPECT_THAT(text, HasSubstr("<sampler2D>\n            <instance_image url=\"#Image"));
      EXPECT_THAT(text, HasSubstr("<init_from>\n        <ref>file:///maps/"));
      EXPECT_THAT(text, Not(HasSubstr("<surface")));
    }
  }
}

// Test the image references: collected textures are written once per run under a name unique in the texture
// namespace and named relative; without collecting, a file texture is named by its absolute path (percent-encoded)
// and nothing is written while a packaged texture is written anyway; NONE writes no image library.
TEST_F(ColladaMaterialWriterTest, ImageReferences) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  const TexturePtr spaced = texture(L"file:///maps/my%20wall.png");
  const TexturePtr packaged = texture(vrdx::URIUtils::createCompositeURI(vrdx::URI::create(L"file:///rules/city.qbx"),
                                                                        vrdx::URI::SCHEME_QBX, L"/assets/roof.png",
                                                                        L"", L"")
                                          ->wstring());
  ASSERT_TRUE(packaged->isValid());
  const auto withDiffuse = [](const std::wstring& name, const TexturePtr& t) {
    return material([&](vrdx::MaterialBuilder& b) {
      b.name(name);
      b.diffuseMap({t}, {t->getURI()->wstring()});
    });
  };
  place({withDiffuse(L"a", spaced), withDiffuse(L"b", packaged)});
  const std::string collected = write();
  EXPECT_THAT(collected, HasSubstr("<init_from>my%20wall.png</init_from>"));
  EXPECT_THAT(collected, HasSubstr("<init_from>roof.png</init_from>"));
  const auto opened = [&] {
    std::vector<std::wstring> names;
    for (const std::wstring& call : mRecorder.calls)
      if (call.rfind(L"open ", 0) == 0)
        names.push_back(call);
    return names;
  };
  const size_t writtenOnce = opened().size();
  EXPECT_EQ(2u, writtenOnce);
  // The same run: the texture file table answers, nothing is written again.
  (void)write();
  EXPECT_EQ(writtenOnce, opened().size());

  mContext.textureFiles.clear();
  mContext.settings.collectTextures = false;
  const std::string referenced = write();
  EXPECT_THAT(referenced, HasSubstr("<init_from>file:///maps/my%20wall.png</init_from>"));
  EXPECT_THAT(referenced, HasSubstr("<init_from>roof_1.png</init_from>"));
  EXPECT_EQ(writtenOnce + 1, opened().size());

  mContext.settings.textureCoordinates = collada::UVS_NONE;
  const std::string none = write();
  EXPECT_THAT(none, Not(HasSubstr("library_images")));
  EXPECT_THAT(none, Not(HasSubstr("<texture ")));
  EXPECT_THAT(none, Not(HasSubstr("newparam")));
}

// Test the material statistics: count, names in table order and one column per taken-texture position, empty
// where a material has fewer; handed with the file's handle, no initial shapes, kind 2.
TEST_F(ColladaMaterialWriterTest, MaterialStatistics) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  const TexturePtr wall = texture(L"file:///maps/wall.png");
  const TexturePtr bump = texture(L"file:///maps/bump.png");
  mContext.settings.writeLog = true;
  mContext.settings.collectTextures = false;
  mContext.pendingInitialShapes = {0, 1};
  place({material([&](vrdx::MaterialBuilder& b) {
           b.name(L"A");
           b.bumpMap({bump}, {bump->getURI()->wstring()});
           b.diffuseMap({wall}, {wall->getURI()->wstring()});
         }),
         named(L"B")});
  (void)write();
  ASSERT_EQ(2u, mRecorder.stats.size());
  const std::wstring& stats = mRecorder.stats[0];
  EXPECT_THAT(stats, HasSubstr(L"type 2 shapes |"));
  EXPECT_THAT(stats, HasSubstr(L"Total Materials=2"));
  const bool aFirst = stats.find(L"Name=[A,B]") != std::wstring::npos;
  EXPECT_TRUE(aFirst || stats.find(L"Name=[B,A]") != std::wstring::npos) << stats;
  EXPECT_THAT(stats, HasSubstr(aFirst ? L"Texture_0=[/maps/bump.png,]" : L"Texture_0=[,/maps/bump.png]"));
  EXPECT_THAT(stats, HasSubstr(aFirst ? L"Texture_1=[/maps/wall.png,]" : L"Texture_1=[,/maps/wall.png]"));
  EXPECT_THAT(stats, Not(HasSubstr(L"Texture_2")));
}

// Test the round trip through our decoder: diffuse colour (its three values), opacity under both transparency
// modes, the shininess of a phong material, and a diffuse texture file beside the document decoded on uv set 0
// with the source's pixels.
TEST_F(ColladaMaterialWriterTest, RoundTripThroughTheDecoder) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  // The texture file lies beside the document, named relative to it.
  const std::filesystem::path png = mFolder.path() / "wall.png";
  const std::string pngBytes = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/example.png");
  std::ofstream(png, std::ios::binary) << pngBytes;
  const TexturePtr wall = vrdx::DataBackend::resolveTexture(
      nullptr, vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(png.string()))->wstring(), nullptr, nullptr);
  ASSERT_TRUE(wall && wall->isValid());
  const std::filesystem::path leafPng = mFolder.path() / "leaf.png";
  (void)vrdtest::runPython("import sys\nfrom PIL import Image\n"
                           "Image.new('RGBA', (2, 2), (10, 20, 30, 40)).save(sys.stdin.read().strip())\n",
                           leafPng.string());
  const TexturePtr rgba = vrdx::DataBackend::resolveTexture(
      nullptr, vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(leafPng.string()))->wstring(), nullptr, nullptr);
  ASSERT_TRUE(rgba && rgba->isValid());
  ASSERT_TRUE(vrdx::Texture::hasAlpha(rgba->getFormat()));
  mContext.settings.collectTextures = false;
  place({material([&](vrdx::MaterialBuilder& b) {
           b.name(L"plain");
           b.diffuseColor({0.5, 0.25, 0.125});
           b.specularColor({0.25, 0.25, 0.25});
           b.shininess(40);
           b.opacity(0.75);
           b.diffuseMap({wall}, {wall->getURI()->wstring()});
         }),
         material([&](vrdx::MaterialBuilder& b) {
           b.name(L"alpha");
           b.opacity(0.5);
           b.diffuseMap({rgba}, {rgba->getURI()->wstring()});
         }),
         material([&](vrdx::MaterialBuilder& b) {
           b.name(L"coloured");
           b.diffuseColor({0.5, 0.25, 0.125});
         })});
  std::string text = write();
  // The absolute file references, made relative to the document for the decoder's contained lookup.
  for (const std::filesystem::path& file : {png, leafPng}) {
    const std::string absolute = "file://" + file.string();
    ASSERT_NE(std::string::npos, text.find(absolute)) << text;
    text.replace(text.find(absolute), absolute.size(), file.filename().string());
  }
  std::ofstream(mLast, std::ios::binary) << text;

  std::wstring warnings;
  const std::shared_ptr<vrdx::Geometry> decoded = vrdx::DataBackend::resolveGeometry(
      nullptr, vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(mLast.string()))->wstring(), nullptr, &warnings);
  ASSERT_TRUE(decoded);
  // Every mesh binds both of its uv sets; no material uses the second one.
  EXPECT_EQ(L"Ignored some texture coordinate bindings because of missing texture definitions.\n", warnings);
  ASSERT_EQ(3u, decoded->getMeshes().size());
  std::map<std::wstring, std::shared_ptr<vrdx::Material>> byName;
  for (const auto& mesh : decoded->getMeshes())
    byName[mesh->getMaterials().at(0)->getString(L"name")] = mesh->getMaterials().at(0);
  ASSERT_EQ(1u, byName.count(L"plain"));
  ASSERT_EQ(1u, byName.count(L"alpha"));
  ASSERT_EQ(1u, byName.count(L"coloured"));
  const vrdx::Material& plain = *byName[L"plain"];
  EXPECT_EQ((std::vector<double>{0.5, 0.25, 0.125}), byName[L"coloured"]->getFloatArray(L"diffuseColor"));
  EXPECT_EQ(40, plain.getFloat(L"shininess"));
  EXPECT_NEAR(0.75, plain.getFloat(L"opacity"), 1e-6);
  EXPECT_NEAR(0.5, byName[L"alpha"]->getFloat(L"opacity"), 1e-6);
  const auto& textures = plain.getTextureArray(L"diffuseMap");
  ASSERT_FALSE(textures.empty());
  ASSERT_TRUE(textures[0] && textures[0]->isValid());
  EXPECT_EQ(wall->getWidth(), textures[0]->getWidth());
  EXPECT_EQ(wall->getHeight(), textures[0]->getHeight());
  ASSERT_EQ(wall->getBufferSize(), textures[0]->getBufferSize());
  EXPECT_EQ(0, std::memcmp(wall->getBuffer(), textures[0]->getBuffer(), wall->getBufferSize()));
  for (const auto& mesh : decoded->getMeshes())
    if (mesh->getMaterials().at(0).get() == byName[L"plain"].get()) {
      EXPECT_EQ(8u, mesh->getUVCoords(0).size());
    }
}

} // namespace materialwritertest
