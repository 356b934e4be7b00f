//===- tests/core/materials/BuiltinMaterialAttributesTest.cpp - Named attributes ===//
#include "core/materials/MaterialObjectSupport.h"

#include "support/Thrown.h"
#include "util/BuiltinShaderKeyTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::builtinFloat;
using vrdtest::makeTexture;
using vrdtest::namesOf;
using vrdtest::setOnlyTexts;
using vrdtest::storageOf;
using vrdtest::valueOf;

// Initialising this constant registers the environment during static initialisation, before main,
// so its SetUp runs ahead of the first test. GoogleTest takes ownership of the object and deletes
// it; do not delete it here.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

// One float attribute: its named accessors and, as the attribute table gives
// them, its generic name, shader key and element (-1: the whole scalar key).
struct FloatRow {
  // The macro argument as text; the test puts it in its trace, so a failure names the row.
  const char* accessor;
  void (vrdx::MaterialBuilder::*set)(double);
  // This takes &vrdx::Material::id without a cast because such a pointer has the type of the class
  // that declares the member. A getter declared in vrdx::Material itself would not convert to this
  // type.
  double (vrdx::BuiltinMaterialAttributes::*get)() const;
  void (util::Material::*utilSet)(double);
  double (util::Material::*utilGet)() const; // null for scalar keys
  // The dotted name, used for the name-based reads and expected back as the one name in the
  // set-only list.
  const wchar_t* generic;
  // Not unique in the table: a colour key serves three rows and a Trafo key five, told apart by
  // the element.
  const wchar_t* key;
  // Colours count r, g, b as 0 to 2; Trafo keys count su, sv, tu, tv, rw as 0 to 4. The sign also
  // picks the branch in the test, so -1 must go with a null utilGet.
  int element;
};

// A row for one element of an array key. The accessor name is pasted into all three classes, so it
// must exist under the same name in each; the casts spell out which overload, setter or getter, is
// meant.
#define ITEM_ROW(id, generic, key, element)                                                                            \
  FloatRow {                                                                                                           \
#id, &vrdx::MaterialBuilder::id, &vrdx::Material::id,                                                              \
        static_cast < void (util::Material::*)(double)>(&util::Material::id),                                          \
        static_cast < double (util::Material::*)() const>(&util::Material::id), generic, key, element                  \
  }
// A row for a key holding a single number. The getter stays null and the element is fixed at -1,
// which keeps the test from calling the getter.
#define VALUE_ROW(id, generic, key)                                                                                    \
  FloatRow {                                                                                                           \
#id, &vrdx::MaterialBuilder::id, &vrdx::Material::id, &util::Material::id, nullptr, generic, key, -1               \
  }

// Sorted by generic name, capitals before small letters. The generic name need not resemble its
// key: color.r lives in diffuseColor, and opacitymap.cutoff differs from opacityMap.cutoff in one
// capital.
const FloatRow kFloatRows[] = {
    ITEM_ROW(ambient_b, L"ambient.b", L"ambientColor", 2),
    ITEM_ROW(ambient_g, L"ambient.g", L"ambientColor", 1),
    ITEM_ROW(ambient_r, L"ambient.r", L"ambientColor", 0),
    VALUE_ROW(bumpValue, L"bumpValue", L"bumpValue"),
    ITEM_ROW(bumpmap_rw, L"bumpmap.rw", L"bumpmapTrafo", 4),
    ITEM_ROW(bumpmap_su, L"bumpmap.su", L"bumpmapTrafo", 0),
    ITEM_ROW(bumpmap_sv, L"bumpmap.sv", L"bumpmapTrafo", 1),
    ITEM_ROW(bumpmap_tu, L"bumpmap.tu", L"bumpmapTrafo", 2),
    ITEM_ROW(bumpmap_tv, L"bumpmap.tv", L"bumpmapTrafo", 3),
    ITEM_ROW(color_b, L"color.b", L"diffuseColor", 2),
    ITEM_ROW(color_g, L"color.g", L"diffuseColor", 1),
    ITEM_ROW(color_r, L"color.r", L"diffuseColor", 0),
    ITEM_ROW(colormap_rw, L"colormap.rw", L"colormapTrafo", 4),
    ITEM_ROW(colormap_su, L"colormap.su", L"colormapTrafo", 0),
    ITEM_ROW(colormap_sv, L"colormap.sv", L"colormapTrafo", 1),
    ITEM_ROW(colormap_tu, L"colormap.tu", L"colormapTrafo", 2),
    ITEM_ROW(colormap_tv, L"colormap.tv", L"colormapTrafo", 3),
    ITEM_ROW(dirtmap_rw, L"dirtmap.rw", L"dirtmapTrafo", 4),
    ITEM_ROW(dirtmap_su, L"dirtmap.su", L"dirtmapTrafo", 0),
    ITEM_ROW(dirtmap_sv, L"dirtmap.sv", L"dirtmapTrafo", 1),
    ITEM_ROW(dirtmap_tu, L"dirtmap.tu", L"dirtmapTrafo", 2),
    ITEM_ROW(dirtmap_tv, L"dirtmap.tv", L"dirtmapTrafo", 3),
    ITEM_ROW(emissive_b, L"emissive.b", L"emissiveColor", 2),
    ITEM_ROW(emissive_g, L"emissive.g", L"emissiveColor", 1),
    ITEM_ROW(emissive_r, L"emissive.r", L"emissiveColor", 0),
    ITEM_ROW(emissivemap_rw, L"emissivemap.rw", L"emissivemapTrafo", 4),
    ITEM_ROW(emissivemap_su, L"emissivemap.su", L"emissivemapTrafo", 0),
    ITEM_ROW(emissivemap_sv, L"emissivemap.sv", L"emissivemapTrafo", 1),
    ITEM_ROW(emissivemap_tu, L"emissivemap.tu", L"emissivemapTrafo", 2),
    ITEM_ROW(emissivemap_tv, L"emissivemap.tv", L"emissivemapTrafo", 3),
    VALUE_ROW(metallic, L"metallic", L"metallic"),
    ITEM_ROW(metallicmap_rw, L"metallicmap.rw", L"metallicmapTrafo", 4),
    ITEM_ROW(metallicmap_su, L"metallicmap.su", L"metallicmapTrafo", 0),
    ITEM_ROW(metallicmap_sv, L"metallicmap.sv", L"metallicmapTrafo", 1),
    ITEM_ROW(metallicmap_tu, L"metallicmap.tu", L"metallicmapTrafo", 2),
    ITEM_ROW(metallicmap_tv, L"metallicmap.tv", L"metallicmapTrafo", 3),
    ITEM_ROW(normalmap_rw, L"normalmap.rw", L"normalmapTrafo", 4),
    ITEM_ROW(normalmap_su, L"normalmap.su", L"normalmapTrafo", 0),
    ITEM_ROW(normalmap_sv, L"normalmap.sv", L"normalmapTrafo", 1),
    ITEM_ROW(normalmap_tu, L"normalmap.tu", L"normalmapTrafo", 2),
    ITEM_ROW(normalmap_tv, L"normalmap.tv", L"normalmapTrafo", 3),
    ITEM_ROW(occlusionmap_rw, L"occlusionmap.rw", L"occlusionmapTrafo", 4),
    ITEM_ROW(occlusionmap_su, L"occlusionmap.su", L"occlusionmapTrafo", 0),
    ITEM_ROW(occlusionmap_sv, L"occlusionmap.sv", L"occlusionmapTrafo", 1),
    ITEM_ROW(occlusionmap_tu, L"occlusionmap.tu", L"occlusionmapTrafo", 2),
    ITEM_ROW(occlusionmap_tv, L"occlusionmap.tv", L"occlusionmapTrafo", 3),
    VALUE_ROW(opacity, L"opacity", L"opacity"),
    VALUE_ROW(opacitymap_cutoff, L"opacitymap.cutoff", L"opacityMap.cutoff"),
    ITEM_ROW(opacitymap_rw, L"opacitymap.rw", L"opacitymapTrafo", 4),
    ITEM_ROW(opacitymap_su, L"opacitymap.su", L"opacitymapTrafo", 0),
    ITEM_ROW(opacitymap_sv, L"opacitymap.sv", L"opacitymapTrafo", 1),
    ITEM_ROW(opacitymap_tu, L"opacitymap.tu", L"opacitymapTrafo", 2),
    ITEM_ROW(opacitymap_tv, L"opacitymap.tv", L"opacitymapTrafo", 3),
    VALUE_ROW(reflectivity, L"reflectivity", L"reflectivity"),
    VALUE_ROW(roughness, L"roughness", L"roughness"),
    ITEM_ROW(roughnessmap_rw, L"roughnessmap.rw", L"roughnessmapTrafo", 4),
    ITEM_ROW(roughnessmap_su, L"roughnessmap.su", L"roughnessmapTrafo", 0),
    ITEM_ROW(roughnessmap_sv, L"roughnessmap.sv", L"roughnessmapTrafo", 1),
    ITEM_ROW(roughnessmap_tu, L"roughnessmap.tu", L"roughnessmapTrafo", 2),
    ITEM_ROW(roughnessmap_tv, L"roughnessmap.tv", L"roughnessmapTrafo", 3),
    VALUE_ROW(shininess, L"shininess", L"shininess"),
    ITEM_ROW(specular_b, L"specular.b", L"specularColor", 2),
    ITEM_ROW(specular_g, L"specular.g", L"specularColor", 1),
    ITEM_ROW(specular_r, L"specular.r", L"specularColor", 0),
    ITEM_ROW(specularmap_rw, L"specularmap.rw", L"specularmapTrafo", 4),
    ITEM_ROW(specularmap_su, L"specularmap.su", L"specularmapTrafo", 0),
    ITEM_ROW(specularmap_sv, L"specularmap.sv", L"specularmapTrafo", 1),
    ITEM_ROW(specularmap_tu, L"specularmap.tu", L"specularmapTrafo", 2),
    ITEM_ROW(specularmap_tv, L"specularmap.tv", L"specularmapTrafo", 3),
};

#undef VALUE_ROW
#undef ITEM_ROW

// Turns a key name into the index that findFloats, findSetFlags and findTextures take. The index
// is the default shader's, so it suits values built on that shader.
uint64_t keyId(const wchar_t* key) {
  return util::Shader::getDefaultShader().getKeyIndex(key);
}

// Test that each float attribute's setter, with a value of its own, reaches exactly its key and element: the named
// getter, the name-based reads, the array of its key, the value accessors and the set-only string form agree.
TEST(BuiltinMaterialAttributes, EveryFloatRowReadsWhatItsSetterWrote) {
  // 7 scalar keys, 4 colours of 3 elements and 10 transforms of 5 make 7 + 12 + 50 = 69. A new
  // attribute needs both its row and a new count here.
  ASSERT_EQ(69u, std::size(kFloatRows));
  for (size_t k = 0; k < std::size(kFloatRows); ++k) {
    const FloatRow& row = kFloatRows[k];
    SCOPED_TRACE(row.accessor);
    // Runs from 10.0 in the first row to 27.0 in the last. Multiples of 0.25 are exact in binary,
    // so the comparisons below need no tolerance.
    const double value = 10.0 + 0.25 * static_cast<double>(k);
    // A fresh builder for each row, or the set-only list checked below would also name the
    // attributes of earlier rows.
    vrdx::MaterialBuilder builder;
    (builder.*row.set)(value);
    const auto material = builder.createShared();

    EXPECT_EQ(value, ((*material).*row.get)());
    // Starts false so that the lookup itself has to report the hit.
    bool found = false;
    EXPECT_EQ(value, builtinFloat(*material, row.generic, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(value, material->getFloat(row.generic));
    // For color_g this reads diffuseColor as an array and expects the value at index 1; a scalar
    // row such as opacity reads its key as one number.
    if (row.element >= 0) {
      const std::vector<double>& elements = material->getFloatArray(row.key);
      // Guards the indexing that follows. A failure here leaves the test function, so later rows
      // go unchecked.
      ASSERT_LT(static_cast<size_t>(row.element), elements.size());
      EXPECT_EQ(value, elements[row.element]);
      EXPECT_EQ(value, (valueOf(*material).*row.utilGet)());
    } else {
      EXPECT_EQ(value, material->getFloat(row.key));
    }
    // The list alternates names and values, and namesOf keeps the names. Just one may appear, even
    // where the setter also stored the neighbouring elements of the key.
    EXPECT_EQ(std::vector<std::wstring>{row.generic}, namesOf(setOnlyTexts(*material)));

    // The value's own setter makes the same value set.
    util::Material direct(util::Shader::getDefaultShader());
    (direct.*row.utilSet)(value);
    // Compares the whole value containers, so a side effect of the builder's setter on another key
    // would show as well.
    EXPECT_TRUE(direct.getValues() == valueOf(*material).getValues());
  }
}

// Test that a default builder's material answers the built-in defaults and two distinct, invalid colour-map textures.
TEST(BuiltinMaterialAttributes, DefaultMaterial) {
  const auto material = vrdx::MaterialBuilder().createShared();
  EXPECT_EQ(1.0, material->color_r());
  EXPECT_EQ(L"blend", material->opacitymap_mode());
  EXPECT_EQ(L"PlenwickMaterial", material->name());
  EXPECT_TRUE(material->doubleSided());
  // Taking addresses compiles only because these accessors return references; one returning a
  // string by value would break the list.
  for (const std::wstring* uri :
       {&material->bumpmap(), &material->colormap(), &material->dirtmap(), &material->emissivemap(),
        &material->metallicmap(), &material->normalmap(), &material->occlusionmap(), &material->opacitymap(),
        &material->roughnessmap(), &material->specularmap()})
    EXPECT_EQ(L"", *uri);
  const auto& diffuse = material->diffuseMap();
  ASSERT_EQ(2u, diffuse.size());
  ASSERT_TRUE(diffuse[0] && diffuse[1]);
  // The two slots hold separate objects although neither stands for a usable texture.
  EXPECT_NE(diffuse[0], diffuse[1]);
  EXPECT_FALSE(diffuse[0]->isValid());
  EXPECT_FALSE(diffuse[1]->isValid());
  // A second call must return the same vector, not rebuild it: callers may hold the reference, as
  // this test does.
  EXPECT_EQ(&diffuse, &material->diffuseMap());
  EXPECT_EQ(diffuse[1], material->diffuseMap()[1]);
}

// Test the colour vectors: a channel setter flags only its element; a short vector is completed with the own
// values' elements, else 0.0 (not the defaults); a long one is cut to three.
TEST(BuiltinMaterialAttributes, ColorVectors) {
  {
    vrdx::MaterialBuilder builder;
    builder.color_r(0.2);
    const auto material = builder.createShared();
    // Red is the value written; green and blue still show the default 1.0.
    EXPECT_EQ((std::vector<double>{0.2, 1.0, 1.0}), material->diffuseColor());
    EXPECT_EQ(&material->diffuseColor(), &material->diffuseColor());
    uint64_t count = 0;
    const uint8_t* flags = valueOf(*material).getValues().findSetFlags(keyId(L"diffuseColor"), &count);
    ASSERT_NE(nullptr, flags);
    // One flag per element: all three numbers may be stored, but only red counts as set.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0}), std::vector<uint8_t>(flags, flags + count));
  }
  // The writes go to one builder in order, and stored is what the key holds after the last one.
  struct Case {
    std::vector<std::vector<double>> writes;
    std::vector<double> stored;
  };
  // In the second case 0.5 replaces only the first element and 0.2, 0.3 stay from the earlier
  // write. In the first there are no own values yet, so the rest becomes 0.0 although the default
  // is 1.0. The last case is one write of an empty vector, not an absence of writes.
  const Case cases[] = {
      {{{0.5}}, {0.5, 0.0, 0.0}},
      {{{0.1, 0.2, 0.3}, {0.5}}, {0.5, 0.2, 0.3}},
      {{{0.1, 0.2, 0.3, 0.4}}, {0.1, 0.2, 0.3}},
      {{{}}, {0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    vrdx::MaterialBuilder builder;
    for (const auto& write : c.writes)
      builder.diffuseColor(write);
    const auto material = builder.createShared();
    EXPECT_EQ(c.stored, material->diffuseColor());
    // The raw array read does not complete short runs, so agreement here shows that three elements
    // were really stored.
    EXPECT_EQ(c.stored, material->getFloatArray(L"diffuseColor"));
  }
}

// Test that an element setter copies the key's defaults into the own values, so the other elements read the default
// from there; and that the texture-array setter pads with the empty texture and an empty URI.
TEST(BuiltinMaterialAttributes, ElementWritesAndTextureArrays) {
  vrdx::MaterialBuilder builder;
  builder.bumpmap_rw(0.75);
  const auto transformed = builder.createShared();
  EXPECT_EQ(1.0, transformed->bumpmap_su());
  EXPECT_EQ(0.75, transformed->bumpmap_rw());
  uint64_t count = 0;
  // Looks in the material's own values, not in the shader's defaults, so a pointer here means the
  // key was stored by the write to element 4.
  const double* own = valueOf(*transformed).getValues().findFloats(keyId(L"bumpmapTrafo"), &count);
  ASSERT_NE(nullptr, own);
  EXPECT_EQ(5u, count);
  // Element 0 was not written; its 1.0 is the copied default.
  EXPECT_EQ(1.0, own[0]);

  const auto texture = makeTexture();
  vrdx::MaterialBuilder mapped;
  // One texture and one URI for a key of two slots: colormap reads the URI of slot 0, dirtmap that
  // of slot 1.
  mapped.diffuseMap({texture}, {L"u"});
  const auto material = mapped.createShared();
  EXPECT_EQ(L"u", material->colormap());
  EXPECT_EQ(L"", material->dirtmap());
  ASSERT_EQ(2u, material->diffuseMap().size());
  // Compares the underlying storage, so the check does not depend on getting the same wrapper
  // object back.
  EXPECT_EQ(storageOf(texture), storageOf(material->diffuseMap()[0]));
  EXPECT_EQ(util::Material::getEmptyTexture().get(), storageOf(material->diffuseMap()[1]));
}

// Test the string attributes: the opacity-map mode takes only its three exact values; renaming the shader to its own
// name still marks it set; the alpha is no colour channel.
TEST(BuiltinMaterialAttributes, StringAttributesAndNames) {
  vrdx::MaterialBuilder builder;
  // The capital B is enough for a refusal, as the match is case-sensitive.
  EXPECT_EQ("illegal value", vrdtest::thrownText<std::runtime_error>([&] { builder.opacitymap_mode(L"Blend"); }));
  // The refused call must leave the mode at its default and the builder usable.
  EXPECT_EQ(L"blend", builder.createShared()->opacitymap_mode());
  builder.opacitymap_mode(L"mask");
  EXPECT_EQ(L"mask", builder.createShared()->opacitymap_mode());

  const auto plain = vrdx::MaterialBuilder().createShared();
  vrdx::MaterialBuilder renamed;
  renamed.shader(plain->shader());
  const auto material = renamed.createShared();
  EXPECT_EQ(plain->shader(), material->shader());
  // The names are equal, so the difference comes from the set mark alone: equality of materials
  // includes what was set, not just what is read.
  EXPECT_TRUE(*material != *plain);
  EXPECT_EQ((std::vector<std::wstring>{L"shader", plain->shader()}), setOnlyTexts(*material));
  renamed.shader(L"Other");
  EXPECT_EQ(L"Other", renamed.createShared()->shader());

  // Starts true, the reverse of the float row test, so that the miss has to be reported.
  bool found = true;
  EXPECT_EQ(0.0, builtinFloat(*plain, L"color.a", found));
  EXPECT_FALSE(found);
}

// Test that element reads never go past a key's stored run: a single-value write leaves one element, the other
// elements come from the defaults, and a texture array of one item answers an empty second URI.
TEST(BuiltinMaterialAttributes, ShortRunsReadTheDefaults) {
  vrdx::MaterialBuilder builder;
  builder.setFloat(L"diffuseColor", 0.3);
  auto material = builder.createShared();
  // The single write leaves a run of one, and this read returns it as it is, while diffuseColor
  // below fills it up to {0.3, 1.0, 1.0}.
  EXPECT_EQ((std::vector<double>{0.3}), material->getFloatArray(L"diffuseColor"));
  EXPECT_EQ(0.3, material->color_r());
  EXPECT_EQ(1.0, material->color_g());
  EXPECT_EQ((std::vector<double>{0.3, 1.0, 1.0}), material->diffuseColor());
  uint64_t count = 0;
  ASSERT_NE(nullptr, valueOf(*material).getValues().findFloats(keyId(L"diffuseColor"), &count));
  EXPECT_EQ(1u, count);
  // The value's colour pointer answers only a run of three.
  const double* color = valueOf(*material).diffuseColor();
  ASSERT_NE(nullptr, color);
  // With only one own element the run is passed over as a whole, so even red reads the default 1.0
  // and not the stored 0.3.
  EXPECT_EQ((std::vector<double>{1.0, 1.0, 1.0}), std::vector<double>(color, color + 3));
  builder.color_g(0.7);
  // Writing element 1 lengthens the run: 0.3 is kept, 0.7 goes in, and blue is filled with the
  // default 1.0.
  EXPECT_EQ((std::vector<double>{0.3, 0.7, 1.0}), builder.createShared()->diffuseColor());

  const auto first = makeTexture();
  vrdx::MaterialBuilder textured;
  // Unlike the diffuseMap setter, which pads to two slots, this leaves an array of one item.
  textured.setTexture(L"diffuseMap", first, L"u");
  material = textured.createShared();
  EXPECT_EQ(1u, material->diffuseMap().size());
  EXPECT_EQ(L"u", material->colormap());
  EXPECT_EQ(L"", material->dirtmap());
  const auto second = makeTexture();
  // Index 1 lies just past the stored item, so the array grows to two and must keep the first
  // texture.
  textured.setTextureArrayItem(L"diffuseMap", 1, second, L"v");
  material = textured.createShared();
  ASSERT_EQ(2u, material->diffuseMap().size());
  EXPECT_EQ(storageOf(first), storageOf(material->diffuseMap()[0]));
  EXPECT_EQ(storageOf(second), storageOf(material->diffuseMap()[1]));
  EXPECT_EQ(L"v", material->dirtmap());
}

// Test that an empty texture pointer is stored as the empty texture, never as an empty pointer.
TEST(BuiltinMaterialAttributes, EmptyTexturePointersStoreTheEmptyTexture) {
  const auto texture = makeTexture();
  vrdx::MaterialBuilder builder;
  // An empty pointer ahead of a real one: the slot has to be filled, not dropped, or the second
  // texture and its URI would move to slot 0.
  builder.setTextureArray(L"diffuseMap", {nullptr, texture}, {L"a", L"b"});
  builder.setTexture(L"bumpMap", nullptr, L"c");
  builder.setTextureArrayItem(L"opacityMap", 0, nullptr, L"d");
  const auto material = builder.createShared();
  const util::Material& value = valueOf(*material);
  // One key for each of the three setters used above, each with its empty pointer in slot 0.
  for (const wchar_t* key : {L"diffuseMap", L"bumpMap", L"opacityMap"}) {
    const auto* stored = value.getValues().findTextures(keyId(key));
    ASSERT_NE(nullptr, stored);
    // Expects the shared empty texture itself, not merely some invalid one.
    EXPECT_EQ(util::Material::getEmptyTexture(), stored[0]);
  }
  EXPECT_EQ(storageOf(texture), storageOf(material->diffuseMap()[1]));
  // The URIs are kept even where no texture was given.
  EXPECT_EQ(L"a", material->colormap());
  EXPECT_EQ(L"b", material->dirtmap());
  EXPECT_EQ(L"c", material->bumpmap());
  EXPECT_EQ(L"d", material->opacitymap());
}

} // namespace
