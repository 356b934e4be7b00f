//===- codecs/registration/ExtensionProbe.h - canHandleURI by extension ---===//
#ifndef VRD_CODECS_REGISTRATION_EXTENSIONPROBE_H
#define VRD_CODECS_REGISTRATION_EXTENSIONPROBE_H

#include <initializer_list>
#include <memory>

namespace vrdx {
class URI;
}

namespace codecs {

/// Whether \p uri's extension, lower-cased code unit by code unit (ASCII
/// letters only), is one of \p extensions (lower case, with the dot). False
/// for a null URI; never logs or throws.
bool hasLowerCasedExtension(const std::shared_ptr<vrdx::URI>& uri, std::initializer_list<const wchar_t*> extensions);

} // namespace codecs

#endif // VRD_CODECS_REGISTRATION_EXTENSIONPROBE_H
