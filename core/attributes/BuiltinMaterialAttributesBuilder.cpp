//===- core/attributes/BuiltinMaterialAttributesBuilder.cpp - Setters -----===//
#include "vrdx/BuiltinMaterialAttributesBuilder.h"

#include "core/attributes/BuiltinDispatch.h"
#include "core/attributes/BuiltinKeyTables.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace vrdx {

using builtin_dispatch::BuiltinTableId;

// Nested in the interface, so that it may name the protected setters; hidden,
// as nothing outside the core uses it.
struct __attribute__((visibility("hidden"))) BuiltinMaterialAttributesBuilder::Tables {
  using Self = BuiltinMaterialAttributesBuilder;
  using FloatSetter = void (Self::*)(double);
  using StringSetter = void (Self::*)(const std::wstring&);

// The builtin key list passed to a table expands this once per key, so a key's text and its setter
// both come from the same identifier. emplace keeps an existing entry, so if a key were listed
// twice the first would stand.
#define VRD_INSERT(id) table.emplace(VRD_BUILTIN_MATERIAL_KEY(id), &Self::id);
#define VRD_RESERVE(id) table.emplace(VRD_BUILTIN_MATERIAL_KEY(id), nullptr);
// Expands to nothing: keys in this group of the string list get no entry, and setBuiltinString
// answers false for them.
#define VRD_SKIP(id)

  static const std::unordered_map<std::wstring, FloatSetter>& floats() {
    // A function-local static is initialised on the first call, once even when threads race, and
    // then only read.
    static const auto table = builtin_dispatch::buildTable<std::unordered_map<std::wstring, FloatSetter>>(
        BuiltinTableId::MaterialFloatSetters, [](auto& table) { VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_INSERT) });
    return table;
  }

  // A null setter marks a texture key: its text is set only with its texture.
  static const std::unordered_map<std::wstring, StringSetter>& strings() {
    // The argument order matters: the first macro handles the reserved keys, the second the
    // settable ones, the third the omitted ones. Swapping the first two would make texture keys
    // settable on their own.
    static const auto table = builtin_dispatch::buildTable<std::unordered_map<std::wstring, StringSetter>>(
        BuiltinTableId::MaterialStringSetters,
        [](auto& table) { VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_RESERVE, VRD_INSERT, VRD_SKIP) });
    return table;
  }

#undef VRD_SKIP
#undef VRD_RESERVE
#undef VRD_INSERT
};

BuiltinMaterialAttributesBuilder::~BuiltinMaterialAttributesBuilder() = default;

// Bool keys use no table: the list unrolls into one comparison per key, and the first match calls
// the setter of that name and returns.
bool BuiltinMaterialAttributesBuilder::setBuiltinBool(const std::wstring& key, bool value) {
#define VRD_SET_IF_KEY(id)                                                                                             \
  if (key == VRD_BUILTIN_MATERIAL_KEY(id)) {                                                                           \
    id(value);                                                                                                         \
    return true;                                                                                                       \
  }
  VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_SET_IF_KEY)
#undef VRD_SET_IF_KEY
  return false;
}

bool BuiltinMaterialAttributesBuilder::setBuiltinFloat(const std::wstring& key, double value) {
  const auto& table = Tables::floats();
  const auto it = table.find(key);
  // False means that the key is no float key and that no setter ran.
  if (it == table.end())
    return false;
  (this->*(it->second))(value);
  return true;
}

// Exception texts carry the low 8 bits of each character of the key.
static std::string reservedKeyMessage(const std::wstring& key) {
  std::string message = "Key ";
  // For example, U+20AC is added as the single byte 0xAC, while ASCII characters stay as they are.
  for (const wchar_t c : key)
    message += static_cast<char>(static_cast<unsigned char>(c & 0xFF));
  message += " reserved.";
  return message;
}

bool BuiltinMaterialAttributesBuilder::setBuiltinString(const std::wstring& key, const std::wstring& value) {
  const auto& table = Tables::strings();
  const auto it = table.find(key);
  if (it == table.end())
    return false;
  // This test must come before the call, since calling through a null member pointer is undefined.
  // Throwing keeps a reserved key apart from an unknown one, which answers false.
  if (it->second == nullptr)
    throw std::domain_error(reservedKeyMessage(key));
  (this->*(it->second))(value);
  return true;
}

} // namespace vrdx
