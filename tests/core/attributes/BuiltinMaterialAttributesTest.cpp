//===- tests/core/attributes/BuiltinMaterialAttributesTest.cpp ------------===//
#include "vrdx/BuiltinMaterialAttributes.h"
#include "vrdx/BuiltinMaterialAttributesBuilder.h"

#include "core/attributes/BuiltinFakes.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrd::Attributable;
using vrd_test::FakeMaterial;
using vrd_test::getterName;
using vrd_test::materialKeysOfCode;
using vrd_test::RecordingBuilder;
using vrd_test::SetterCall;
using vrd_test::widen;

// Test that the material answers 83 keys: 1 bool, 69 float, 13 string.
TEST(BuiltinMaterialAttributes, ExpectedKeyCounts) {
  // 1 + 69 + 13 = 83, one less than the 84 entries of the material table, because
  // materialKeysOfCode() leaves out "material.color.rgb".
  EXPECT_EQ(1u, materialKeysOfCode(2).size());
  EXPECT_EQ(69u, materialKeysOfCode(1).size());
  EXPECT_EQ(13u, materialKeysOfCode(0).size());
}

// Test that each float key answers its own getter's value, through the concrete material.
TEST(BuiltinMaterialAttributes, EveryFloatKeyReachesItsGetter) {
  // The constructor argument is the value that the fake answers for "doubleSided"; the float keys
  // do not depend on it.
  const FakeMaterial material(true);
  const auto keys = materialKeysOfCode(1);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // Starts as false for each key, so a getter that finds the key but forgets to set the flag
    // fails.
    bool found = false;
    // The expected value is 1000 plus the key's position in table order, for example 1002 for the
    // third key. As no two keys share a value, a key wired to a neighbour's getter shows up.
    EXPECT_EQ(1000.0 + static_cast<double>(k), material.getBuiltinFloat(widen(keys[k]), found)) << keys[k];
    EXPECT_TRUE(found) << keys[k];
    // The fake notes the last getter called, with dots written as underscores: "bumpmap.rw" must
    // end in bumpmap_rw.
    EXPECT_EQ(getterName(keys[k]), material.lastGetter);
  }
}

// Test that each string key answers its own getter's text, by reference.
TEST(BuiltinMaterialAttributes, EveryStringKeyReachesItsGetter) {
  const FakeMaterial material(true);
  for (const auto& key : materialKeysOfCode(0)) {
    bool found = false;
    const std::wstring& value = material.getBuiltinString(widen(key), found);
    EXPECT_EQ(widen(getterName(key)), value) << key;
    EXPECT_TRUE(found) << key;
    EXPECT_EQ(getterName(key), material.lastGetter);
    // Two calls must answer the same address. A copy made for each call could hold equal text and
    // would still fail here.
    EXPECT_EQ(&value, &material.getBuiltinString(widen(key), found)) << key;
  }
}

// Test that "doubleSided" answers the material's own flag, both ways.
TEST(BuiltinMaterialAttributes, DoubleSidedAnswersTheFlag) {
  for (const bool flag : {true, false}) {
    const FakeMaterial material(flag);
    // Starting from the opposite of the flag catches two mistakes. With flag true, a found left
    // untouched stays false; with flag false, a found that merely copies the flag turns false.
    bool found = !flag;
    EXPECT_EQ(flag, material.getBuiltinBool(L"doubleSided", found));
    EXPECT_TRUE(found);
    EXPECT_EQ("doubleSided", material.lastGetter);
  }
}

// Test that the type answers 3 for the bool key, 2 for float keys, 1 for string keys, 0 for the rest.
TEST(BuiltinMaterialAttributes, TypeOfEveryKey) {
  const FakeMaterial material(true);
  EXPECT_EQ(Attributable::PT_BOOL, material.getBuiltinType(L"doubleSided"));
  // Pins the number as well as the name, since the loops below compare plain numbers.
  EXPECT_EQ(3, static_cast<int>(material.getBuiltinType(L"doubleSided")));
  for (const auto& key : materialKeysOfCode(1))
    EXPECT_EQ(2, static_cast<int>(material.getBuiltinType(widen(key)))) << key;
  for (const auto& key : materialKeysOfCode(0))
    EXPECT_EQ(1, static_cast<int>(material.getBuiltinType(widen(key)))) << key;
  // Keys are matched exactly and without the "material." prefix: other case, a prefixed key, a
  // trailing space and the empty key all count as unknown.
  for (const wchar_t* key : {L"color.rgb", L"color.a", L"material.doubleSided", L"material.opacity", L"bumpvalue",
                             L"DoubleSided", L"opacityMap.mode", L"", L"ambient.b "})
    EXPECT_EQ(Attributable::PT_UNDEFINED, material.getBuiltinType(key)) << std::string(key, key + wcslen(key));
  // Asking for a type must not run any getter of the material, so the fake's note is still empty
  // after all these lookups.
  EXPECT_EQ("", material.lastGetter);
}

// Test that a key unknown to a typed getter, or of another type, answers the neutral value with found false.
TEST(BuiltinMaterialAttributes, MissesAnswerNeutralValues) {
  const FakeMaterial material(true);
  // Set to true before each checked miss, because a miss has to write false and not just leave the
  // caller's value alone.
  bool found = true;
  EXPECT_EQ(0.0, material.getBuiltinFloat(L"doubleSided", found));
  EXPECT_FALSE(found);
  found = true;
  EXPECT_EQ(0.0, material.getBuiltinFloat(L"color.a", found));
  EXPECT_FALSE(found);
  // "opacity" exists, but as a float key: the bool getter must treat a key of another type like an
  // unknown one.
  found = true;
  EXPECT_FALSE(material.getBuiltinBool(L"opacity", found));
  EXPECT_FALSE(found);
  found = true;
  EXPECT_FALSE(material.getBuiltinBool(L"material.doubleSided", found));
  EXPECT_FALSE(found);
  found = true;
  const std::wstring& empty = material.getBuiltinString(L"color.rgb", found);
  EXPECT_FALSE(found);
  EXPECT_TRUE(empty.empty());
  found = true;
  const std::wstring& again = material.getBuiltinString(L"opacity", found);
  EXPECT_FALSE(found);
  // A string miss answers a reference, so there must be a string that outlives the call. Both
  // misses refer to the same one, whether the key is unknown or of another type.
  EXPECT_EQ(&empty, &again);
  const FakeMaterial other(false);
  // The empty string is shared between materials too, and does not belong to the one that was
  // asked.
  EXPECT_EQ(&empty, &other.getBuiltinString(L"nope", found));
  EXPECT_EQ("", material.lastGetter);
}

// Test that fillBuiltinKeys appends "doubleSided", the 69 float keys and the 13 string keys behind what the vector
// held.
TEST(BuiltinMaterialAttributes, FillAppendsKeysByGroup) {
  const FakeMaterial material(true);
  std::vector<std::wstring> keys{L"first", L"second"};
  material.fillBuiltinKeys(keys);
  // 2 keys held before plus 83 appended make 85.
  ASSERT_EQ(85u, keys.size());
  EXPECT_EQ(L"first", keys[0]);
  EXPECT_EQ(L"second", keys[1]);
  EXPECT_EQ(L"doubleSided", keys[2]);
  std::set<std::wstring> expectedFloats, expectedStrings;
  for (const auto& key : materialKeysOfCode(1))
    expectedFloats.insert(widen(key));
  for (const auto& key : materialKeysOfCode(0))
    expectedStrings.insert(widen(key));
  // After the two old keys and "doubleSided", the 69 floats fill positions 3 to 71 and the 13
  // strings 72 to 84. Sets leave the order within a group open, but a repeated key would make its
  // set too small and fail.
  EXPECT_EQ(expectedFloats, std::set<std::wstring>(keys.begin() + 3, keys.begin() + 72));
  EXPECT_EQ(expectedStrings, std::set<std::wstring>(keys.begin() + 72, keys.end()));

  // Filling the same vector again must append once more without clearing it or skipping keys it
  // already holds: 85 + 83 = 168.
  material.fillBuiltinKeys(keys);
  ASSERT_EQ(168u, keys.size());
  // Here order does count: positions 2 to 84 and 85 to 167 must be the same sequence, so the order
  // is stable from call to call.
  EXPECT_EQ(std::vector<std::wstring>(keys.begin() + 2, keys.begin() + 85),
            std::vector<std::wstring>(keys.begin() + 85, keys.end()));
}

// Test that every float key reaches its own setter with the value.
TEST(BuiltinMaterialAttributesBuilder, EveryFloatKeyReachesItsSetter) {
  const auto keys = materialKeysOfCode(1);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // A new recorder for each key, so that exactly one call is expected and calls[0] belongs to
    // this key.
    RecordingBuilder builder;
    // Gives each key a value of its own, such as 4.25 for k = 4. These values are exact in binary,
    // so they can be compared for equality.
    const double value = 0.25 + static_cast<double>(k);
    EXPECT_TRUE(builder.setBuiltinFloat(widen(keys[k]), value)) << keys[k];
    ASSERT_EQ(1u, builder.calls.size()) << keys[k];
    // A record holds the setter's name, then the float, bool and string value; the ones not used
    // stay neutral. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((SetterCall{getterName(keys[k]), value, false, {}}), builder.calls[0]) << keys[k];
  }
}

// Test the named cases of the float, bool and string setters.
TEST(BuiltinMaterialAttributesBuilder, SettersByName) {
  // One recorder takes all five calls, so the final comparison also checks their order and that no
  // setter ran twice.
  RecordingBuilder builder;
  EXPECT_TRUE(builder.setBuiltinFloat(L"opacity", 0.5));
  EXPECT_TRUE(builder.setBuiltinBool(L"doubleSided", false));
  EXPECT_TRUE(builder.setBuiltinString(L"name", L"Brick"));
  EXPECT_TRUE(builder.setBuiltinString(L"opacitymap.mode", L"mask"));
  EXPECT_TRUE(builder.setBuiltinString(L"shader", L"Other"));
  const std::vector<SetterCall> expected{{"opacity", 0.5, false, {}},
                                         {"doubleSided", 0.0, false, {}},
                                         {"name", 0.0, false, L"Brick"},
                                         {"opacitymap_mode", 0.0, false, L"mask"},
                                         {"shader", 0.0, false, L"Other"}};
  EXPECT_EQ(expected, builder.calls);

  // A recorded false looks the same as the neutral value of an unused bool field. Only the call
  // with true proves that the value is passed on.
  RecordingBuilder trueFlag;
  EXPECT_TRUE(trueFlag.setBuiltinBool(L"doubleSided", true));
  EXPECT_EQ((std::vector<SetterCall>{{"doubleSided", 0.0, true, {}}}), trueFlag.calls);
}

// Test that keys that are not built-in keys of the setter's type answer false and call nothing.
TEST(BuiltinMaterialAttributesBuilder, OtherKeysAnswerFalse) {
  // Shared by the three loops below and checked once at the end, so a setter called by any refused
  // key is noticed.
  RecordingBuilder builder;
  for (const wchar_t* key :
       {L"color.a", L"color.rgb", L"doubleSided", L"name", L"material.opacity", L"Opacity", L"bumpvalue", L""})
    EXPECT_FALSE(builder.setBuiltinFloat(key, 1.0)) << std::string(key, key + wcslen(key));
  for (const wchar_t* key : {L"opacity", L"material.doubleSided", L"doublesided", L"name", L""})
    EXPECT_FALSE(builder.setBuiltinBool(key, true)) << std::string(key, key + wcslen(key));
  // "opacityMap.mode" is refused for its capital M, while "opacitymap.mode" is a settable key.
  for (const wchar_t* key : {L"opacity", L"color.rgb", L"doubleSided", L"opacityMap.mode", L"Name", L"material.name",
                             L"colorMap", L"diffuseMap", L""})
    EXPECT_FALSE(builder.setBuiltinString(key, L"x")) << std::string(key, key + wcslen(key));
  EXPECT_TRUE(builder.calls.empty());
}

// Test that each texture key throws std::domain_error naming the key and calls no setter.
TEST(BuiltinMaterialAttributesBuilder, TextureKeysAreReserved) {
  // Reserved keys differ from unknown ones: they throw where an unknown key answers false. The
  // match is on the whole key, so "opacitymap" throws although "opacitymap.mode" can be set.
  const struct {
    const wchar_t* key;
    const char* message;
  } cases[] = {
      {L"bumpmap", "Key bumpmap reserved."},           {L"colormap", "Key colormap reserved."},
      {L"dirtmap", "Key dirtmap reserved."},           {L"emissivemap", "Key emissivemap reserved."},
      {L"metallicmap", "Key metallicmap reserved."},   {L"normalmap", "Key normalmap reserved."},
      {L"occlusionmap", "Key occlusionmap reserved."}, {L"opacitymap", "Key opacitymap reserved."},
      {L"roughnessmap", "Key roughnessmap reserved."}, {L"specularmap", "Key specularmap reserved."},
  };
  for (const auto& c : cases) {
    RecordingBuilder builder;
    try {
      (void)builder.setBuiltinString(c.key, L"assets/brick.jpg");
      // Reached only when the call returns normally; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << c.message << " not thrown";
    } catch (const std::domain_error& e) {
      EXPECT_STREQ(c.message, e.what());
    }
    // The exception must come before any setter runs, so the builder is left as it was.
    EXPECT_TRUE(builder.calls.empty()) << c.message;
  }
}

} // namespace
