//===- codecs/materialfile/MaterialFileOptions.h - The material-file encoder's options ===//
#ifndef VRD_CODECS_MATERIALFILE_MATERIALFILEOPTIONS_H
#define VRD_CODECS_MATERIALFILE_MATERIALFILEOPTIONS_H

#include <string>

namespace vrd {
class AttributeMap;
class AttributeMapBuilder;
} // namespace vrd

namespace vrdx {
class EncodeOptionsAnnotator;
}

namespace materialfile {

/// "srlmat_default_name", the default of "baseName".
const std::wstring& defaultBaseName();

/// The encoder's whole default map: "baseName" "srlmat_default_name" and
/// "errorFallback" true (kept for hosts that set it on every encoder; this
/// encoder does not read it).
void setMaterialFileEncoderDefaultOptions(vrd::AttributeMapBuilder& options);

/// "baseName" with its label, description, order and group; "errorFallback"
/// hidden.
void annotateMaterialFileEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);

/// The option "baseName" of \p options, or the default when it is absent.
std::wstring readBaseName(const vrd::AttributeMap* options);

} // namespace materialfile

#endif // VRD_CODECS_MATERIALFILE_MATERIALFILEOPTIONS_H
