//===- codecs/usd/usdio/UsdzReader.h - Reading inside USDZ packages -------===//
//
// Package-relative paths ("pkg.usdz[tex/a.png]", nested
// "outer.usdz[inner.usdz[a.usda]]") are opened from the bytes of their
// outermost package: the resolver opens only that one, and inner packages
// and entries are views into its bytes. A package's root layer is its
// first entry; a package whose first entry is no layer has none.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_USDZREADER_H
#define VRD_CODECS_USD_USDIO_USDZREADER_H

#include "codecs/usd/usdio/Asset.h"
#include "codecs/usd/usdio/Resolver.h"
#include "codecs/usd/usdio/ZipFile.h"

#include <memory>
#include <string>

namespace usdio {

/// An entry of a package: its bytes shared with the package's.
class PackagedAsset final : public Asset {
public:
  explicit PackagedAsset(ZipFile::Bytes bytes) : mBytes(std::move(bytes)) {}
  size_t getSize() const override { return mBytes.size; }
  std::shared_ptr<const char> getBuffer() const override { return mBytes.data; }
  size_t read(void* buffer, size_t count, size_t offset) const override;

private:
  ZipFile::Bytes mBytes;
};

class UsdzReader {
public:
  /// The asset at the package-relative \p resolvedPath, its outermost
  /// package opened by \p resolver. Null when that package cannot be
  /// opened or an entry on the way is missing; throws usdio::Error for a
  /// damaged package or an entry that is not stored.
  static std::shared_ptr<Asset> openPackagedAsset(const Resolver& resolver, const std::string& resolvedPath);
  /// The name of \p zip's root layer, its first entry; throws usdio::Error
  /// when the package is empty or its first entry is no layer.
  static std::string rootLayerName(const ZipFile& zip);
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_USDZREADER_H
