//===- core/attributes/BuiltinMaterialAttributes.cpp - Material getters ---===//
#include "vrdx/BuiltinMaterialAttributes.h"

#include "core/attributes/BuiltinDispatch.h"
#include "core/attributes/BuiltinKeyTables.h"

namespace vrdx {

using builtin_dispatch::BuiltinTableId;
using builtin_dispatch::GetterTable;

// A material's key: the material table's key without "material.".
#define VRD_MATERIAL_KEY(id) (VRD_BUILTIN_KEY(material_##id) + builtin_keys_detail::materialPrefixLength)

// Nested in the interface, so that it may name the protected getters.
struct BuiltinMaterialAttributes::Tables {
  using Self = BuiltinMaterialAttributes;

  static const GetterTable<bool, Self>& bools() {
    static const GetterTable<bool, Self> table = [] {
      builtin_dispatch::countTableBuild(BuiltinTableId::MaterialBool);
      GetterTable<bool, Self> t;
#define VRD_INSERT(id) t.emplace(VRD_MATERIAL_KEY(id), &Self::id);
      VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_INSERT)
#undef VRD_INSERT
      return t;
    }();
    return table;
  }

  static const GetterTable<double, Self>& floats() {
    static const GetterTable<double, Self> table = [] {
      builtin_dispatch::countTableBuild(BuiltinTableId::MaterialFloat);
      GetterTable<double, Self> t;
#define VRD_INSERT(id) t.emplace(VRD_MATERIAL_KEY(id), &Self::id);
      VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_INSERT)
#undef VRD_INSERT
      return t;
    }();
    return table;
  }

  static const GetterTable<const std::wstring&, Self>& strings() {
    static const GetterTable<const std::wstring&, Self> table = [] {
      builtin_dispatch::countTableBuild(BuiltinTableId::MaterialString);
      GetterTable<const std::wstring&, Self> t;
#define VRD_INSERT(id) t.emplace(VRD_MATERIAL_KEY(id), &Self::id);
#define VRD_SKIP(id)
      VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_INSERT, VRD_INSERT, VRD_SKIP)
#undef VRD_SKIP
#undef VRD_INSERT
      return t;
    }();
    return table;
  }

  // Bool keys, then float keys, then string keys; within a group in getter
  // order, so that listings are the same in every run.
  static const std::vector<std::wstring>& keyList() {
    static const std::vector<std::wstring> keys = [] {
      builtin_dispatch::countTableBuild(BuiltinTableId::MaterialKeyList);
      std::vector<std::wstring> k;
      k.reserve(bools().size() + floats().size() + strings().size());
#define VRD_APPEND(id) k.emplace_back(VRD_MATERIAL_KEY(id));
#define VRD_SKIP(id)
      VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_APPEND)
      VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_APPEND)
      VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_APPEND, VRD_APPEND, VRD_SKIP)
#undef VRD_SKIP
#undef VRD_APPEND
      return k;
    }();
    return keys;
  }
};

#undef VRD_MATERIAL_KEY

BuiltinMaterialAttributes::~BuiltinMaterialAttributes() = default;

void BuiltinMaterialAttributes::fillBuiltinKeys(std::vector<std::wstring>& keys) const {
  builtin_dispatch::appendKeys(Tables::keyList(), keys);
}

vrd::Attributable::PrimitiveType BuiltinMaterialAttributes::getBuiltinType(const std::wstring& key) const {
  return builtin_dispatch::typeOfKey(Tables::bools(), Tables::floats(), Tables::strings(), key);
}

bool BuiltinMaterialAttributes::getBuiltinBool(const std::wstring& key, bool& found) const {
  return builtin_dispatch::callGetter(Tables::bools(), *this, key, found, false);
}

double BuiltinMaterialAttributes::getBuiltinFloat(const std::wstring& key, bool& found) const {
  return builtin_dispatch::callGetter(Tables::floats(), *this, key, found, 0.0);
}

const std::wstring& BuiltinMaterialAttributes::getBuiltinString(const std::wstring& key, bool& found) const {
  return builtin_dispatch::callGetter(Tables::strings(), *this, key, found, builtin_dispatch::emptyString());
}

} // namespace vrdx
