//===- core/vrdx/Extension.cpp - vrdx::Extension --------------------------===//
#include "vrdx/Extension.h"

#include <array>
#include <stdexcept>

namespace vrdx {

namespace {

// Function-local statics: the tables exist before any caller can ask.
const std::array<std::wstring, Extension::ET_COUNT>& extensionTypeNames() {
  // The position of a name is its enumerator's value, used in both directions, so the order must
  // follow the enum. A forgotten name would compile and leave an empty string at the end.
  static const std::array<std::wstring, Extension::ET_COUNT> names = {L"undefined", L"streamadaptor",
                                                                      L"resolvemapprovider", L"encoder", L"decoder"};
  return names;
}

const std::array<std::wstring, vrd::CT_COUNT>& contentTypeNames() {
  // Bound to the order of vrd::ContentType in the same way.
  static const std::array<std::wstring, vrd::CT_COUNT> names = {
      L"undefined", L"geometry", L"material",  L"texture",   L"shader",    L"srb",    L"initialshape",
      L"srlerror",  L"srlprint", L"srlreport", L"attribute", L"shapetree", L"string", L"table"};
  return names;
}

// Compares exactly, including case. An unknown name yields the table size, one past the last
// entry.
template <typename Table> size_t indexOfName(const Table& table, const std::wstring& name) {
  size_t i = 0;
  while (i < table.size() && table[i] != name)
    ++i;
  return i;
}

} // namespace

// Key function: the one vtable and type_info live in the core.
Extension::~Extension() = default;

// An unknown name therefore gives ET_COUNT, not ET_UNDEFINED, and toString() throws when handed
// that value.
Extension::ExtensionType Extension::toExtensionType(const std::wstring& name) {
  return static_cast<ExtensionType>(indexOfName(extensionTypeNames(), name));
}

// Here the answer for an unknown name is CT_COUNT.
vrd::ContentType Extension::toContentType(const std::wstring& name) {
  return static_cast<vrd::ContentType>(indexOfName(contentTypeNames(), name));
}

const std::wstring& Extension::toString(const ExtensionType& type) {
  // The lower bound matters as well: a negative value would turn into a huge index in the cast
  // below.
  if (type < ET_UNDEFINED || type >= ET_COUNT)
    throw std::invalid_argument("extension type is out of range");
  return extensionTypeNames()[static_cast<size_t>(type)];
}

const std::wstring& Extension::toString(const vrd::ContentType& type) {
  if (type < vrd::CT_UNDEFINED || type >= vrd::CT_COUNT)
    throw std::invalid_argument("content type is out of range");
  return contentTypeNames()[static_cast<size_t>(type)];
}

} // namespace vrdx
