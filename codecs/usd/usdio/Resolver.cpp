//===- codecs/usd/usdio/Resolver.cpp - Finding and opening assets ---------===//
#include "codecs/usd/usdio/Resolver.h"

#include "codecs/usd/usdio/DefaultResolver.h"
#include "codecs/usd/usdio/PackagePaths.h"

#include <atomic>
#include <mutex>

namespace usdio {

namespace {

// The one piece of global state of the layer: set once, then only read.
std::once_flag gPrimaryOnce;
// Owns the primary resolver for the rest of the program; the atomic pointer beside it lets readers
// reach it without a lock.
std::shared_ptr<const Resolver> gPrimaryHolder;
std::atomic<const Resolver*> gPrimary{nullptr};

} // namespace

std::string Resolver::getExtension(const std::string& assetPath) const {
  const std::string inner = splitPackageRelativePathInner(assetPath).second;
  // For "pkg.usdz[tex/a.png]" the extension is that of "tex/a.png", so "png".
  const std::string& path = inner.empty() ? assetPath : inner;
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.rfind('.');
  // A dot in a folder name, as in "v1.2/file", or at the very end gives no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
    return std::string();
  return path.substr(dot + 1);
}

const Resolver& getResolver() {
  // Pairs with the release store in setPrimaryResolver, so a thread that sees the pointer also
  // sees the resolver behind it fully built.
  if (const Resolver* primary = gPrimary.load(std::memory_order_acquire))
    return *primary;
  static const DefaultResolver fileSystem;
  return fileSystem;
}

bool setPrimaryResolver(std::shared_ptr<const Resolver> resolver) {
  // Checked before call_once, so a null argument does not use up the one chance to set a resolver.
  if (!resolver)
    return false;
  bool set = false;
  std::call_once(gPrimaryOnce, [&] {
    gPrimaryHolder = std::move(resolver);
    gPrimary.store(gPrimaryHolder.get(), std::memory_order_release);
    set = true;
  });
  return set;
}

} // namespace usdio
