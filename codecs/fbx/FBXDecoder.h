//===- codecs/fbx/FBXDecoder.h - Geometry and materials of FBX assets -----===//
#ifndef VRD_CODECS_FBX_FBXDECODER_H
#define VRD_CODECS_FBX_FBXDECODER_H

#include "vrdx/GeometryDecoder.h"

namespace fbx {

/// Decodes an FBX file (binary or ASCII) into one geometry in metres and Y
/// up. Data that is not FBX, or a file the parse cannot read, throws
/// std::runtime_error; non-fatal problems come back as warnings, each
/// followed by a line feed.
class FBXDecoder : public vrdx::GeometryDecoder {
public:
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXDECODER_H
