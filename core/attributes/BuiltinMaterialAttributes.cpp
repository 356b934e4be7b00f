//===- core/attributes/BuiltinMaterialAttributes.cpp - Material getters ---===//
#include "vrdx/BuiltinMaterialAttributes.h"

#include "core/attributes/BuiltinDispatch.h"
#include "core/attributes/BuiltinKeyTables.h"

namespace vrdx {

using builtin_dispatch::BuiltinTableId;
using builtin_dispatch::GetterTable;

// Nested in the interface, so that it may name the protected getters; hidden,
// as nothing outside the core uses it.
struct __attribute__((visibility("hidden"))) BuiltinMaterialAttributes::Tables {
  using Self = BuiltinMaterialAttributes;

// For bumpmap_rw this adds the key L"bumpmap.rw" with the pointer &Self::bumpmap_rw. The word
// table is the parameter of the lambda that expands the macro, so the two names must agree.
#define VRD_INSERT(id) table.emplace(VRD_BUILTIN_MATERIAL_KEY(id), &Self::id);
#define VRD_APPEND(id) table.emplace_back(VRD_BUILTIN_MATERIAL_KEY(id));
// Expands to nothing, which drops the third group of string keys from look-ups and listings alike,
// though materialKeys still contains it.
#define VRD_SKIP(id)

  static const GetterTable<bool, Self>& bools() {
    // The first caller builds the table while others wait for the static to be initialised;
    // afterwards it is const and read without a lock.
    static const auto table = builtin_dispatch::buildTable<GetterTable<bool, Self>>(
        BuiltinTableId::MaterialBool, [](auto& table) { VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_INSERT) });
    return table;
  }

  static const GetterTable<double, Self>& floats() {
    static const auto table = builtin_dispatch::buildTable<GetterTable<double, Self>>(
        BuiltinTableId::MaterialFloat, [](auto& table) { VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_INSERT) });
    return table;
  }

  static const GetterTable<const std::wstring&, Self>& strings() {
    static const auto table = builtin_dispatch::buildTable<GetterTable<const std::wstring&, Self>>(
        BuiltinTableId::MaterialString,
        [](auto& table) { VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_INSERT, VRD_INSERT, VRD_SKIP) });
    return table;
  }

  // Bool keys, then float keys, then string keys; within a group in getter
  // order, so that listings are the same in every run.
  static const std::vector<std::wstring>& keyList() {
    static const auto keys =
        builtin_dispatch::buildTable<std::vector<std::wstring>>(BuiltinTableId::MaterialKeyList, [](auto& table) {
          // Asking for the sizes also builds the three getter tables if they do not exist yet.
          table.reserve(bools().size() + floats().size() + strings().size());
          // Uses the same lists and skips the same group as the getter tables, so that each listed
          // key can also be found there.
          VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_APPEND)
          VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_APPEND)
          VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_APPEND, VRD_APPEND, VRD_SKIP)
        });
    return keys;
  }

#undef VRD_SKIP
#undef VRD_APPEND
#undef VRD_INSERT
};

BuiltinMaterialAttributes::~BuiltinMaterialAttributes() = default;

void BuiltinMaterialAttributes::fillBuiltinKeys(std::vector<std::wstring>& keys) const {
  // Keys go after those already in the vector with no check for duplicates, so a second call lists
  // them twice.
  builtin_dispatch::appendKeys(Tables::keyList(), keys);
}

vrd::Attributable::PrimitiveType BuiltinMaterialAttributes::getBuiltinType(const std::wstring& key) const {
  return builtin_dispatch::typeOfKey(Tables::bools(), Tables::floats(), Tables::strings(), key);
}

bool BuiltinMaterialAttributes::getBuiltinBool(const std::wstring& key, bool& found) const {
  // An unknown key and a getter that returns false both give false; found tells them apart.
  return builtin_dispatch::callGetter(Tables::bools(), *this, key, found, false);
}

double BuiltinMaterialAttributes::getBuiltinFloat(const std::wstring& key, bool& found) const {
  return builtin_dispatch::callGetter(Tables::floats(), *this, key, found, 0.0);
}

const std::wstring& BuiltinMaterialAttributes::getBuiltinString(const std::wstring& key, bool& found) const {
  // The result is a reference, so the neutral value has to be an object that outlives the call,
  // not a temporary.
  return builtin_dispatch::callGetter(Tables::strings(), *this, key, found, builtin_dispatch::emptyString());
}

} // namespace vrdx
