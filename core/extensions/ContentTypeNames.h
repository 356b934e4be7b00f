//===- core/extensions/ContentTypeNames.h - Name texts of content types ---===//
#ifndef VRD_CORE_EXTENSIONS_CONTENTTYPENAMES_H
#define VRD_CORE_EXTENSIONS_CONTENTTYPENAMES_H

#include "vrd/ContentType.h"

#include <string>

namespace vrd {

/// The name text of a content type ("undefined", "geometry", ... "table").
/// Throws std::invalid_argument "content type is out of range" for a value
/// outside 0 to 13.
const std::wstring& contentTypeName(ContentType type);

} // namespace vrd

#endif // VRD_CORE_EXTENSIONS_CONTENTTYPENAMES_H
