//===- codecs/fbx/FBXResolveMapProvider.h - Resolve maps of files embedded in FBX files ===//
#ifndef VRD_CODECS_FBX_FBXRESOLVEMAPPROVIDER_H
#define VRD_CODECS_FBX_FBXRESOLVEMAPPROVIDER_H

#include "vrdx/ResolveMapProvider.h"

namespace fbx {

/// The resolve map of the files embedded in an FBX file. Not implemented
/// yet: createResolveMap throws.
class FBXResolveMapProvider : public vrdx::ResolveMapProvider {
public:
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const override;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXRESOLVEMAPPROVIDER_H
