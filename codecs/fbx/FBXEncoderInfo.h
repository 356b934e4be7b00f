//===- codecs/fbx/FBXEncoderInfo.h - The FBX encoder's description --------===//
#ifndef VRD_CODECS_FBX_FBXENCODERINFO_H
#define VRD_CODECS_FBX_FBXENCODERINFO_H

namespace vrd {
class AttributeMapBuilder;
class EncoderInfo;
} // namespace vrd
namespace vrdx {
class EncodeOptionsAnnotator;
}

namespace fbx {

/// The FBX encoder's description: id, name, description text, ".fbx", the
/// icon, the defaults of its 36 options, the options validator and the
/// options' annotations. Owned by the caller. Throws what the builders and
/// annotators throw.
const vrd::EncoderInfo* buildFBXEncoderInfo();

/// The encoder's defaults, in catalogue order.
void writeFBXEncoderDefaults(vrd::AttributeMapBuilder& options);

/// The annotators of the encoder's options, in catalogue order.
void annotateFBXEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);

/// Called at the start of every buildFBXEncoderInfo when set: lets tests
/// count the builds and make one fail. Null by default.
using EncoderInfoBuildHook = void (*)();
void setEncoderInfoBuildHook(EncoderInfoBuildHook hook);

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXENCODERINFO_H
