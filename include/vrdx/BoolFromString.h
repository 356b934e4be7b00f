//===- vrdx/BoolFromString.h - Option texts to bool -----------------------===//
#ifndef VRDX_BOOLFROMSTRING_H
#define VRDX_BOOLFROMSTRING_H

#include "vrd/Export.h"

#include <string>

namespace vrdx {

/// True when \p text, with A-Z lower-cased (whatever the process locale), is
/// exactly "1", "yes" or "true"; every other text, the empty one too, is
/// false.
VRD_API bool boolFromString(const std::wstring& text);
VRD_API bool boolFromString(const std::string& text);

} // namespace vrdx

#endif // VRDX_BOOLFROMSTRING_H
