//===- tests/core/processor/MaterialSettersTest.cpp - Rules writing the shape's material ===//
#include "MaterialFixtures.h"

#include "core/assets/BuiltinAssets.h"
#include "core/derivation/AssetAccess.h"
#include "core/materials/MaterialAttributeTable.h"
#include "core/materials/MaterialStringForm.h"

#include "support/Thrown.h"

#include <cmath>
#include <functional>

using namespace mattest;

namespace {

using Container = util::detail::MaterialContainer;

/// The run of \p key in the own values, with its flags.
struct OwnRun {
  // Both vectors stay empty when the material has no own run for the key. Otherwise mFlags holds 1
  // for an element that was written and 0 for one filled in from the defaults.
  std::vector<double> mFloats;
  std::vector<uint8_t> mFlags;
};

OwnRun ownFloats(const util::Material& material, std::size_t row) {
  OwnRun out;
  uint64_t count = 0;
  // The lookup answers null for a key without an own run, so out keeps its empty vector instead of
  // copying from null. Both lookups write count, and each assign uses the count of its own lookup.
  if (const double* run = material.getValues().findFloats(keyOf(row), &count))
    out.mFloats.assign(run, run + count);
  if (const uint8_t* flags = material.getValues().findSetFlags(keyOf(row), &count))
    out.mFlags.assign(flags, flags + count);
  return out;
}

// An empty result means that the material holds no own value for the key, which differs from a run
// whose flags are all 0.
std::vector<uint8_t> flagsOf(const util::Material& material, std::size_t row) {
  uint64_t count = 0;
  const uint8_t* flags = material.getValues().findSetFlags(keyOf(row), &count);
  return flags != nullptr ? std::vector<uint8_t>(flags, flags + count) : std::vector<uint8_t>();
}

double scalar(const util::Material& material, std::size_t row) {
  return material.getFloatItem(keyOf(row), 0);
}

/// Set-only string form as name=value texts.
std::vector<std::wstring> setOnlyForm(const util::Material& material) {
  std::vector<vrd::SharedText> texts;
  vrd::materialToSRLStrings(material, true, texts);
  std::vector<std::wstring> out;
  // The texts alternate between name and value, hence the step of two. Comparing i + 1 with the
  // size also copes with an empty list, where size() - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
    out.push_back(*texts[i] + L"=" + *texts[i + 1]);
  return out;
}

// Test the list setter over a table of lists: the own values, flags,
// warnings and errors each list leaves.
TEST(MaterialSettersTest, ListsWriteTheirAttributes) {
  struct Case {
    const char* what;
    std::vector<std::wstring> names;
    std::vector<std::wstring> values;
    // Runs after the setter, on a MaterialRun that belongs to this case alone, so no case sees
    // what another one wrote.
    std::function<void(MaterialRun&)> check;
  };
  const Case cases[] = {
      {"one colour channel",
       {L"color.r"},
       {L"0.5"},
       [](MaterialRun& run) {
         const OwnRun colour = ownFloats(run.shape->mMaterial, util::ROW_DIFFUSECOLOR);
         // Writing color.r creates the whole run of three: element 0 takes 0.5, and elements 1 and
         // 2 are filled with the default 1. The flags 1, 0, 0 keep the written channel apart from
         // the filled ones.
         EXPECT_EQ(colour.mFloats, (std::vector<double>{0.5, 1, 1}));
         EXPECT_EQ(colour.mFlags, (std::vector<uint8_t>{1, 0, 0}));
         // The set-only form follows the flags, so the two filled channels don't appear as
         // color.g=1 and color.b=1.
         EXPECT_EQ(setOnlyForm(run.shape->mMaterial), std::vector<std::wstring>{L"color.r=0.5"});
         EXPECT_TRUE(run.messages().empty());
       }},
      {"bool texts",
       {L"doubleSided"},
       {L"false"},
       [](MaterialRun& run) { EXPECT_FALSE(run.shape->mMaterial.getBoolItem(keyOf(util::ROW_DOUBLESIDED), 0)); }},
      {"not a number",
       {L"roughness"},
       {L"abc"},
       [](MaterialRun& run) {
         // A text that is no number is stored as NaN and flagged as set, without a message. isnan
         // is needed because NaN compares unequal even to itself.
         EXPECT_TRUE(std::isnan(scalar(run.shape->mMaterial, util::ROW_ROUGHNESS)));
         EXPECT_EQ(flagsOf(run.shape->mMaterial, util::ROW_ROUGHNESS), std::vector<uint8_t>{1});
         EXPECT_TRUE(run.messages().empty());
       }},
      {"illegal mode, the rest written",
       {L"roughness", L"opacitymap.mode", L"metallic"},
       {L"0.25", L"Mask", L"0.75"},
       [](MaterialRun& run) {
         // Mode texts are case-sensitive: 'Mask' is refused here, while 'mask' passes in the next
         // case. The refusal costs one error and doesn't stop the list, so roughness before it and
         // metallic after it are both written.
         EXPECT_EQ(run.messages(), std::vector<std::wstring>{
                                       L"E Can not set material attribute opacitymap.mode to 'Mask' (illegal value)"});
         EXPECT_EQ(scalar(run.shape->mMaterial, util::ROW_ROUGHNESS), 0.25);
         EXPECT_EQ(scalar(run.shape->mMaterial, util::ROW_METALLIC), 0.75);
         EXPECT_TRUE(flagsOf(run.shape->mMaterial, util::ROW_OPACITYMAP_MODE).empty());
         // With no own value stored, the read falls back to the default mode.
         EXPECT_EQ(run.shape->mMaterial.getStringItem(keyOf(util::ROW_OPACITYMAP_MODE), 0), L"blend");
       }},
      {"legal mode",
       {L"opacitymap.mode"},
       {L"mask"},
       [](MaterialRun& run) {
         EXPECT_EQ(run.shape->mMaterial.getStringItem(keyOf(util::ROW_OPACITYMAP_MODE), 0), L"mask");
         EXPECT_EQ(flagsOf(run.shape->mMaterial, util::ROW_OPACITYMAP_MODE), std::vector<uint8_t>{1});
       }},
      {"unknown name",
       {L"glossiness", L"shininess"},
       {L"3", L"4"},
       [](MaterialRun& run) {
         // An unknown name yields a warning, not an error, and the shininess that follows it is
         // still written.
         EXPECT_EQ(run.messages(),
                   std::vector<std::wstring>{L"W Material attribute (material.)glossiness unknown, ignoring."});
         EXPECT_EQ(scalar(run.shape->mMaterial, util::ROW_SHININESS), 4.0);
       }},
      {"the later value wins",
       {L"color.g", L"metallic", L"color.g"},
       {L"0.1", L"0.2", L"0.3"},
       [](MaterialRun& run) {
         // color.g appears twice with another attribute in between; the last value in list order,
         // 0.3, stays.
         EXPECT_EQ(run.shape->mMaterial.color_g(), 0.3);
         EXPECT_EQ(scalar(run.shape->mMaterial, util::ROW_METALLIC), 0.2);
       }},
      {"shader after the batch",
       {L"shader", L"name"},
       {L"MyShader", L"MyName"},
       [](MaterialRun& run) {
         const Container& own = run.shape->mMaterial.getValues();
         EXPECT_EQ(own.mShader.getName(), L"MyShader");
         // The shader has its own member and set flag in the container, apart from the runs that
         // are looked up by key.
         EXPECT_EQ(own.mShaderSet, 1);
         EXPECT_EQ(run.shape->mMaterial.getStringItem(keyOf(util::ROW_NAME), 0), L"MyName");
         EXPECT_TRUE(run.messages().empty());
       }},
      {"empty colour map",
       {L"colormap"},
       {L""},
       [](MaterialRun& run) {
         uint64_t count = 0;
         const auto* textures = run.shape->mMaterial.getValues().findTextures(keyOf(util::ROW_DIFFUSEMAP), &count);
         ASSERT_NE(textures, nullptr);
         // The colour map and the dirt map share one key, as elements 0 and 1, so writing either
         // creates a run of two.
         ASSERT_EQ(count, 2u);
         // An empty path counts as a written value: it stores the shared empty texture, sets the
         // flag of element 0 and loads nothing from the backend.
         EXPECT_EQ(textures[0], util::Material::getEmptyTexture());
         EXPECT_EQ(run.shape->mMaterial.getStringItem(keyOf(util::ROW_DIFFUSEMAP), 0), L"");
         EXPECT_EQ(flagsOf(run.shape->mMaterial, util::ROW_DIFFUSEMAP), (std::vector<uint8_t>{1, 0}));
         EXPECT_EQ(run.backend.mLoads, 0);
       }},
      {"dirt map alone",
       {L"dirtmap"},
       {L"d.png"},
       [](MaterialRun& run) {
         uint64_t count = 0;
         const auto* textures = run.shape->mMaterial.getValues().findTextures(keyOf(util::ROW_DIFFUSEMAP), &count);
         ASSERT_EQ(count, 2u);
         const auto* defaults = run.shape->mMaterial.getDefaults().findTextures(keyOf(util::ROW_DIFFUSEMAP));
         // Element 0 was never written, so it holds the default texture with flag 0, while the
         // dirt map lands in element 1.
         EXPECT_EQ(textures[0], defaults[0]);
         EXPECT_EQ(textures[1],
                   std::dynamic_pointer_cast<vrdx::TextureImpl>(run.backend.textureOf(L"d.png"))->getStorage());
         EXPECT_EQ(flagsOf(run.shape->mMaterial, util::ROW_DIFFUSEMAP), (std::vector<uint8_t>{0, 1}));
         EXPECT_EQ(run.shape->mMaterial.getStringItem(keyOf(util::ROW_DIFFUSEMAP), 1), L"d.png");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialRun run;
    // Registered before the setter runs, because the setter resolves texture paths while it
    // writes. Of the cases above, only the dirt map names this file.
    run.backend.add(L"d.png");
    run.processor.setMaterialAttributes(c.names, c.values);
    c.check(run);
  }
}

// Test that an element past a short own run (a single-value write leaves
// one element) grows the run from the defaults instead of landing past it.
TEST(MaterialSettersTest, ShortOwnRunGrowsBeforeTheWrite) {
  MaterialRun run;
  // Leaves a run with the single element 0.2, whereas color.b is element 2 of the same key.
  run.shape->mMaterial.setFloat(keyOf(util::ROW_DIFFUSECOLOR), 0.2);
  run.shape->mMaterial.roughness(0.5); // a key stored after the short run
  run.processor.setMaterialAttributes({L"color.b"}, {L"0.7"});
  const OwnRun colour = ownFloats(run.shape->mMaterial, util::ROW_DIFFUSECOLOR);
  // The run grows to three before the write: 0.2 is kept, element 1 comes from the default 1 with
  // flag 0, and element 2 takes 0.7.
  EXPECT_EQ(colour.mFloats, (std::vector<double>{0.2, 1, 0.7}));
  EXPECT_EQ(colour.mFlags, (std::vector<uint8_t>{1, 0, 1}));
  // The neighbouring key must keep its value after the run before it has grown.
  EXPECT_EQ(scalar(run.shape->mMaterial, util::ROW_ROUGHNESS), 0.5);
}

// Test the bool texts: only "false" and "0" are false.
TEST(MaterialSettersTest, BoolTexts) {
  for (const auto& [text, expected] : std::vector<std::pair<std::wstring, bool>>{
           {L"false", false}, {L"0", false}, {L"False", true}, {L"no", true}, {L"", true}, {L"true", true}}) {
    SCOPED_TRACE(testing::Message() << std::string(text.begin(), text.end()));
    MaterialRun run;
    // Starts from the opposite value, so the check can pass only if the setter really wrote.
    run.shape->mMaterial.doubleSided(!expected);
    run.processor.setMaterialAttributes({L"doubleSided"}, {text});
    EXPECT_EQ(run.shape->mMaterial.getBoolItem(keyOf(util::ROW_DOUBLESIDED), 0), expected);
  }
}

// Test that empty lists keep the interned entry and still note one marker.
TEST(MaterialSettersTest, EmptyListsKeepTheEntry) {
  MaterialRun run(true);
  run.shape->mMaterial.roughness(0.5);
  // Handles are interned, so an equal handle afterwards means that the values are unchanged.
  const util::detail::MaterialHandle before = run.shape->mMaterial.getValuesHandle();
  std::vector<int32_t>& ids = run.openRecord();
  run.processor.setMaterialAttributes({}, {});
  EXPECT_EQ(run.shape->mMaterial.getValuesHandle(), before);
  EXPECT_EQ(ids, std::vector<int32_t>{-1});
}

// Test that one list costs one interning however many attributes it holds,
// where writing them one by one costs one each.
TEST(MaterialSettersTest, OneInterningPerList) {
  MaterialRun run;
  const std::vector<std::wstring> names = {L"color.r",     L"color.g",     L"roughness", L"metallic",
                                           L"colormap.su", L"doubleSided", L"name",      L"colormap"};
  const std::vector<std::wstring> values = {L"0.1", L"0.2", L"0.3", L"0.4", L"2", L"false", L"n", L"d.png"};
  run.backend.add(L"d.png");
  // The counter is a running total shared by all materials, so the test compares differences and
  // not absolute counts.
  const uint64_t before = util::detail::InternFactory<Container>::getInternCount();
  run.processor.setMaterialAttributes(names, values);
  // Eight attributes of several kinds, among them a texture and a name, are gathered first and
  // interned once.
  EXPECT_EQ(util::detail::InternFactory<Container>::getInternCount() - before, 1u);

  MaterialRun single;
  const uint64_t start = util::detail::InternFactory<Container>::getInternCount();
  single.shape->mMaterial.color_r(0.1);
  single.shape->mMaterial.color_g(0.2);
  EXPECT_EQ(util::detail::InternFactory<Container>::getInternCount() - start, 2u);

  // The batch and single writes agree on the values.
  MaterialRun same;
  same.shape->mMaterial.color_r(0.1);
  same.shape->mMaterial.color_g(0.2);
  MaterialRun batch;
  batch.processor.setMaterialAttributes({L"color.r", L"color.g"}, {L"0.1", L"0.2"});
  // Equal contents share one interned entry, so comparing the handles compares values and flags of
  // the whole container at once.
  EXPECT_EQ(batch.shape->mMaterial.getValuesHandle(), same.shape->mMaterial.getValuesHandle());
}

// Test that a deferred setter's exception is reported with its text and the
// batch stays written.
TEST(MaterialSettersTest, DeferredSetterFailureIsAnError) {
  // The replacement applies beyond this test's own objects, so the previous setter is kept and put
  // back before the first expectation. Nothing in between may leave the test early, or later tests
  // would run with the throwing setter.
  vrd::MaterialStringSetter original = vrd::replaceMaterialStringSetter(
      L"material.shader", [](util::Material&, const std::wstring&) { throw std::runtime_error("r\xc3\xa4tsel\xff!"); });
  MaterialRun run;
  run.processor.setMaterialAttributes({L"shader", L"roughness"}, {L"x", L"0.5"});
  vrd::replaceMaterialStringSetter(L"material.shader", std::move(original));
  // The exception text is decoded as UTF-8: the bytes C3 A4 become one letter, and the stray FF,
  // which is not valid UTF-8, is dropped.
  EXPECT_EQ(run.messages(),
            std::vector<std::wstring>{L"E Can not set material attribute shader to 'x' (r\u00e4tsel!)"});
  EXPECT_EQ(scalar(run.shape->mMaterial, util::ROW_ROUGHNESS), 0.5);
  // The shader setter threw, so the shader stays unset even though roughness from the same list is
  // stored.
  EXPECT_EQ(run.shape->mMaterial.getValues().mShaderSet, 0);
}

// Test the single string setter: the names it takes, the marker it notes,
// and an illegal text.
TEST(MaterialSettersTest, StringAttributeOneByOne) {
  MaterialRun run(true);
  std::vector<int32_t>& ids = run.openRecord();
  // Answers false for a name this setter does not take, roughness included, and then notes no
  // marker.
  EXPECT_FALSE(run.processor.setMaterialStringAttribute(L"material.roughness", L"0.5"));
  EXPECT_FALSE(run.processor.setMaterialStringAttribute(L"material.Name", L"x")) << "names are case-sensitive";
  EXPECT_TRUE(ids.empty());

  const util::detail::MaterialHandle before = run.shape->mMaterial.getValuesHandle();
  // Unlike the list setter, which reports an illegal text as a message, this one lets the
  // exception reach its caller.
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>(
                [&] { run.processor.setMaterialStringAttribute(L"material.opacitymap.mode", L"x"); }),
            "illegal value");
  // The marker is noted although the write failed, while the values keep their old entry.
  EXPECT_EQ(ids, std::vector<int32_t>{-1});
  EXPECT_EQ(run.shape->mMaterial.getValuesHandle(), before);

  EXPECT_TRUE(run.processor.setMaterialStringAttribute(L"material.name", L"N"));
  EXPECT_EQ(run.shape->mMaterial.getStringItem(keyOf(util::ROW_NAME), 0), L"N");
  // One marker comes from the failed mode above and one from this name.
  EXPECT_EQ(ids.size(), 2u);
}

// Test texture paths: a resolved one stores its texture with the path as
// URI, an unresolvable one the fallback after the resolver's own error.
TEST(MaterialSettersTest, TexturePaths) {
  MaterialRun run(true);
  std::vector<int32_t>& ids = run.openRecord();
  const auto stored = run.backend.add(L"c.png");
  ASSERT_TRUE(run.processor.setMaterialStringAttribute(L"material.colormap", L"maps/c.png"));
  const uint64_t diffuseMap = keyOf(util::ROW_DIFFUSEMAP);
  // The stored texture is the very object the backend holds, while the string form below keeps the
  // path as it was written, with its folder.
  EXPECT_EQ(run.shape->mMaterial.getValues().findTextures(diffuseMap)[0], stored);
  EXPECT_EQ(run.shape->mMaterial.getStringItem(diffuseMap, 0), L"maps/c.png");
  EXPECT_EQ(ids, std::vector<int32_t>{-1});
  EXPECT_TRUE(run.messages().empty());

  ASSERT_TRUE(run.processor.setMaterialStringAttribute(L"material.normalmap", L"gone.png"));
  const uint64_t normalMap = keyOf(util::ROW_NORMALMAP);
  // The fallback replaces just the texture; the string form still answers the path that could not
  // be resolved.
  EXPECT_EQ(run.shape->mMaterial.getValues().findTextures(normalMap)[0]->getName(), L"builtin:unknowntexture.png");
  EXPECT_EQ(run.shape->mMaterial.getStringItem(normalMap, 0), L"gone.png");
  // Must stop the test on a mismatch, because the next line reads the first message.
  ASSERT_EQ(run.messages().size(), 1u);
  // Compares the first 19 characters, which end with the file name, and leaves the rest of the
  // resolver's wording open.
  EXPECT_EQ(run.messages()[0].compare(0, 19, L"E Texture 'gone.png"), 0) << run.messages()[0];
}

// Test that the texture of a path is the storage object inside the
// resolved texture, not a copy.
TEST(MaterialSettersTest, GetTextureAnswersTheHeldStorage) {
  MaterialRun run;
  const auto stored = run.backend.add(L"c.png");
  const auto texture = AssetAccess::getTexture(run.context->mAssetCaches, run.backend, run.processor, L"c.png");
  // Compares pointers, so a copy with equal content would fail here.
  EXPECT_EQ(texture, stored);
  EXPECT_EQ(texture, std::dynamic_pointer_cast<vrdx::TextureImpl>(run.backend.textureOf(L"c.png"))->getStorage());
  // An empty path answers the one shared empty texture, the same object an empty colormap stores.
  EXPECT_EQ(AssetAccess::getTexture(run.context->mAssetCaches, run.backend, run.processor, L""),
            util::Material::getEmptyTexture());
}

} // namespace
