//===- tests/core/processor/MaterialQueriesTest.cpp - The material$ builtins ===//
#include "MaterialFixtures.h"

#include "core/assets/BuiltinAssets.h"
#include "core/materials/MaterialImpl.h"
#include "core/processor/MaterialQueries.h"
#include "core/rules/BuiltinRegistry.h"

#include "vrdx/MaterialBuilder.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

using namespace mattest;

namespace {

const ::testing::Environment* const kRuntime = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment());

/// "#rrggbb" worked out apart from the code under test: round half to even
/// of c × 255, modulo 256.
std::wstring expectedHex(double r, double g, double b) {
  std::wstring text = L"#";
  for (double c : {r, g, b}) {
    const double product = std::nearbyint(c * 255.0);
    const long long wrapped = ((static_cast<long long>(product) % 256) + 256) % 256;
    wchar_t digits[3];
    std::swprintf(digits, 3, L"%02llx", wrapped);
    text += digits;
  }
  return text;
}

/// The text the all-values material holds at (key, item).
std::wstring textOf(const std::wstring& key, uint64_t item) {
  return key + L"#" + std::to_wstring(item);
}

/// Every float element 100 × key id + element, every string and URI its
/// key and item, doubleSided false, the shader renamed: all flagged set.
util::Material everyValueSet() {
  util::Material material = defaultMaterial();
  for (std::size_t row = 0; row < util::BUILTIN_KEY_ROW_COUNT; ++row) {
    const util::BuiltinShaderKeyRow& definition = util::BuiltinShaderKeyTable[row];
    const uint64_t key = keyOf(row);
    switch (definition.mType) {
    case util::BKT_FLOAT: material.setFloat(key, 100.0 * static_cast<double>(key)); break;
    case util::BKT_FLOAT_ARRAY: {
      std::vector<double> values;
      for (uint64_t e = 0; e < definition.mCount; ++e)
        values.push_back(100.0 * static_cast<double>(key) + static_cast<double>(e));
      material.setFloatArray(key, values);
      break;
    }
    case util::BKT_BOOL: material.setBool(key, false); break;
    case util::BKT_STRING: material.setString(key, textOf(definition.mName, 0)); break;
    case util::BKT_TEXTURE_ARRAY: {
      std::vector<std::shared_ptr<const util::Texture>> textures;
      std::vector<std::wstring> uris;
      for (uint64_t e = 0; e < definition.mCount; ++e) {
        textures.push_back(std::make_shared<const util::SimpleTexture>(textOf(definition.mName, e) + L".png", 1, 1, 3,
                                                                       new uint8_t[3]{1, 2, 3}));
        uris.push_back(textOf(definition.mName, e));
      }
      material.setTextureArray(key, textures, uris);
      break;
    }
    default: break;
    }
  }
  material.shader(L"OwnShader");
  return material;
}

util::Material redAsset() {
  util::Material material = defaultMaterial();
  material.diffuseColor(std::vector<double>{1.0, 0.0, 0.0});
  return material;
}

// Test that every query builtin answers the key and element its row of the
// transcribed table names, when the shape's own material sets them all.
TEST(MaterialQueriesTest, EveryBuiltinAnswersItsOwnKeyAndElement) {
  MaterialRun run;
  run.setAsset(redAsset());
  run.shape->mMaterial = everyValueSet();
  ASSERT_EQ(transcribedQueryRows().size(), kMaterialQueryCount);
  for (const QueryRow& row : transcribedQueryRows()) {
    SCOPED_TRACE(row.mName);
    const uint64_t key = row.mKey == L"shader" ? 0 : keyOf(keyRowNamed(row.mKey));
    run.processor.callBuiltin(run.processor.mOperandStack, row.mIndex);
    if (row.mDescriptor == "()D") {
      EXPECT_EQ(run.processor.mOperandStack.popDouble(), 100.0 * static_cast<double>(key) + row.mElement);
    } else if (row.mDescriptor == "()Z") {
      EXPECT_EQ(run.processor.mOperandStack.popInt(), 0);
    } else {
      const std::wstring text = *run.processor.mOperandStack.popObject().as<std::wstring>();
      if (row.mName == "material$shader")
        EXPECT_EQ(text, L"OwnShader");
      else if (row.mName == "material$color$rgb")
        EXPECT_EQ(text, expectedHex(100.0 * key, 100.0 * key + 1, 100.0 * key + 2));
      else
        EXPECT_EQ(text, textOf(row.mKey, row.mElement));
    }
    EXPECT_EQ(run.processor.mOperandStack.depth(), 0u);
  }
}

// Test the answers on an untouched shape over an asset without own values:
// the built-in defaults.
TEST(MaterialQueriesTest, UntouchedShapeAnswersTheDefaults) {
  MaterialRun run;
  run.setAsset(defaultMaterial());
  EXPECT_EQ(run.queryFloat("material$color$r"), 1.0);
  EXPECT_EQ(run.queryFloat("material$opacitymap$cutoff"), 0.5);
  EXPECT_EQ(run.queryFloat("material$colormap$su"), 1.0);
  EXPECT_EQ(run.queryFloat("material$colormap$tu"), 0.0);
  EXPECT_TRUE(run.queryBool("material$doubleSided"));
  EXPECT_EQ(*run.queryString("material$name"), L"PlenwickMaterial");
  EXPECT_EQ(*run.queryString("material$shader"), L"PlenwickShader");
  EXPECT_EQ(*run.queryString("material$color$rgb"), L"#ffffff");
  EXPECT_EQ(*run.queryString("material$colormap"), L"");
  EXPECT_EQ(*run.queryString("material$opacitymap$mode"), L"blend");
}

// Test that the material is chosen per element: one set channel comes from
// the shape, the others still from the asset.
TEST(MaterialQueriesTest, EachElementChoosesItsMaterial) {
  MaterialRun run;
  run.setAsset(redAsset());
  run.shape->mMaterial.color_r(0.5);
  EXPECT_EQ(run.queryFloat("material$color$r"), 0.5);
  EXPECT_EQ(run.queryFloat("material$color$g"), 0.0) << "from the asset, not the shape's default 1";
  EXPECT_EQ(*run.queryString("material$color$rgb"), L"#800000");

  MaterialRun all;
  all.setAsset(redAsset());
  all.shape->mMaterial.color_r(0.5);
  all.shape->mMaterial.color_g(0.5);
  all.shape->mMaterial.color_b(0.5);
  EXPECT_EQ(*all.queryString("material$color$rgb"), L"#808080");
}

// Test the colour text over components that round, wrap and are not finite.
TEST(MaterialQueriesTest, ColourText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double r, g, b;
    const wchar_t* text;
  };
  for (const Case& c : {Case{1, 0.5, 0, L"#ff8000"}, Case{0.2, 0.4, 0.6, L"#336699"}, Case{0.3, 0, 0, L"#4c0000"},
                        Case{1.2, 0, 0, L"#320000"}, Case{-0.01, 0, 0, L"#fd0000"}, Case{nan, 1, 0, L"#00ff00"}}) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
    MaterialRun run;
    run.setAsset(defaultMaterial());
    run.shape->mMaterial.diffuseColor(std::vector<double>{c.r, c.g, c.b});
    EXPECT_EQ(*run.queryString("material$color$rgb"), c.text);
  }
}

// Test that the alpha of the colour is the opacity, answered by one handler.
TEST(MaterialQueriesTest, ColourAlphaIsTheOpacity) {
  MaterialRun run;
  util::Material asset = defaultMaterial();
  asset.opacity(0.25);
  run.setAsset(asset);
  EXPECT_EQ(run.queryFloat("material$color$a"), 0.25);
  EXPECT_EQ(run.queryFloat("material$opacity"), 0.25);
  run.shape->mMaterial.opacity(0.75);
  EXPECT_EQ(run.queryFloat("material$color$a"), 0.75);
  EXPECT_EQ(run.queryFloat("material$opacity"), 0.75);
  EXPECT_EQ(BuiltinDispatch::handler(run.row("material$color$a")),
            BuiltinDispatch::handler(run.row("material$opacity")));
}

// Test the texture items: colour and dirt map share a key, an unset item is
// empty, and the unknown texture answers the one shared text whatever URI
// was stored beside it.
TEST(MaterialQueriesTest, TextureItems) {
  const uint64_t diffuseMap = keyOf(util::ROW_DIFFUSEMAP);
  MaterialRun run;
  run.setAsset(defaultMaterial());
  const auto colour = run.backend.add(L"c.png");
  run.shape->mMaterial.setTextureArrayItem(diffuseMap, 0, colour, L"maps/c.png");
  EXPECT_EQ(*run.queryString("material$colormap"), L"maps/c.png");
  EXPECT_EQ(*run.queryString("material$dirtmap"), L"");
  run.shape->mMaterial.setTextureArrayItem(diffuseMap, 1, colour, L"maps/d.png");
  EXPECT_EQ(*run.queryString("material$dirtmap"), L"maps/d.png");

  const auto unknown = std::dynamic_pointer_cast<vrdx::TextureImpl>(
                           vrdx::BuiltinAssets::getBuiltinTexture(vrdx::BuiltinAssets::getUnknownTextureURI()))
                           ->getStorage();
  ASSERT_EQ(unknown->getName(), L"builtin:unknowntexture.png");
  run.shape->mMaterial.setTextureArrayItem(keyOf(util::ROW_NORMALMAP), 0, unknown, L"maps/missing.png");
  const auto first = run.queryString("material$normalmap");
  const auto second = run.queryString("material$normalmap");
  EXPECT_EQ(*first, L"builtin:unknowntexture.png");
  EXPECT_EQ(first.get(), second.get()) << "one shared text";
  EXPECT_EQ(first.get(), getUnknownTextureText().get());
  // Two texts made apart from it answer new objects.
  EXPECT_NE(run.queryString("material$colormap").get(), run.queryString("material$colormap").get());
}

// Test that the shader name follows the shape only once a rule renamed it,
// and the name follows its element flag like every attribute.
TEST(MaterialQueriesTest, ShaderAndNameSources) {
  MaterialRun run;
  util::Material asset = defaultMaterial();
  asset.shader(L"AssetShader");
  asset.name(L"AssetName");
  run.setAsset(asset);
  EXPECT_EQ(*run.queryString("material$shader"), L"AssetShader");
  EXPECT_EQ(*run.queryString("material$name"), L"AssetName");
  run.shape->mMaterial.name(L"ShapeName");
  EXPECT_EQ(*run.queryString("material$name"), L"ShapeName");
  EXPECT_EQ(*run.queryString("material$shader"), L"AssetShader") << "the shape's shader is not set";
  run.shape->mMaterial.shader(L"ShapeShader");
  EXPECT_EQ(*run.queryString("material$shader"), L"ShapeShader");
}

// Test that a short stored run is passed over: the one element of a scalar
// write to the colour leaves g to the defaults.
TEST(MaterialQueriesTest, ShortRunAnswersTheDefaultsElement) {
  vrdx::MaterialBuilder builder;
  builder.setFloat(L"diffuseColor", 0.2);
  const auto built = builder.createShared();
  MaterialRun run;
  run.setAsset(dynamic_cast<const vrdx::MaterialImpl&>(*built).getMaterial());
  EXPECT_EQ(run.queryFloat("material$color$r"), 0.2);
  EXPECT_EQ(run.queryFloat("material$color$g"), 1.0);
  EXPECT_EQ(run.queryFloat("material$color$b"), 1.0);
}

// Test that a geometry without a mesh answers every builtin from the
// shape's own material and its defaults.
TEST(MaterialQueriesTest, GeometryWithoutMeshAnswersTheShapesMaterial) {
  MaterialRun run;
  run.setNoMesh();
  for (const QueryRow& row : transcribedQueryRows()) {
    SCOPED_TRACE(row.mName);
    run.processor.callBuiltin(run.processor.mOperandStack, row.mIndex);
    run.processor.mOperandStack.clear();
  }
  run.shape->mMaterial.color_g(0.25);
  EXPECT_EQ(run.queryFloat("material$color$g"), 0.25);
  EXPECT_EQ(run.queryFloat("material$color$r"), 1.0);
  EXPECT_EQ(*run.queryString("material$shader"), L"PlenwickShader");
  EXPECT_EQ(*run.queryString("material$name"), L"PlenwickMaterial");
}

// Test the access tracking: nothing without a recorder, one -1 per query
// and three for the colour text with one.
TEST(MaterialQueriesTest, QueriesNoteShapeState) {
  {
    MaterialRun run(false);
    run.setAsset(defaultMaterial());
    run.queryFloat("material$roughness");
    EXPECT_EQ(run.processor.mAccessRecorder, nullptr);
  }
  MaterialRun run(true);
  run.setAsset(defaultMaterial());
  run.queryFloat("material$roughness");
  EXPECT_TRUE(run.processor.mAccessRecorder->mReads.empty()) << "outside a record nothing is noted";
  std::vector<int32_t>& ids = run.openRecord();
  run.queryFloat("material$roughness");
  run.queryBool("material$doubleSided");
  run.queryString("material$colormap");
  run.queryString("material$shader");
  EXPECT_EQ(ids, (std::vector<int32_t>{-1, -1, -1, -1}));
  ids.clear();
  run.queryString("material$color$rgb");
  EXPECT_EQ(ids, (std::vector<int32_t>{-1, -1, -1}));
}

} // namespace
