//===- codecs/common/OptionReaders.h - Shared options read with fallbacks -===//
//
// Every reader treats a missing key, a value of another type and any failing
// read alike: the option is unset and the reader answers its fallback. An
// enumerated option is a string holding an enumerant's value text; a text that
// is no enumerant falls back as well.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COMMON_OPTIONREADERS_H
#define VRD_CODECS_COMMON_OPTIONREADERS_H

#include <cstdint>
#include <string>

namespace vrd {
class AttributeMap;
class Callbacks;
class SimpleOutputCallbacks;
} // namespace vrd
namespace vrdx {
class StringEnum;
}

namespace common {

/// The value of \p key when the map holds it with that type, else
/// \p fallback.
bool readBoolOption(const vrd::AttributeMap& options, const std::wstring& key, bool fallback);
int32_t readIntOption(const vrd::AttributeMap& options, const std::wstring& key, int32_t fallback);
double readFloatOption(const vrd::AttributeMap& options, const std::wstring& key, double fallback);
std::wstring readStringOption(const vrd::AttributeMap& options, const std::wstring& key, const std::wstring& fallback);

/// "baseName" into \p baseName; "base_name" when unset.
void getBaseNameOption(const vrd::AttributeMap& options, std::wstring& baseName);

/// The id of the enumerant that the string option \p key holds, else
/// \p fallback.
int readEnumOption(const vrd::AttributeMap& options, const std::wstring& key, const vrdx::StringEnum& enumerants,
                   int fallback);

int readFileGranularity(const vrd::AttributeMap& options);         ///< fallback 0 (MEMORY_BUDGET)
int getMeshGranularityOption(const vrd::AttributeMap& options);    ///< fallback 2 (INSTANCED)
int getVertexIndexingOption(const vrd::AttributeMap& options);     ///< fallback 0 (INDEXED)
int getTextureCoordinatesOption(const vrd::AttributeMap& options); ///< fallback 2 (ALL)
int readLocalOffset(const vrd::AttributeMap& options);             ///< fallback 0 (NONE)
int readFacesWithHoles(const vrd::AttributeMap& options);          ///< fallback 0 (PASS)
int readVertexNormals(const vrd::AttributeMap& options);           ///< fallback 0 (PASS)
int readExistingFiles(const vrd::AttributeMap& options);           ///< fallback 0 (OVERWRITE)

/// The callbacks as the simple output callbacks that file-writing encoders
/// need. Throws vrdx::StatusException 27 for any other kind, null included.
vrd::SimpleOutputCallbacks& toSimpleOutputCallbacks(vrd::Callbacks* callbacks);

} // namespace common

#endif // VRD_CODECS_COMMON_OPTIONREADERS_H
