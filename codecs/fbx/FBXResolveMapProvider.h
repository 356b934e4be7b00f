//===- codecs/fbx/FBXResolveMapProvider.h - Resolve maps of files embedded in FBX files ===//
#ifndef VRD_CODECS_FBX_FBXRESOLVEMAPPROVIDER_H
#define VRD_CODECS_FBX_FBXRESOLVEMAPPROVIDER_H

#include "vrdx/ResolveMapProvider.h"

namespace fbx {

/// The resolve map of the files embedded in an FBX file: one key per
/// embedded file ("\" read as "/"), mapped to its "fbx:" composite URI.
class FBXResolveMapProvider : public vrdx::ResolveMapProvider {
public:
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const override;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXRESOLVEMAPPROVIDER_H
