//===- codecs/usd/usdio/UsdzReader.cpp - Reading inside USDZ packages -----===//
#include "codecs/usd/usdio/UsdzReader.h"

#include "codecs/usd/usdio/LayerReader.h"
#include "codecs/usd/usdio/PackagePaths.h"

#include <cstring>

namespace usdio {

// Opens an asset inside nested USDZ packages and finds a package's root layer. The resolver
// supplies the outermost package; each bracket level of the path is then looked up as an entry,
// whose bytes become the next zip or the final asset. The shared byte pointer is handed along from
// level to level, and the asset returned serves reads from it.
size_t PackagedAsset::read(void* buffer, size_t count, size_t offset) const {
  if (!mBytes.data || offset >= mBytes.size)
    return 0;
  // Comparing with what remains, instead of adding offset and count, cannot overflow.
  const size_t n = count < mBytes.size - offset ? count : mBytes.size - offset;
  std::memcpy(buffer, mBytes.data.get() + offset, n);
  return n;
}

std::shared_ptr<Asset> UsdzReader::openPackagedAsset(const Resolver& resolver, const std::string& resolvedPath) {
  auto [outer, inner] = splitPackageRelativePathOuter(resolvedPath);
  const std::shared_ptr<Asset> package = resolver.openAsset(outer);
  if (!package || !package->getBuffer())
    return nullptr;
  ZipFile::Bytes bytes{package->getBuffer(), package->getSize()};
  std::string identifier = outer;
  // Each level a zip over the bytes of the one around it.
  while (!inner.empty()) {
    const ZipFile zip = ZipFile::openBuffer(bytes.data, bytes.size, identifier);
    const auto [name, rest] = splitPackageRelativePathOuter(inner);
    const ZipFile::Entry* entry = zip.find(name);
    if (entry == nullptr)
      return nullptr;
    bytes = zip.bytes(*entry);
    // Grows with each level, so errors from an inner zip name the whole way to it.
    identifier = joinPackageRelativePath(identifier, name);
    inner = rest;
  }
  return std::make_shared<PackagedAsset>(std::move(bytes));
}

std::string UsdzReader::rootLayerName(const ZipFile& zip) {
  if (zip.entries().empty())
    throw Error(zip.identifier() + ": the package is empty; it has no root layer");
  const std::string& first = zip.entries().front().name;
  const std::string extension = layerExtension(first);
  if (extension != "usd" && extension != "usda" && extension != "usdc")
    throw Error(zip.identifier() + ": the first entry '" + first + "' is not a layer; the package has no root layer");
  return first;
}

} // namespace usdio
