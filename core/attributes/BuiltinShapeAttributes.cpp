//===- core/attributes/BuiltinShapeAttributes.cpp - Shape getters ---------===//
#include "vrdx/BuiltinShapeAttributes.h"

#include "core/attributes/BuiltinDispatch.h"
#include "core/attributes/BuiltinKeyTables.h"

namespace vrdx {

using builtin_dispatch::BuiltinTableId;
using builtin_dispatch::GetterTable;

// Nested in the interface, so that it may name the protected getters.
struct BuiltinShapeAttributes::Tables {
  using Self = BuiltinShapeAttributes;

#define VRD_INSERT(id) t.emplace(VRD_BUILTIN_KEY(id), &Self::id);
#define VRD_INSERT_MATERIAL(id) VRD_INSERT(material_##id)

  static const GetterTable<bool, Self>& bools() {
    static const GetterTable<bool, Self> table = [] {
      builtin_dispatch::countTableBuild(BuiltinTableId::ShapeBool);
      GetterTable<bool, Self> t;
      VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRD_INSERT, VRD_INSERT_MATERIAL)
      return t;
    }();
    return table;
  }

  static const GetterTable<double, Self>& floats() {
    static const GetterTable<double, Self> table = [] {
      builtin_dispatch::countTableBuild(BuiltinTableId::ShapeFloat);
      GetterTable<double, Self> t;
      VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRD_INSERT, VRD_INSERT_MATERIAL)
      return t;
    }();
    return table;
  }

  static const GetterTable<const std::wstring&, Self>& strings() {
    static const GetterTable<const std::wstring&, Self> table = [] {
      builtin_dispatch::countTableBuild(BuiltinTableId::ShapeString);
      GetterTable<const std::wstring&, Self> t;
      VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRD_INSERT, VRD_INSERT_MATERIAL)
      return t;
    }();
    return table;
  }

#undef VRD_INSERT_MATERIAL
#undef VRD_INSERT

  // Bool keys, then float keys, then string keys; within a group in getter
  // order, so that listings are the same in every run.
  static const std::vector<std::wstring>& keyList() {
    static const std::vector<std::wstring> keys = [] {
      builtin_dispatch::countTableBuild(BuiltinTableId::ShapeKeyList);
      std::vector<std::wstring> k;
      k.reserve(bools().size() + floats().size() + strings().size());
#define VRD_APPEND(id) k.emplace_back(VRD_BUILTIN_KEY(id));
#define VRD_APPEND_MATERIAL(id) VRD_APPEND(material_##id)
      VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRD_APPEND, VRD_APPEND_MATERIAL)
      VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRD_APPEND, VRD_APPEND_MATERIAL)
      VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRD_APPEND, VRD_APPEND_MATERIAL)
#undef VRD_APPEND_MATERIAL
#undef VRD_APPEND
      return k;
    }();
    return keys;
  }
};

BuiltinShapeAttributes::~BuiltinShapeAttributes() = default;

void BuiltinShapeAttributes::fillBuiltinKeys(std::vector<std::wstring>& keys) const {
  builtin_dispatch::appendKeys(Tables::keyList(), keys);
}

vrd::Attributable::PrimitiveType BuiltinShapeAttributes::getBuiltinType(const std::wstring& key) const {
  return builtin_dispatch::typeOfKey(Tables::bools(), Tables::floats(), Tables::strings(), key);
}

bool BuiltinShapeAttributes::getBuiltinBool(const std::wstring& key, bool& found) const {
  return builtin_dispatch::callGetter(Tables::bools(), *this, key, found, false);
}

double BuiltinShapeAttributes::getBuiltinFloat(const std::wstring& key, bool& found) const {
  return builtin_dispatch::callGetter(Tables::floats(), *this, key, found, 0.0);
}

const std::wstring& BuiltinShapeAttributes::getBuiltinString(const std::wstring& key, bool& found) const {
  return builtin_dispatch::callGetter(Tables::strings(), *this, key, found, builtin_dispatch::emptyString());
}

} // namespace vrdx
