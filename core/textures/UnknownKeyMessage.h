//===- core/textures/UnknownKeyMessage.h - Text of unserved getter keys ---===//
#ifndef VRD_CORE_TEXTURES_UNKNOWNKEYMESSAGE_H
#define VRD_CORE_TEXTURES_UNKNOWNKEYMESSAGE_H

#include <string>

namespace vrdx {

/// "unknown <typeName> key '<key>'", the key narrowed to the low 8 bits of
/// each character.
std::string formatUnknownKeyMessage(const std::string& typeName, const std::wstring& key);

} // namespace vrdx

#endif // VRD_CORE_TEXTURES_UNKNOWNKEYMESSAGE_H
