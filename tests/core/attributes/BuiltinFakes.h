//===- tests/core/attributes/BuiltinFakes.h - Fake material, shape, builder ===//
//
// Concrete classes of the built-in attribute interfaces whose getters answer
// values that tell them apart (float getter k of the expected list answers a
// base plus k, string getters their own name) and note which getter ran.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_ATTRIBUTES_BUILTINFAKES_H
#define VRD_TESTS_CORE_ATTRIBUTES_BUILTINFAKES_H

#include "core/attributes/BuiltinKeyData.h"

#include "vrdx/BuiltinMaterialAttributes.h"
#include "vrdx/BuiltinMaterialAttributesBuilder.h"
#include "vrdx/BuiltinShapeAttributes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrd_test {

/// Float values of the fake material: 1000 + position in the expected list.
inline constexpr double materialFloatBase = 1000.0;
/// Float values of the fake shape: 2000 + position in the expected list.
inline constexpr double shapeFloatBase = 2000.0;

/// Values by getter name: floats base + k over \p floatKeys, strings their own
/// getter name over \p stringKeys.
struct FakeValues {
  // Both maps are keyed by what getterName returns, which has to equal the identifier the getter
  // macros turn into a string, or their lookup with at() throws.
  std::map<std::string, double> floats;
  std::map<std::string, std::wstring> strings;

  // With a base of 1000 the third float key (k = 2) gets 1002. Two keys with the same getter name
  // would share one entry, and the later value would win.
  FakeValues(const std::vector<std::string>& floatKeys, double base, const std::vector<std::string>& stringKeys) {
    for (std::size_t k = 0; k < floatKeys.size(); ++k)
      floats[getterName(floatKeys[k])] = base + static_cast<double>(k);
    for (const auto& key : stringKeys)
      strings[getterName(key)] = widen(getterName(key));
  }
};

// The getters stay protected, as tests are meant to go through the name-based reads that the using
// declarations make public. Since even const getters write lastGetter without a lock, threads must
// not share one object.
class FakeMaterial final : public vrdx::BuiltinMaterialAttributes {
public:
  explicit FakeMaterial(bool doubleSided)
      : mDoubleSided(doubleSided), mValues(materialKeysOfCode(1), materialFloatBase, materialKeysOfCode(0)) {}

  using BuiltinMaterialAttributes::fillBuiltinKeys;
  using BuiltinMaterialAttributes::getBuiltinBool;
  using BuiltinMaterialAttributes::getBuiltinFloat;
  using BuiltinMaterialAttributes::getBuiltinString;
  using BuiltinMaterialAttributes::getBuiltinType;

  /// The name of the getter that ran last.
  mutable std::string lastGetter;

protected:
// For the id opacity this defines opacity(), which notes "opacity" and returns the number stored
// under that name. A getter whose name is not in the expected list throws std::out_of_range
// instead of answering a plausible 0.
#define VRD_FAKE_FLOAT(id)                                                                                             \
  double id() const override {                                                                                         \
    lastGetter = #id;                                                                                                  \
    return mValues.floats.at(#id);                                                                                     \
  }
// Returns a reference into mValues, which nothing changes after construction, so it stays valid as
// long as the fake does.
#define VRD_FAKE_STRING(id)                                                                                            \
  const std::wstring& id() const override {                                                                            \
    lastGetter = #id;                                                                                                  \
    return mValues.strings.at(#id);                                                                                    \
  }
// Expands to nothing, so ids handed to it get no override.
#define VRD_FAKE_NONE(id)
// Unlike the float and string getters, this leaves lastGetter alone, and every colour getter
// answers the same vector.
#define VRD_FAKE_COLOR(id)                                                                                             \
  const std::vector<double>& id() const override {                                                                     \
    return mColor;                                                                                                     \
  }
#define VRD_FAKE_TEXTURES(id)                                                                                          \
  const std::vector<std::shared_ptr<vrdx::Texture>>& id() const override {                                             \
    return mTextures;                                                                                                  \
  }
  // Each list macro applies the handler it is given to its ids, so the overrides follow the lists.
  // The float, string and empty handlers stay defined past this class because FakeShape needs them
  // too.
  VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_FAKE_FLOAT)
  VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_FAKE_STRING, VRD_FAKE_STRING, VRD_FAKE_NONE)
  VRDX_BUILTIN_MATERIAL_COLORS(VRD_FAKE_COLOR)
  VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(VRD_FAKE_TEXTURES)
#undef VRD_FAKE_TEXTURES
#undef VRD_FAKE_COLOR
  bool doubleSided() const override {
    lastGetter = "doubleSided";
    return mDoubleSided;
  }

private:
  bool mDoubleSided;
  FakeValues mValues;
  // Three different components, so that swapped channels would show.
  std::vector<double> mColor{0.25, 0.5, 0.75};
  // Stays empty: every texture getter answers an empty list.
  std::vector<std::shared_ptr<vrdx::Texture>> mTextures;
};

// Works like FakeMaterial, but its floats start at 2000, so a value read from the wrong fake
// stands out as long as the material list has fewer than 1000 floats.
class FakeShape final : public vrdx::BuiltinShapeAttributes {
public:
  FakeShape() : mValues(shapeKeysOfCode(1), shapeFloatBase, shapeKeysOfCode(0)) {}

  using BuiltinShapeAttributes::fillBuiltinKeys;
  using BuiltinShapeAttributes::getBuiltinBool;
  using BuiltinShapeAttributes::getBuiltinFloat;
  using BuiltinShapeAttributes::getBuiltinString;
  using BuiltinShapeAttributes::getBuiltinType;

  /// The name of the getter that ran last.
  mutable std::string lastGetter;

protected:
// The prefix is pasted on before VRD_FAKE_FLOAT turns its argument into a string. For the id
// opacity, both the getter and the noted name become material_opacity.
#define VRD_FAKE_MATERIAL_FLOAT(id) VRD_FAKE_FLOAT(material_##id)
#define VRD_FAKE_MATERIAL_STRING(id) VRD_FAKE_STRING(material_##id)
// Every bool getter answers true, so only lastGetter tells which one ran.
#define VRD_FAKE_BOOL(id)                                                                                              \
  bool id() const override {                                                                                           \
    lastGetter = #id;                                                                                                  \
    return true;                                                                                                       \
  }
#define VRD_FAKE_MATERIAL_BOOL(id) VRD_FAKE_BOOL(material_##id)
  // Each list takes two handlers, the second of which adds the material_ prefix; their order
  // matters.
  VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRD_FAKE_BOOL, VRD_FAKE_MATERIAL_BOOL)
  VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRD_FAKE_FLOAT, VRD_FAKE_MATERIAL_FLOAT)
  VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRD_FAKE_STRING, VRD_FAKE_MATERIAL_STRING)
#undef VRD_FAKE_MATERIAL_BOOL
#undef VRD_FAKE_BOOL
#undef VRD_FAKE_MATERIAL_STRING
#undef VRD_FAKE_MATERIAL_FLOAT
#undef VRD_FAKE_NONE
#undef VRD_FAKE_STRING
#undef VRD_FAKE_FLOAT

private:
  FakeValues mValues;
};

/// One call of a typed setter of the recording builder.
struct SetterCall {
  // A call fills only the field that fits its kind; the others keep neutral values, so whole
  // records can be compared.
  std::string setter;
  double number = 0.0;
  bool flag = false;
  std::wstring text;

  // Exact comparison of the doubles fits here, because the recorder stores the number it was
  // handed without any arithmetic.
  bool operator==(const SetterCall& o) const {
    return setter == o.setter && number == o.number && flag == o.flag && text == o.text;
  }
};

// The typed setters are protected and store nothing but a record of the call; tests drive them
// through the public name-based setters.
class RecordingBuilder final : public vrdx::BuiltinMaterialAttributesBuilder {
public:
  using BuiltinMaterialAttributesBuilder::setBuiltinBool;
  using BuiltinMaterialAttributesBuilder::setBuiltinFloat;
  using BuiltinMaterialAttributesBuilder::setBuiltinString;

  // Grows in call order and is never emptied by this class, so a test that reuses a builder sees
  // earlier calls too.
  std::vector<SetterCall> calls;

protected:
// The braces fill SetterCall by position (setter, number, flag, text), so reordering its fields
// would break all these macros.
#define VRD_RECORD_FLOAT(id)                                                                                           \
  void id(double value) override {                                                                                     \
    calls.push_back({#id, value, false, {}});                                                                          \
  }
// The text is copied into the record, which therefore outlives the argument.
#define VRD_RECORD_STRING(id)                                                                                          \
  void id(const std::wstring& value) override {                                                                        \
    calls.push_back({#id, 0.0, false, value});                                                                         \
  }
#define VRD_RECORD_NONE(id)
// Notes only that the setter ran. The colour is dropped, so calls with different colours compare
// equal.
#define VRD_RECORD_COLOR(id)                                                                                           \
  void id(const std::vector<double>&) override {                                                                       \
    calls.push_back({#id, 0.0, false, {}});                                                                            \
  }
// Both arguments are dropped here as well; only the setter's name is kept.
#define VRD_RECORD_TEXTURES(id)                                                                                        \
  void id(const std::vector<std::shared_ptr<vrdx::Texture>>&, const std::vector<std::wstring>&) override {             \
    calls.push_back({#id, 0.0, false, {}});                                                                            \
  }
  // The string list gets the recording handler in its second place only, whereas FakeMaterial
  // fills the first two, so the ids of the first group have a getter there but no setter here.
  VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_RECORD_FLOAT)
  VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_RECORD_NONE, VRD_RECORD_STRING, VRD_RECORD_NONE)
  VRDX_BUILTIN_MATERIAL_COLORS(VRD_RECORD_COLOR)
  VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(VRD_RECORD_TEXTURES)
#undef VRD_RECORD_TEXTURES
#undef VRD_RECORD_COLOR
#undef VRD_RECORD_NONE
#undef VRD_RECORD_STRING
#undef VRD_RECORD_FLOAT
  void doubleSided(bool value) override {
    // The value goes into the flag field, with 0.0 holding the place of the number.
    calls.push_back({"doubleSided", 0.0, value, {}});
  }
};

} // namespace vrd_test

#endif // VRD_TESTS_CORE_ATTRIBUTES_BUILTINFAKES_H
