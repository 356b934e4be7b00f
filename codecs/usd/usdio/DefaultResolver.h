//===- codecs/usd/usdio/DefaultResolver.h - Assets on the file system -----===//
//
// Identifiers are normalised file paths: "./" and "../" paths and other
// relative ones are anchored at the folder of the anchor, except that a
// bare relative path ("tex/a.png") whose anchored file does not exist stays
// as it is and resolves against the working folder. Package-relative
// paths resolve their outer file and open from its bytes.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_DEFAULTRESOLVER_H
#define VRD_CODECS_USD_USDIO_DEFAULTRESOLVER_H

#include "codecs/usd/usdio/Resolver.h"

namespace usdio {

class DefaultResolver : public Resolver {
public:
  std::string createIdentifier(const std::string& assetPath, const std::string& anchor) const override;
  std::string createIdentifierForNewAsset(const std::string& assetPath, const std::string& anchor) const override;
  std::string resolve(const std::string& assetPath) const override;
  std::string resolveForNewAsset(const std::string& assetPath) const override;
  std::shared_ptr<Asset> openAsset(const std::string& resolvedPath) const override;
  bool canWriteAssetToPath(const std::string& resolvedPath, std::string* whyNot) const override;
  std::shared_ptr<WritableAsset> openAssetForWrite(const std::string& resolvedPath, WriteMode mode) const override;
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_DEFAULTRESOLVER_H
