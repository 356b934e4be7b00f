//===- codecs/encoder_support/CatalogueOptions.h - Options only this layer has ===//
//
// The keys and enumerations of the catalogue options that codecs/common does
// not define; every other key of the catalogue is codecs/common's, in the
// same namespace, so one name has one definition in a plug-in that links
// both libraries.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ENCODER_SUPPORT_CATALOGUEOPTIONS_H
#define VRD_CODECS_ENCODER_SUPPORT_CATALOGUEOPTIONS_H

#include "codecs/common/Options.h"

#include "vrdx/StringEnum.h"

#include <string>

namespace common {
namespace options {

namespace tempPath {
const std::wstring& key();
const std::wstring& defaultValue(); ///< empty
} // namespace tempPath

namespace normalsIndexing {
const std::wstring& key();
/// 0 INDEXED, 1 SEPARATED.
const vrdx::StringEnum& enumerants();
} // namespace normalsIndexing

namespace fileType {
const std::wstring& key();
/// 0 TEXT, 1 BINARY.
const vrdx::StringEnum& enumerants();
} // namespace fileType

namespace embedTextures {
const std::wstring& key();
} // namespace embedTextures

} // namespace options
} // namespace common

#endif // VRD_CODECS_ENCODER_SUPPORT_CATALOGUEOPTIONS_H
