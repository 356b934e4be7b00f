//===- core/extensions/ContentTypeNames.cpp - Name texts of content types ===//
#include "core/extensions/ContentTypeNames.h"

#include "vrdx/Extension.h"

namespace vrd {

const std::wstring& contentTypeName(ContentType type) {
  // One table for the whole core: the extension API's.
  return vrdx::Extension::toString(type);
}

} // namespace vrd
