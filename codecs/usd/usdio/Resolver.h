//===- codecs/usd/usdio/Resolver.h - Finding and opening assets -----------===//
//
// Every layer and asset a stage names goes through one resolver: asset
// paths become identifiers (anchored at the layer naming them), identifiers
// become resolved paths, and resolved paths are opened. A resolver reads
// the context bound on the calling thread (getCurrentResolverContext) to
// decide how; the stage binds its own context around every resolution.
//
// One primary resolver serves the plug-in; it is set at most once, before
// the first stage is opened. Until then the file-system one serves.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_RESOLVER_H
#define VRD_CODECS_USD_USDIO_RESOLVER_H

#include "codecs/usd/usdio/Asset.h"

#include <memory>
#include <string>

namespace usdio {

class Resolver {
public:
  enum class WriteMode { Update, Replace };

  virtual ~Resolver() = default;
  /// \p assetPath anchored at the resolved path \p anchor (may be empty).
  virtual std::string createIdentifier(const std::string& assetPath, const std::string& anchor) const = 0;
  virtual std::string createIdentifierForNewAsset(const std::string& assetPath, const std::string& anchor) const = 0;
  /// Empty when \p assetPath names nothing.
  virtual std::string resolve(const std::string& assetPath) const = 0;
  virtual std::string resolveForNewAsset(const std::string& assetPath) const = 0;
  /// The extension without its dot, of the innermost packaged path.
  virtual std::string getExtension(const std::string& assetPath) const;
  /// Null when the asset cannot be opened.
  virtual std::shared_ptr<Asset> openAsset(const std::string& resolvedPath) const = 0;
  virtual bool canWriteAssetToPath(const std::string& resolvedPath, std::string* whyNot) const = 0;
  /// Null when the asset cannot be written.
  virtual std::shared_ptr<WritableAsset> openAssetForWrite(const std::string& resolvedPath, WriteMode mode) const = 0;
};

/// The primary resolver, or the file-system one while none is set.
const Resolver& getResolver();
/// Makes \p resolver primary; false (and nothing changed) when one is set.
bool setPrimaryResolver(std::shared_ptr<const Resolver> resolver);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_RESOLVER_H
