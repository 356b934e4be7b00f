//===- core/textures/UnknownKeyMessage.cpp - Text of unserved getter keys -===//
#include "core/textures/UnknownKeyMessage.h"

#include "util/StringConversion.h"

namespace vrdx {

std::string formatUnknownKeyMessage(const std::string& typeName, const std::wstring& key) {
  return "unknown " + typeName + " key '" + util::toNarrowByTruncation(key) + "'";
}

} // namespace vrdx
