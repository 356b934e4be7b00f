//===- tests/codecs/unreal/MaterialExporterTest.cpp - One element per material ===//
//
// The material exporter: the converter chosen by option and shader, names
// ("MI_" after uniquifying, the landscape's "M_" in the same namespace), the
// cache by (material, channel set) and its order, atlas requests that skip
// it, failed requests that store nothing; the landscape material's graph
// and its written scene against a hand-written document.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/LandscapeMaterial.h"
#include "codecs/unreal/MaterialExporter.h"
#include "codecs/unreal/PBRMaterialConverter.h"

#include "ConverterFixture.h"
#include "ExpressionListing.h"

#include "codecs/common/TextureConversions.h"

namespace {

using PF = vrdx::Texture::PixelFormat;
using TexturePtr = std::shared_ptr<vrdx::Texture>;
using MaterialPtr = std::shared_ptr<vrdx::Material>;
using unreal::ds::IDatasmithBaseMaterialElement;
using unreal::ds::IDatasmithMaterialInstanceElement;
using unreal::ds::IDatasmithUEPbrMaterialElement;

const wchar_t* const STD_OPAQUE = L"/DatasmithContent/Materials/StdOpaque/M_StdOpaque_POM.M_StdOpaque_POM";

MaterialPtr named(const std::wstring& name, const std::wstring& shader = L"PlenwickShader") {
  return vrdtest::makeMaterial([&](vrdx::MaterialBuilder& b) {
    b.name(name);
    b.shader(shader);
  });
}

class UnrealMaterialExporterTest : public vrdtest::ConverterTest {
protected:
  std::unique_ptr<unreal::UnrealMaterialExporter> makeExporter(bool useBaseMaterials,
                                                               const std::filesystem::path& assets) {
    return std::make_unique<unreal::UnrealMaterialExporter>(mScene, mShared, L"scene",
                                                            util::toUTF16FromOSNarrow(assets.string()),
                                                            useBaseMaterials);
  }
  /// What the scene's last material is: "instance <parent>" or "graph
  /// <parent label>".
  std::wstring lastKind() const {
    const auto& element = mScene->GetMaterial(mScene->GetMaterialsCount() - 1);
    if (auto* instance = dynamic_cast<IDatasmithMaterialInstanceElement*>(element.get()))
      return std::wstring(L"instance ") + instance->GetCustomMaterialPathName();
    return std::wstring(L"graph ") + dynamic_cast<IDatasmithUEPbrMaterialElement&>(*element).GetParentLabel();
  }
  /// The n-th uniquified form of \p name in a fresh namespace of the
  /// preparator, n counting from 0.
  std::wstring uniquifiedForm(const std::wstring& name, int n) const {
    const auto space = mShared->newNamespace();
    std::wstring form;
    for (int i = 0; i <= n; ++i)
      form = mShared->legalizedAndUniquified(name, 0, space);
    return form;
  }
  std::shared_ptr<unreal::UnrealNamePreparator> mShared = std::make_shared<unreal::UnrealNamePreparator>();
};

// Test the converter choice: the base materials whatever the shader when the
// option is set; else the graph for the two built-in shaders (exact case)
// and the shader's own master for every other name.
TEST_F(UnrealMaterialExporterTest, ConverterChoice) {
  const struct {
    bool useBaseMaterials;
    const wchar_t* shader;
    std::wstring kind;
  } cases[] = {
      {true, L"PlenwickPBRShader", std::wstring(L"instance ") + STD_OPAQUE},
      {true, L"MyShader", std::wstring(L"instance ") + STD_OPAQUE},
      {false, L"PlenwickShader", L"graph M_OpaqueMaster"},
      {false, L"PlenwickPBRShader", L"graph M_OpaqueMaster"},
      {false, L"MyShader", L"instance MyShader"},
      {false, L"plenwickshader", L"instance plenwickshader"},
      {false, L"PLENWICKSHADER", L"instance PLENWICKSHADER"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto exporter = makeExporter(c.useBaseMaterials, mAssetsPath);
    const std::wstring name = exporter->getMaterialName(named(L"m", c.shader), {0}, false, 0);
    EXPECT_EQ(L"MI_m", name) << n;
    ASSERT_EQ(++n, mScene->GetMaterialsCount());
    EXPECT_EQ(c.kind, lastKind()) << n;
    EXPECT_STREQ(L"MI_m", mScene->GetMaterial(n - 1)->GetName());
    EXPECT_EQ(L"scene", exporter->getBaseName());
  }
}

// Test the cache: one element for one key however many meshes ask (an equal
// material of another object too); another channel set is another element
// named "MI_" + the uniquified name; atlas requests always convert and
// store nothing; a cached key keeps its first blend mode.
TEST_F(UnrealMaterialExporterTest, Cache) {
  const auto exporter = makeExporter(false, mAssetsPath);
  const MaterialPtr brick = named(L"Brick");
  EXPECT_EQ(L"MI_Brick", exporter->getMaterialName(brick, {0}, false, 4));
  EXPECT_EQ(L"MI_Brick", exporter->getMaterialName(brick, {0}, false, 4));
  EXPECT_EQ(L"MI_Brick", exporter->getMaterialName(named(L"Brick"), {0}, false, 4));
  EXPECT_EQ(1, mScene->GetMaterialsCount());

  const std::wstring second = exporter->getMaterialName(brick, {0, 1}, false, 4);
  EXPECT_EQ(L"MI_" + uniquifiedForm(L"Brick", 1), second);
  EXPECT_NE(L"MI_Brick", second);
  EXPECT_EQ(2, mScene->GetMaterialsCount());
  EXPECT_EQ(2u, exporter->getMaterialNames().size());

  const std::wstring atlas1 = exporter->getMaterialName(brick, {0}, true, 0);
  const std::wstring atlas2 = exporter->getMaterialName(brick, {0}, true, 0);
  EXPECT_NE(atlas1, atlas2);
  EXPECT_NE(L"MI_Brick", atlas1);
  EXPECT_EQ(4, mScene->GetMaterialsCount());
  EXPECT_EQ(L"graph M_OpaqueAtlasMaster", lastKind());
  EXPECT_EQ(2u, exporter->getMaterialNames().size());

  const MaterialPtr glass = named(L"Glass");
  EXPECT_EQ(L"MI_Glass", exporter->getMaterialName(glass, {0}, false, 1));
  EXPECT_EQ(L"MI_Glass", exporter->getMaterialName(glass, {0}, false, 2));
  EXPECT_EQ(5, mScene->GetMaterialsCount());
  EXPECT_EQ(L"graph M_MaskedMaster", lastKind());
  const auto entry = exporter->getMaterialNames().find({glass, {0}});
  ASSERT_NE(exporter->getMaterialNames().end(), entry);
  EXPECT_EQ(std::make_pair(1, std::wstring(L"MI_Glass")), entry->second);
}

// Test the key order: channel sets first, element by element with a proper
// prefix first, then the materials' content order, an empty material
// first.
TEST_F(UnrealMaterialExporterTest, KeyOrder) {
  MaterialPtr a = named(L"a");
  MaterialPtr b = named(L"b");
  if (*b < *a)
    std::swap(a, b);
  const unreal::MaterialKey ordered[] = {{nullptr, {0}}, {a, {0}}, {b, {0}}, {nullptr, {0, 1}},
                                         {a, {0, 1}},    {b, {0, 1}}, {a, {0, 2}}, {a, {1}}};
  const unreal::MaterialKeyLess less;
  for (std::size_t i = 0; i < std::size(ordered); ++i)
    for (std::size_t j = 0; j < std::size(ordered); ++j)
      EXPECT_EQ(i < j, less(ordered[i], ordered[j])) << i << " " << j;

  const auto exporter = makeExporter(false, mAssetsPath);
  for (const auto& key : {ordered[7], ordered[4], ordered[2], ordered[1]})
    exporter->getMaterialName(key.first, key.second, false, 4);
  std::vector<unreal::MaterialKey> keys;
  for (const auto& [key, value] : exporter->getMaterialNames())
    keys.push_back(key);
  EXPECT_EQ((std::vector<unreal::MaterialKey>{ordered[1], ordered[2], ordered[4], ordered[7]}), keys);
}

// Test a request whose conversion fails (the assets folder cannot be made):
// the exception passes, no element is added and nothing is stored, so the
// next request converts again.
TEST_F(UnrealMaterialExporterTest, FailedRequest) {
  const auto blocked = mRoot.path() / "blocked";
  std::ofstream(blocked) << "a file, not a folder";
  const auto exporter = makeExporter(false, blocked / "assets");
  const TexturePtr brick = fileTexture("brick.png", PF::RGB8, {1, 2, 3});
  const MaterialPtr m = vrdtest::makeMaterial([&](vrdx::MaterialBuilder& b) {
    b.name(L"Brick");
    b.shader(L"MyShader");
    vrdtest::setMap(b, L"diffuseMap", brick);
  });
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(exporter->getMaterialName(m, {0}, false, 4), std::exception) << attempt;
    EXPECT_TRUE(exporter->getMaterialNames().empty()) << attempt;
    EXPECT_EQ(0, mScene->GetMaterialsCount()) << attempt;
    EXPECT_TRUE(exporter->getTextureNames().empty()) << attempt;
  }
  EXPECT_THROW(exporter->exportLandscapeMaterial(m, 1.0, 1.0), std::exception);
  EXPECT_EQ(0, mScene->GetMaterialsCount());
  EXPECT_THROW(unreal::UnrealMaterialExporter(mScene, nullptr, L"", L"", false), std::invalid_argument);
}

// Test the landscape names: "M_" in the materials' namespace, a later
// "Ground" is "MI_" + the uniquified name; every call makes an element.
TEST_F(UnrealMaterialExporterTest, LandscapeNames) {
  const auto exporter = makeExporter(false, mAssetsPath);
  const MaterialPtr ground = named(L"Ground");
  EXPECT_EQ(L"M_Ground", exporter->exportLandscapeMaterial(ground, 10.0, 10.0));
  EXPECT_EQ(L"graph M_LandscapeMaster", lastKind());
  EXPECT_EQ(L"MI_" + uniquifiedForm(L"Ground", 1), exporter->getMaterialName(ground, {0}, false, 4));
  EXPECT_EQ(L"M_" + uniquifiedForm(L"Ground", 2), exporter->exportLandscapeMaterial(ground, 10.0, 10.0));
  EXPECT_EQ(3, mScene->GetMaterialsCount());
  EXPECT_EQ(1u, exporter->getMaterialNames().size());
}

// Test the landscape graph in creation order: the coordinates divided by
// the sizes into the colour sampler, roughness 1, the other inputs and the
// element's settings at their defaults; a size of 0 passes unchanged.
TEST_F(UnrealMaterialExporterTest, LandscapeGraph) {
  unreal::UnrealPBRMaterialConverter converter(mScene, &mTextureNames, assetsText(), mPreparator, mElementSpace,
                                               mFileSpace);
  const auto m = unreal::createLandscapeMaterial(converter, L"M_Ground", named(L"Ground"), 2000.0, 1000.0);
  EXPECT_STREQ(L"M_LandscapeMaster", m->GetParentLabel());
  EXPECT_EQ(0, m->GetBlendMode());
  EXPECT_FALSE(m->GetTwoSided());
  EXPECT_EQ((std::vector<std::wstring>{
                L"TextureCoordinate|||0|",
                L"FunctionCall||" + vrdtest::BREAK + L"||0.0",
                L"ConstantScalar|||1|",
                L"ConstantScalar|LandscapeSizeX||2000|",
                L"Generic||Divide||2.0,3.0",
                L"Generic||Multiply||4.0,1.0",
                L"ConstantScalar|||1|",
                L"ConstantScalar|LandscapeSizeY||1000|",
                L"Generic||Divide||6.0,7.0",
                L"Generic||Multiply||8.0,1.1",
                L"Texture|ColorMap|||",
                L"Generic||AppendVector||5.0,9.0",
                L"ConstantScalar|||1|",
            }),
            vrdtest::describeFrom(*m, 0));
  EXPECT_EQ(L"11.0", vrdtest::sourceOf(*m, m->GetExpression(10)->GetInputCoordinate()));
  EXPECT_EQ(L"10.0", vrdtest::sourceOf(*m, m->GetBaseColor()));
  EXPECT_EQ(L"12.0", vrdtest::sourceOf(*m, m->GetRoughness()));
  for (const auto* input : {&m->GetMetallic(), &m->GetEmissiveColor(), &m->GetOpacity(), &m->GetNormal()})
    EXPECT_EQ(L"-", vrdtest::sourceOf(*m, *input));
  EXPECT_EQ(unreal::defaultDiffuseTexture(), textureOfElement(m->GetExpression(10)->GetTexturePathName()));
  ASSERT_EQ(1, mScene->GetTexturesCount());
  EXPECT_TRUE(mScene->GetTexture(0)->GetFirstFlagSetting());
  EXPECT_EQ(0, mScene->GetMaterialsCount());

  const auto flat = unreal::createLandscapeMaterial(converter, L"M_Flat", named(L"Flat"), 0.0, -5.0);
  EXPECT_EQ(0.0f, flat->GetExpression(3)->GetScalar());
  EXPECT_EQ(-5.0f, flat->GetExpression(7)->GetScalar());
  EXPECT_EQ(1, mScene->GetTexturesCount());
}

// Test the written scene of a landscape with its colour texture against a
// hand-written document; the texture file exists and decodes.
TEST_F(UnrealMaterialExporterTest, LandscapeScene) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[2 * 1 * 4]{200, 100, 50, 255, 1, 2, 3, 128});
  const TexturePtr grass = common::createRawTexture(bytes, 2, 1, PF::RGBA8, L"grass");
  const MaterialPtr ground = vrdtest::makeMaterial([&](vrdx::MaterialBuilder& b) {
    b.name(L"Ground");
    vrdtest::setMap(b, L"diffuseMap", grass);
  });
  const auto exporter = makeExporter(false, mAssetsPath);
  EXPECT_EQ(L"M_Ground", exporter->exportLandscapeMaterial(ground, 2000.0, 1000.0));
  EXPECT_EQ("same\n", compareScene(R"~(<?xml version="1.0" encoding="UTF-8"?>
<DatasmithScene name="scene" label="" format="vrd-datasmith-scene" version="1" enterpriseVersion="vrd-datasmith-scene 1" host="" productName="" productVersion="" vendor="">
 <Texture name="T_grass" label="" file="ASSETS/grass.png" textureMode="0" firstFlag="true" secondFlag="true" colorSpace="0"/>
 <UEPbrMaterial name="M_Ground" label="" parentLabel="M_LandscapeMaster" blendMode="0" twoSided="false">
  <Expression index="0" type="TextureCoordinate" name="" coordinateIndex="0"/>
  <Expression index="1" type="FunctionCall" name="" functionPath="/Engine/Functions/Engine_MaterialFunctions02/Utility/BreakOutFloat2Components"><Input index="0" expression="0" output="0"/></Expression>
  <Expression index="2" type="ConstantScalar" name="" value="1"/>
  <Expression index="3" type="ConstantScalar" name="LandscapeSizeX" value="2000"/>
  <Expression index="4" type="Generic" name="" expressionName="Divide"><Input index="0" expression="2" output="0"/><Input index="1" expression="3" output="0"/></Expression>
  <Expression index="5" type="Generic" name="" expressionName="Multiply"><Input index="0" expression="4" output="0"/><Input index="1" expression="1" output="0"/></Expression>
  <Expression index="6" type="ConstantScalar" name="" value="1"/>
  <Expression index="7" type="ConstantScalar" name="LandscapeSizeY" value="1000"/>
  <Expression index="8" type="Generic" name="" expressionName="Divide"><Input index="0" expression="6" output="0"/><Input index="1" expression="7" output="0"/></Expression>
  <Expression index="9" type="Generic" name="" expressionName="Multiply"><Input index="0" expression="8" output="0"/><Input index="1" expression="1" output="1"/></Expression>
  <Expression index="10" type="Texture" name="ColorMap" texturePath="T_grass"><Coordinate expression="11" output="0"/></Expression>
  <Expression index="11" type="Generic" name="" expressionName="AppendVector"><Input index="0" expression="5" output="0"/><Input index="1" expression="9" output="0"/></Expression>
  <Expression index="12" type="ConstantScalar" name="" value="1"/>
  <BaseColor expression="10" output="0"/>
  <Roughness expression="12" output="0"/>
 </UEPbrMaterial>
</DatasmithScene>)~"));
  const std::string file = util::toOSNarrowFromUTF16(mScene->GetTexture(0)->GetFile());
  EXPECT_EQ("2 1 RGBA\n", vrdtest::runPython("from PIL import Image\nim = Image.open('" + file +
                                             "')\nprint(im.width, im.height, im.mode)\n"));
}

} // namespace
