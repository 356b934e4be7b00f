//===- core/attributes/BuiltinShapeAttributes.cpp - Shape getters ---------===//
#include "vrdx/BuiltinShapeAttributes.h"

#include "core/attributes/BuiltinDispatch.h"
#include "core/attributes/BuiltinKeyTables.h"

namespace vrdx {

using builtin_dispatch::BuiltinTableId;
using builtin_dispatch::GetterTable;

// Nested in the interface, so that it may name the protected getters; hidden,
// as nothing outside the core uses it.
struct __attribute__((visibility("hidden"))) BuiltinShapeAttributes::Tables {
  using Self = BuiltinShapeAttributes;

// Stores a pointer to the getter under its key; the getter runs only when a look-up calls it, so
// the tables hold no shape's values and one set serves all objects.
#define VRD_INSERT(id) table.emplace(VRD_BUILTIN_KEY(id), &Self::id);
// Pastes the prefix on before the entry is made: a list entry foo yields both the key and the
// getter of material_foo.
#define VRD_INSERT_MATERIAL(id) VRD_INSERT(material_##id)
// Takes the same identifiers as the insert macros, so a key added to one of the lists reaches both
// its getter table and the key listing.
#define VRD_APPEND(id) table.emplace_back(VRD_BUILTIN_KEY(id));
#define VRD_APPEND_MATERIAL(id) VRD_APPEND(material_##id)

  static const GetterTable<bool, Self>& bools() {
    static const auto table =
        builtin_dispatch::buildTable<GetterTable<bool, Self>>(BuiltinTableId::ShapeBool, [](auto& table) {
          VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRD_INSERT, VRD_INSERT_MATERIAL)
        });
    return table;
  }

  static const GetterTable<double, Self>& floats() {
    static const auto table =
        builtin_dispatch::buildTable<GetterTable<double, Self>>(BuiltinTableId::ShapeFloat, [](auto& table) {
          VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRD_INSERT, VRD_INSERT_MATERIAL)
        });
    return table;
  }

  static const GetterTable<const std::wstring&, Self>& strings() {
    // The mapped getters return references, so a look-up can pass on a string without copying it.
    static const auto table = builtin_dispatch::buildTable<GetterTable<const std::wstring&, Self>>(
        BuiltinTableId::ShapeString,
        [](auto& table) { VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRD_INSERT, VRD_INSERT_MATERIAL) });
    return table;
  }

  // Bool keys, then float keys, then string keys; within a group in getter
  // order, so that listings are the same in every run.
  static const std::vector<std::wstring>& keyList() {
    static const auto keys =
        builtin_dispatch::buildTable<std::vector<std::wstring>>(BuiltinTableId::ShapeKeyList, [](auto& table) {
          // Asking for the sizes builds the three getter tables first if they do not exist yet.
          // They must not call keyList in turn, because re-entering the initialisation of a static
          // is undefined. With 2, 3 and 4 keys, room for 9 is reserved and the appends below do
          // not reallocate.
          table.reserve(bools().size() + floats().size() + strings().size());
          // The order of these three expansions is the group order of the listing.
          VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRD_APPEND, VRD_APPEND_MATERIAL)
          VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRD_APPEND, VRD_APPEND_MATERIAL)
          VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRD_APPEND, VRD_APPEND_MATERIAL)
        });
    return keys;
  }

#undef VRD_APPEND_MATERIAL
#undef VRD_APPEND
#undef VRD_INSERT_MATERIAL
#undef VRD_INSERT
};

BuiltinShapeAttributes::~BuiltinShapeAttributes() = default;

void BuiltinShapeAttributes::fillBuiltinKeys(std::vector<std::wstring>& keys) const {
  builtin_dispatch::appendKeys(Tables::keyList(), keys);
}

// Needs all three tables, because the key alone does not tell which type it belongs to.
vrd::Attributable::PrimitiveType BuiltinShapeAttributes::getBuiltinType(const std::wstring& key) const {
  return builtin_dispatch::typeOfKey(Tables::bools(), Tables::floats(), Tables::strings(), key);
}

// A bool result alone cannot tell a value of false from a key that is not there, hence the
// separate found flag.
bool BuiltinShapeAttributes::getBuiltinBool(const std::wstring& key, bool& found) const {
  return builtin_dispatch::callGetter(Tables::bools(), *this, key, found, false);
}

double BuiltinShapeAttributes::getBuiltinFloat(const std::wstring& key, bool& found) const {
  return builtin_dispatch::callGetter(Tables::floats(), *this, key, found, 0.0);
}

// The result is a reference, so the fallback has to be an object that outlives the call; a
// temporary string here would dangle.
const std::wstring& BuiltinShapeAttributes::getBuiltinString(const std::wstring& key, bool& found) const {
  return builtin_dispatch::callGetter(Tables::strings(), *this, key, found, builtin_dispatch::emptyString());
}

} // namespace vrdx
