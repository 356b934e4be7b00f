//===- core/extensions/ContentTypeNames.cpp - Name texts of content types ===//
#include "core/extensions/ContentTypeNames.h"

#include <array>
#include <stdexcept>

namespace vrd {

const std::wstring& contentTypeName(ContentType type) {
  // Built before anything else of the library runs; read-only afterwards.
  static const std::array<std::wstring, CT_COUNT> names = {
      L"undefined", L"geometry", L"material",  L"texture",   L"shader",    L"srb",    L"initialshape",
      L"srlerror",  L"srlprint", L"srlreport", L"attribute", L"shapetree", L"string", L"table"};
  if (type < 0 || type >= CT_COUNT)
    throw std::invalid_argument("content type is out of range");
  return names[static_cast<size_t>(type)];
}

} // namespace vrd
