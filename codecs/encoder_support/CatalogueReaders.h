//===- codecs/encoder_support/CatalogueReaders.h - Catalogue options read with fallbacks ===//
//
// The readers of the catalogue options under the names the fbx, usd, alembic
// and vob encoders use. A value counts as missing when the map holds no
// value of the option's type under the key; a choice whose text is no
// enumerant counts as missing too. Readers that codecs/common already has
// with the same behaviour are that definition (getBaseNameOption,
// getMeshGranularityOption, getTextureCoordinatesOption); the others either
// map a name onto codecs/common's reader or differ in their fallback.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ENCODER_SUPPORT_CATALOGUEREADERS_H
#define VRD_CODECS_ENCODER_SUPPORT_CATALOGUEREADERS_H

#include "codecs/common/OptionReaders.h"

#include <string>

namespace vrd {
class AttributeMap;
class AttributeMapBuilder;
} // namespace vrd
namespace vrdx {
class NamePreparator;
}

namespace common {

/// The string option \p key as UTF-8 into \p out; false, with \p out
/// untouched, when it is missing. Invalid code points (surrogate values
/// among them) are dropped and the characters after them kept.
bool getStringOptionUTF8(const vrd::AttributeMap& options, const std::wstring& key, std::string& out);

/// The bool option \p key, or \p fallback when it is missing.
bool getBoolOption(const vrd::AttributeMap& options, const std::wstring& key, bool fallback);

int getFileTypeOption(const vrd::AttributeMap& options);        ///< fallback 1 (BINARY)
int getFileGranularityOption(const vrd::AttributeMap& options); ///< fallback 0 (MEMORY_BUDGET)
int getVertexNormalsOption(const vrd::AttributeMap& options);   ///< fallback 2 (SET_MISSING)
int getNormalsIndexingOption(const vrd::AttributeMap& options); ///< fallback 0 (INDEXED)
int getLocalOffsetOption(const vrd::AttributeMap& options);     ///< fallback 0 (NONE)
int getExistingFilesOption(const vrd::AttributeMap& options);   ///< fallback 0 (OVERWRITE)
int getFacesWithHolesOption(const vrd::AttributeMap& options);  ///< fallback 1 (TRIANGULATE_FACES_WITH_HOLES)

/// "facesWithHoles" among the items without PASS (ids 1 to 3), fallback 1:
/// for encoders that cannot write holes. codecs/common's readFacesWithHoles
/// keeps the full list and fallback 0 for the shape-buffer encoder.
int readFacesWithHolesWithoutPass(const vrd::AttributeMap& options);

/// For option validators: legalizes "baseName" (or "base_name" when it is
/// missing) as a file name with \p extension and, only when that succeeds,
/// writes the result into \p builder.
void updateBaseNameOption(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder,
                          const std::wstring& extension, const vrdx::NamePreparator& preparator);

} // namespace common

#endif // VRD_CODECS_ENCODER_SUPPORT_CATALOGUEREADERS_H
