//===- core/extensions/EmbeddedExtensions.h - Decoders embedding files ----===//
#ifndef VRD_CORE_EXTENSIONS_EMBEDDEDEXTENSIONS_H
#define VRD_CORE_EXTENSIONS_EMBEDDEDEXTENSIONS_H

#include <set>
#include <string>

namespace vrd {
class DecoderInfo;
}

namespace vrdx {

/// \p text with the ASCII letters A to Z lower-cased; other characters kept.
std::wstring toLowerASCII(std::wstring text);

/// When \p info says its files embed resources, adds each of its extensions,
/// lower-cased, to \p extensions.
void addEmbeddedResourceExtensions(const vrd::DecoderInfo& info, std::set<std::wstring>& extensions);

} // namespace vrdx

#endif // VRD_CORE_EXTENSIONS_EMBEDDEDEXTENSIONS_H
