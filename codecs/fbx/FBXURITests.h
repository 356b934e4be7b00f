//===- codecs/fbx/FBXURITests.h - Which URIs the FBX factories take -------===//
#ifndef VRD_CODECS_FBX_FBXURITESTS_H
#define VRD_CODECS_FBX_FBXURITESTS_H

#include <memory>

namespace vrdx {
class URI;
}

namespace fbx {

/// A composite URI with the scheme exactly "fbx": a file embedded in an FBX
/// file. False for null.
bool isEmbeddedDataURI(const std::shared_ptr<vrdx::URI>& uri);

/// A URI whose extension, lower-cased, is ".fbx". False for null.
bool isFbxURI(const std::shared_ptr<vrdx::URI>& uri);

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXURITESTS_H
