//===- codecs/common/OptionHelpers.h - Small helpers for reading options --===//
#ifndef VRD_CODECS_COMMON_OPTIONHELPERS_H
#define VRD_CODECS_COMMON_OPTIONHELPERS_H

#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
}
namespace vrdx {
class NamePreparator;
}

namespace common {

/// The string value of \p key as UTF-8 (invalid code points dropped). False,
/// with \p out untouched, when the map has no string under the key.
bool getStringOptionUtf8(const vrd::AttributeMap& options, const std::wstring& key, std::string& out);

/// Replaces \p out by the boolean array of \p key. False, with \p out
/// untouched, when the map has no boolean array under the key.
bool getBoolArrayOption(const vrd::AttributeMap& options, const std::wstring& key, std::vector<bool>& out);

/// Makes \p baseName legal as a file name (entity kind 5) together with
/// \p extension. False, with \p baseName unchanged, when legalizing would
/// alter the extension.
bool legalizeBaseName(std::wstring& baseName, const std::wstring& extension, const vrdx::NamePreparator& preparator);

/// "uvSet" and the index taken as unsigned: 0 gives "uvSet0", -1
/// "uvSet4294967295".
std::wstring uvSetName(int index);

} // namespace common

#endif // VRD_CODECS_COMMON_OPTIONHELPERS_H
