//===- tests/core/attributes/BuiltinShapeAttributesTest.cpp ---------------===//
#include "vrdx/BuiltinShapeAttributes.h"

#include "core/attributes/BuiltinFakes.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace {

using vrd::Attributable;
using vrd_test::FakeShape;
using vrd_test::getterName;
using vrd_test::shapeKeysOfCode;
using vrd_test::widen;

// Test that a shape answers 115 keys: 3 bool, 95 float, 17 string.
TEST(BuiltinShapeAttributes, ExpectedKeyCounts) {
  EXPECT_EQ(3u, shapeKeysOfCode(2).size());
  EXPECT_EQ(95u, shapeKeysOfCode(1).size());
  EXPECT_EQ(17u, shapeKeysOfCode(0).size());
}

// Test that each of the 115 full keys reaches its own getter and answers its value, with type 3, 2 or 1.
TEST(BuiltinShapeAttributes, EveryKeyReachesItsGetter) {
  const FakeShape shape;
  for (const auto& key : shapeKeysOfCode(2)) {
    bool found = false;
    EXPECT_TRUE(shape.getBuiltinBool(widen(key), found)) << key;
    EXPECT_TRUE(found) << key;
    EXPECT_EQ(getterName(key), shape.lastGetter);
    EXPECT_EQ(3, static_cast<int>(shape.getBuiltinType(widen(key)))) << key;
  }
  const auto floats = shapeKeysOfCode(1);
  for (std::size_t k = 0; k < floats.size(); ++k) {
    bool found = false;
    EXPECT_EQ(2000.0 + static_cast<double>(k), shape.getBuiltinFloat(widen(floats[k]), found)) << floats[k];
    EXPECT_TRUE(found) << floats[k];
    EXPECT_EQ(getterName(floats[k]), shape.lastGetter);
    EXPECT_EQ(2, static_cast<int>(shape.getBuiltinType(widen(floats[k])))) << floats[k];
  }
  for (const auto& key : shapeKeysOfCode(0)) {
    bool found = false;
    EXPECT_EQ(widen(getterName(key)), shape.getBuiltinString(widen(key), found)) << key;
    EXPECT_TRUE(found) << key;
    EXPECT_EQ(getterName(key), shape.lastGetter);
    EXPECT_EQ(1, static_cast<int>(shape.getBuiltinType(widen(key)))) << key;
  }
}

// Test that the transform values of two texture slots reach different getters.
TEST(BuiltinShapeAttributes, DirtmapAndColormapAreApart) {
  const FakeShape shape;
  bool found = false;
  const double dirt = shape.getBuiltinFloat(L"material.dirtmap.rw", found);
  EXPECT_EQ("material_dirtmap_rw", shape.lastGetter);
  const double color = shape.getBuiltinFloat(L"material.colormap.rw", found);
  EXPECT_EQ("material_colormap_rw", shape.lastGetter);
  EXPECT_NE(dirt, color);
}

// Test the keys that are not built-in on a shape, and the derived colour text that is.
TEST(BuiltinShapeAttributes, TypesOfOtherKeys) {
  const FakeShape shape;
  EXPECT_EQ(Attributable::PT_STRING, shape.getBuiltinType(L"material.color.rgb"));
  for (const wchar_t* key : {L"ambient.b", L"doubleSided", L".ID", L".parentID", L".shapeSymbol0", L".shapeSymbol1",
                             L"material.color.a", L"_internal_mBBox", L"Scope.sx", L"material.bumpvalue", L""})
    EXPECT_EQ(Attributable::PT_UNDEFINED, shape.getBuiltinType(key)) << std::string(key, key + wcslen(key));
  EXPECT_EQ("", shape.lastGetter);
}

// Test that typed getters of another type's key answer neutral values with found false.
TEST(BuiltinShapeAttributes, MissesAnswerNeutralValues) {
  const FakeShape shape;
  bool found = true;
  EXPECT_EQ(0.0, shape.getBuiltinFloat(L"comp.sel", found));
  EXPECT_FALSE(found);
  found = true;
  EXPECT_EQ(0.0, shape.getBuiltinFloat(L"ambient.b", found));
  EXPECT_FALSE(found);
  found = true;
  EXPECT_FALSE(shape.getBuiltinBool(L"doubleSided", found));
  EXPECT_FALSE(found);
  found = true;
  const std::wstring& empty = shape.getBuiltinString(L"seedian", found);
  EXPECT_FALSE(found);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(&empty, &shape.getBuiltinString(L".ID", found));
  EXPECT_EQ("", shape.lastGetter);
}

// Test that fillBuiltinKeys appends 3 bool, 95 float and 17 string keys behind what the vector held, each time.
TEST(BuiltinShapeAttributes, FillAppendsKeysByGroup) {
  const FakeShape shape;
  std::vector<std::wstring> keys{L"height"};
  shape.fillBuiltinKeys(keys);
  ASSERT_EQ(116u, keys.size());
  EXPECT_EQ(L"height", keys[0]);
  const auto asSet = [](const std::vector<std::string>& names) {
    std::set<std::wstring> s;
    for (const auto& n : names)
      s.insert(widen(n));
    return s;
  };
  EXPECT_EQ(asSet(shapeKeysOfCode(2)), std::set<std::wstring>(keys.begin() + 1, keys.begin() + 4));
  EXPECT_EQ(asSet(shapeKeysOfCode(1)), std::set<std::wstring>(keys.begin() + 4, keys.begin() + 99));
  EXPECT_EQ(asSet(shapeKeysOfCode(0)), std::set<std::wstring>(keys.begin() + 99, keys.end()));

  shape.fillBuiltinKeys(keys);
  ASSERT_EQ(231u, keys.size());
  EXPECT_EQ(std::vector<std::wstring>(keys.begin() + 1, keys.begin() + 116),
            std::vector<std::wstring>(keys.begin() + 116, keys.end()));
}

} // namespace
