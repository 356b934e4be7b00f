//===- codecs/usd/usdio/LayerReader.cpp - Layers read by their format -----===//
#include "codecs/usd/usdio/LayerReader.h"

#include "codecs/usd/usdio/CrateReader.h"
#include "codecs/usd/usdio/PackagePaths.h"
#include "codecs/usd/usdio/UsdaReader.h"
#include "codecs/usd/usdio/UsdzReader.h"
#include "codecs/usd/usdio/ZipFile.h"

#include <cstring>

namespace usdio {

namespace {

// Turns bytes into a Layer, choosing the parser by the identifier's extension and, for "usd", by
// the leading bytes. openLayer fetches the asset and passes its buffer to readLayer, which sends
// packages to readPackage; that finds the root layer and calls readLayer again with a
// package-relative identifier, whose extension is now the inner one. The warnings pointer is
// handed down unchanged, and failures surface as exceptions.
constexpr char kTextMagic[] = "#usda";

// Packages inside packages as root layers are refused by rootLayerName, so
// this does not recurse on the bytes' say.
Layer readPackage(const std::shared_ptr<const char>& buffer, size_t size, const std::string& identifier,
                  std::vector<std::string>* warnings) {
  const ZipFile zip = ZipFile::openBuffer(buffer, size, identifier);
  const std::string root = UsdzReader::rootLayerName(zip);
  const ZipFile::Bytes bytes = zip.bytes(*zip.find(root));
  return readLayer(bytes.data, bytes.size, joinPackageRelativePath(identifier, root), warnings);
}

} // namespace

std::string layerExtension(const std::string& identifier) {
  const std::string inner = splitPackageRelativePathInner(identifier).second;
  const std::string& name = inner.empty() ? identifier : inner;
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a directory, so "v1.2/model" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string();
  std::string extension = name.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

Layer readLayer(const std::shared_ptr<const char>& buffer, size_t size, const std::string& identifier,
                std::vector<std::string>* warnings) {
  const std::string_view bytes(buffer.get(), size);
  const std::string extension = layerExtension(identifier);
  // Packages are caught here, while the shared buffer is at hand; the string_view overload would
  // have to copy the bytes.
  if (extension == "usdz")
    return readPackage(buffer, size, identifier, warnings);
  return readLayer(bytes, identifier, warnings);
}

Layer readLayer(std::string_view bytes, const std::string& identifier, std::vector<std::string>* warnings) {
  const std::string extension = layerExtension(identifier);
  if (extension == "usda") {
    if (CrateReader::hasCrateMagic(bytes))
      throw Error(identifier + ": a crate file named as text");
    return UsdaReader::read(bytes, identifier, warnings);
  }
  if (extension == "usdc")
    return CrateReader::read(bytes, identifier, warnings);
  if (extension == "usd") {
    if (CrateReader::hasCrateMagic(bytes))
      return CrateReader::read(bytes, identifier, warnings);
    // substr clamps to the available length, so input shorter than the magic compares unequal
    // without reading past its end.
    if (bytes.substr(0, std::strlen(kTextMagic)) == kTextMagic)
      return UsdaReader::read(bytes, identifier, warnings);
    throw Error(identifier + ": neither a crate file nor a text layer");
  }
  if (extension == "usdz") {
    // A view owns nothing, but readPackage takes shared ownership, so the bytes are copied. The
    // array deleter matches new[], and empty input still gets a one-byte allocation.
    std::shared_ptr<char> copy(new char[bytes.empty() ? 1 : bytes.size()], std::default_delete<char[]>());
    if (!bytes.empty())
      std::memcpy(copy.get(), bytes.data(), bytes.size());
    return readPackage(copy, bytes.size(), identifier, warnings);
  }
  throw Error(identifier + ": no layer format for the extension '" + extension + "'");
}

Layer openLayer(const Resolver& resolver, const std::string& resolvedPath, std::vector<std::string>* warnings) {
  const std::shared_ptr<Asset> asset = isPackageRelativePath(resolvedPath)
                                           ? UsdzReader::openPackagedAsset(resolver, resolvedPath)
                                           : resolver.openAsset(resolvedPath);
  // A missing asset and an asset without a buffer are reported alike, before anything is parsed.
  if (!asset || !asset->getBuffer())
    throw Error(resolvedPath + ": cannot be opened");
  return readLayer(asset->getBuffer(), asset->getSize(), resolvedPath, warnings);
}

} // namespace usdio
