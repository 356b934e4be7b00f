//===- codecs/vob/VOBEncoderInfo.h - The VOB encoder's description --------===//
#ifndef VRD_CODECS_VOB_VOBENCODERINFO_H
#define VRD_CODECS_VOB_VOBENCODERINFO_H

#include <string>

namespace vrd {
class AttributeMapBuilder;
class EncoderInfo;
} // namespace vrd
namespace vrdx {
class EncodeOptionsAnnotator;
}

namespace vob {

const std::wstring& fileExtension(); ///< ".vob"
const std::wstring& encoderId();     ///< "com.ostrell.vrd.codecs.VOBEncoder"

/// The 29 default options, in the order hosts see them in the map.
void writeVOBEncoderDefaults(vrd::AttributeMapBuilder& builder);
/// Labels, descriptions, orders, groups, ranges, enumerants and flags of the
/// 29 options, in the order of their order values.
void annotateVOBEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);
/// A new description, owned by the caller (the factory).
const vrd::EncoderInfo* buildVOBEncoderInfo();

} // namespace vob

#endif // VRD_CODECS_VOB_VOBENCODERINFO_H
