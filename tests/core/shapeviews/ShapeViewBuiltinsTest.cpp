//===- tests/core/shapeviews/ShapeViewBuiltinsTest.cpp - Built-in attributes ===//
#include "core/shapeviews/ShapeImpl.h"

#include "core/derivation/ShapeTreeFixtures.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/Thrown.h"

#include "util/RuntimeErrorST.h"
#include "util/Shader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

// Checks the built-in attributes of a shape view by filling a record, its context and its material
// with known values, then reading each key back along two paths: the named getter and the typed
// look-up by key. The DistinctValues fixture writes the inputs and works out the expected answers
// without calling the view's value getters, so a mix-up in the view cannot hide in the
// expectation. Smaller tests cover a fresh record, the per-type look-ups and the selector names.
// The shader environment is registered during static initialisation, before any test runs, and
// GoogleTest owns it from then on.
const auto* const gBuiltinsShaderEnvironment =
    ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

using Value = std::variant<bool, double, std::wstring>;

// The name-based reads of the built-in interface, which views keep for their
// own getters.
struct BuiltinPeek : vrdx::BuiltinShapeAttributes {
  using BuiltinShapeAttributes::getBuiltinBool;
  using BuiltinShapeAttributes::getBuiltinFloat;
  using BuiltinShapeAttributes::getBuiltinString;
};

// The key's text from a getter's name.
std::wstring keyOf(const char* id) {
  std::wstring key;
  // A getter name cannot contain a dot, so the underscore stands for it: scope_sx gives
  // "scope.sx".
  for (const char* c = id; *c != '\0'; ++c)
    key.push_back(*c == '_' ? L'.' : static_cast<wchar_t>(*c));
  return key;
}

// Every built-in key with the value its named getter answers.
std::map<std::wstring, Value> namedGetterValues(const vrdx::ShapeImpl& view) {
  std::map<std::wstring, Value> values;
// The # operator takes the identifier as text and the same identifier names the call, so key and
// getter cannot drift apart. The Value keeps the getter's own type as its alternative.
#define VRD_TEST_GETTER(id) values[keyOf(#id)] = Value(view.id());
#define VRD_TEST_MATERIAL_GETTER(id) values[keyOf("material_" #id)] = Value(view.material_##id());
  // Each key list expands the first macro for plain keys and the second for material ones. A key
  // listed twice would overwrite its earlier entry and show up as a map smaller than 115.
  VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRD_TEST_GETTER, VRD_TEST_MATERIAL_GETTER)
  VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRD_TEST_GETTER, VRD_TEST_MATERIAL_GETTER)
  VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRD_TEST_GETTER, VRD_TEST_MATERIAL_GETTER)
#undef VRD_TEST_MATERIAL_GETTER
#undef VRD_TEST_GETTER
  return values;
}

// The shader key and component a material key reads, by the language's
// naming: colours r, g, b are components 0-2 of "<colour>Color" ("color" is
// the diffuse colour), map transforms su, sv, tu, tv, rw components 0-4 of
// "<map>Trafo"; the other keys are single values.
std::pair<std::wstring, size_t> shaderKeyOf(const std::wstring& key) {
  // The key must start with "material."; the prefix is cut off without a check.
  const std::wstring name = key.substr(std::wstring(L"material.").size());
  const size_t dot = name.rfind(L'.');
  // This key has a dot but is a single value, and its shader key differs in case. Without this
  // branch the tail "cutoff" would reach trafo.at() and throw.
  if (name == L"opacitymap.cutoff")
    return {L"opacityMap.cutoff", 0};
  if (dot == std::wstring::npos)
    return {name, 0};
  const std::wstring head = name.substr(0, dot);
  const std::wstring tail = name.substr(dot + 1);
  const std::map<std::wstring, size_t> colour{{L"r", 0}, {L"g", 1}, {L"b", 2}};
  const std::map<std::wstring, size_t> trafo{{L"su", 0}, {L"sv", 1}, {L"tu", 2}, {L"tv", 3}, {L"rw", 4}};
  // For example "material.color.g" gives head "color" and tail "g", hence diffuseColor component
  // 1, while "material.specular.b" gives specularColor component 2.
  if (colour.count(tail) != 0)
    return {(head == L"color" ? std::wstring(L"diffuse") : head) + L"Color", colour.at(tail)};
  // "material.dirtmap.tv" becomes dirtmapTrafo component 3. A tail in neither table makes at()
  // throw, so a key outside the naming scheme stops the test instead of reading a wrong component.
  return {head + L"Trafo", trafo.at(tail)};
}

// A record, context and material whose 115 values are pairwise different,
// with the expected value of every key.
struct DistinctValues {
  // The member initialisers have already run here, so context, record and view exist before the
  // body writes to them.
  DistinctValues() {
    Shape& r = record;
    r.mScopeSize = {1.1, 1.2, 1.3};
    r.mScopePosition = {2.1, 2.2, 2.3};
    r.mScopeRotation = {3.1, 3.2, 3.3};
    r.mPivotPosition = {4.1, 4.2, 4.3};
    r.mPivotOrientation = {5.1, 5.2, 5.3};
    r.mCompIndex = 7;
    r.mCompTotal = 8;
    r.mSplitIndex = 9;
    r.mSplitTotal = 10;
    r.mRandom.seed(11);
    r.mTrimHorizontal = true;
    r.mTrimVertical = false;
    r.mCompSel = 19;
    context->mOriginOrientation[0] = 6.1;
    context->mOriginOrientation[1] = 6.2;
    context->mOriginOrientation[2] = 6.3;
    context->mOriginPosition[0] = 6.4;
    context->mOriginPosition[1] = 6.5;
    context->mOriginPosition[2] = 6.6;
    context->mName = L"lot 7";
    context->mStartRule = L"Default$Lot";

    util::Material& m = r.mMaterial;
    const util::Shader& shader = m.getValues().mShader;
    const auto id = [&shader](const wchar_t* name) { return shader.getKeyIndex(name); };
    // Counting from 100 keeps these values clear of the small ones above: the three colours take
    // 100.1 to 102.3, the map transforms 103.1 to 112.5 and the scalars 114 to 120.
    double next = 100.0;
    for (const wchar_t* colour : {L"ambientColor", L"emissiveColor", L"specularColor"}) {
      m.setFloatArray(id(colour), {next + 0.1, next + 0.2, next + 0.3});
      next += 1.0;
    }
    // These components times 255 are 51, 102 and 153, or 33, 66 and 99 in hexadecimal, which is
    // where the expected "#336699" comes from.
    m.setFloatArray(id(L"diffuseColor"), {0.2, 0.4, 0.6});
    for (const wchar_t* map : {L"bumpmap", L"colormap", L"dirtmap", L"emissivemap", L"metallicmap", L"normalmap",
                               L"occlusionmap", L"opacitymap", L"roughnessmap", L"specularmap"}) {
      m.setFloatArray(id((std::wstring(map) + L"Trafo").c_str()),
                      {next + 0.1, next + 0.2, next + 0.3, next + 0.4, next + 0.5});
      next += 1.0;
    }
    for (const wchar_t* scalar :
         {L"bumpValue", L"metallic", L"opacity", L"opacityMap.cutoff", L"reflectivity", L"roughness", L"shininess"})
      m.setFloat(id(scalar), next += 1.0);
    m.doubleSided(true);
    m.name(L"brick");
    m.opacitymap_mode(L"mask");
    // Material key to shader texture key and slot. colormap and dirtmap share diffuseMap and
    // differ only in the slot, so each path carries its own key to tell them apart.
    const std::map<std::wstring, std::pair<const wchar_t*, size_t>> maps{
        {L"bumpmap", {L"bumpMap", 0}},           {L"colormap", {L"diffuseMap", 0}},
        {L"dirtmap", {L"diffuseMap", 1}},        {L"emissivemap", {L"emissiveMap", 0}},
        {L"metallicmap", {L"metallicMap", 0}},   {L"normalmap", {L"normalMap", 0}},
        {L"occlusionmap", {L"occlusionMap", 0}}, {L"opacitymap", {L"opacityMap", 0}},
        {L"roughnessmap", {L"roughnessMap", 0}}, {L"specularmap", {L"specularMap", 0}}};
    for (const auto& [key, slot] : maps) {
      m.setTextureArrayItem(id(slot.first), slot.second, nullptr, L"tex/" + key + L".png");
      expected[L"material." + key] = L"tex/" + key + L".png";
    }
    m.shader(L"ownShader");

    // What each key must answer, from the spec's naming rather than the
    // getters' own tables.
    for (const auto& [name, axis] :
         std::map<std::wstring, const util::Vector3<double>*>{{L"scope.s", &r.mScopeSize},
                                                              {L"scope.t", &r.mScopePosition},
                                                              {L"scope.r", &r.mScopeRotation},
                                                              {L"pivot.p", &r.mPivotPosition},
                                                              {L"pivot.o", &r.mPivotOrientation}}) {
      expected[name + L"x"] = axis->x;
      expected[name + L"y"] = axis->y;
      expected[name + L"z"] = axis->z;
    }
    const wchar_t* xyz[] = {L"x", L"y", L"z"};
    for (size_t i = 0; i < 3; ++i) {
      expected[std::wstring(L"initialShape.origin.o") + xyz[i]] = context->mOriginOrientation[i];
      expected[std::wstring(L"initialShape.origin.p") + xyz[i]] = context->mOriginPosition[i];
    }
    // Indices and totals are integers in the record but floats in the view, so the expectations
    // must be doubles: comparing variants also compares which alternative they hold.
    expected[L"comp.index"] = 7.0;
    expected[L"comp.total"] = 8.0;
    expected[L"split.index"] = 9.0;
    expected[L"split.total"] = 10.0;
    expected[L"seedian"] = 11.0;
    expected[L"trim.horizontal"] = true;
    expected[L"trim.vertical"] = false;
    expected[L"material.doubleSided"] = true;
    // The explicit std::wstring matters: a bare literal is a pointer, which could convert to the
    // variant's bool alternative.
    expected[L"comp.sel"] = std::wstring(L"object.front");
    expected[L"initialShape.name"] = std::wstring(L"lot 7");
    expected[L"initialShape.startRule"] = std::wstring(L"Default$Lot");
    expected[L"material.name"] = std::wstring(L"brick");
    expected[L"material.opacitymap.mode"] = std::wstring(L"mask");
    expected[L"material.shader"] = std::wstring(L"ownShader");
    expected[L"material.color.rgb"] = std::wstring(L"#336699");
    // Fills in the remaining material floats by reading the material directly through shaderKeyOf.
    // Keys set above keep their literal expectation, and keys outside "material." (9 characters)
    // are skipped.
    for (const std::wstring& key : view->getKeys()) {
      if (expected.count(key) != 0 || key.compare(0, 9, L"material.") != 0)
        continue;
      const auto [shaderKey, component] = shaderKeyOf(key);
      expected[key] = m.getFloatItem(id(shaderKey.c_str()), component);
    }
  }

  // Declaration order matters from here on: record refers into context, and view is built from
  // both.
  std::shared_ptr<DerivationContext> context = vrdtest::makeDerivationContext();
  Shape& record = *context->mRootShape;
  std::shared_ptr<vrdx::ShapeImpl> view = std::make_shared<vrdx::ShapeImpl>(&record, context, nullptr);
  std::map<std::wstring, Value> expected;
};

// Test every built-in key, by name and by its named getter, on values that
// differ pairwise, so a getter reading the wrong field or component fails.
TEST(ShapeViewBuiltins, EveryKeyByNameAndGetter) {
  DistinctValues f;
  const vrdx::Shape& view = *f.view;
  const auto named = namedGetterValues(*f.view);
  ASSERT_EQ(named.size(), 115u);
  // Equal sizes, together with the count check on each key in the loop, mean that both maps hold
  // exactly the same keys.
  ASSERT_EQ(f.expected.size(), 115u);
  std::map<double, std::wstring> floatsSeen;
  for (const auto& [key, expected] : f.expected) {
    const std::string k(key.begin(), key.end());
    ASSERT_EQ(named.count(key), 1u) << k;
    EXPECT_EQ(named.at(key), expected) << k;
    // The view's declared type selects the typed read. A wrongly declared type therefore fails
    // too, since the Value built from it holds another alternative than the expected one.
    switch (view.getType(key)) {
    case vrdx::Attributable::PT_BOOL: EXPECT_EQ(Value(view.getBool(key) != 0), expected) << k; break;
    case vrdx::Attributable::PT_FLOAT:
      EXPECT_EQ(Value(view.getFloat(key)), expected) << k;
      // emplace reports false if the number is already there, which would mean that two float keys
      // share a value and could be swapped unnoticed.
      EXPECT_TRUE(floatsSeen.emplace(std::get<double>(expected), key).second) << k << " repeats a value";
      break;
    default: EXPECT_EQ(Value(view.getString(key)), expected) << k;
    }
  }
  // The other 20 keys are 3 bools and 17 strings.
  EXPECT_EQ(floatsSeen.size(), 95u);
  // Spot checks in the spec's own words.
  EXPECT_EQ(view.getFloat(L"material.color.r"), 0.2);
  EXPECT_EQ(view.getFloat(L"material.color.b"), 0.6);
  EXPECT_EQ(view.getString(L"material.dirtmap"), L"tex/dirtmap.png");
  // Component 4 of two neighbouring transforms: 105.5 for dirtmap against 104.5 for colormap.
  EXPECT_NE(view.getFloat(L"material.dirtmap.rw"), view.getFloat(L"material.colormap.rw"));
}

// Test a fresh record's defaults and that the built-in tables answer only
// for their own type.
TEST(ShapeViewBuiltins, FreshRecord) {
  auto context = vrdtest::makeDerivationContext();
  const vrdx::ShapeImpl view(context->mRootShape.get(), context, nullptr);
  for (const wchar_t* key : {L"comp.index", L"comp.total", L"split.index", L"split.total"})
    EXPECT_EQ(view.getFloat(key), -1.0);
  EXPECT_EQ(view.getFloat(L"seedian"), 1234.0);
  EXPECT_EQ(view.getBool(L"trim.horizontal"), 0);
  EXPECT_EQ(view.getBool(L"trim.vertical"), 1);
  EXPECT_EQ(view.getString(L"comp.sel"), L"");
  EXPECT_EQ(view.getString(L"material.shader"), util::Shader::getDefaultShader().getName());

  // Each type's look-up consults its own table only.
  bool found = true;
  // The using-declarations make the member nameable here, yet the pointer's type still belongs to
  // BuiltinShapeAttributes, so it applies to a ShapeImpl that is no BuiltinPeek. Since found
  // starts as true, a false afterwards shows that the look-up wrote it.
  EXPECT_EQ((view.*(&BuiltinPeek::getBuiltinFloat))(L"comp.sel", found), 0.0);
  EXPECT_FALSE(found);
  // Reset before each look-up, or the false left by the previous one would satisfy the next check.
  found = true;
  EXPECT_FALSE((view.*(&BuiltinPeek::getBuiltinBool))(L"scope.sx", found));
  EXPECT_FALSE(found);
  found = true;
  EXPECT_EQ((view.*(&BuiltinPeek::getBuiltinString))(L"trim.vertical", found), L"");
  EXPECT_FALSE(found);
}

// Test the component selector's name: a plain constant, one with a "$", and
// a value the enumeration does not hold; each text is a new holder.
TEST(ShapeViewBuiltins, ComponentSelectorNames) {
  auto context = vrdtest::makeDerivationContext();
  Shape& record = *context->mRootShape;
  const vrdx::ShapeImpl view(&record, context, nullptr);
  // Changed after the view was built: the view has to read the record at the time of the call.
  record.mCompSel = 5;
  const std::wstring& top = view.getString(L"comp.sel");
  EXPECT_EQ(top, L"top");
  record.mCompSel = 19;
  EXPECT_EQ(view.getString(L"comp.sel"), L"object.front");
  // The reference from the first call must still read "top" although a later call returned another
  // text.
  EXPECT_EQ(top, L"top");
  record.mCompSel = 49;
  EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] { view.getString(L"comp.sel"); }),
            "No enum 'Comp' found in map!");
}

} // namespace
