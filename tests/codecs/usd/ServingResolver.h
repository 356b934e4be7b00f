//===- tests/codecs/usd/ServingResolver.h - A recording resolver with layers in memory ===//
//
// Serves the layers it was given under their identifiers (package-relative
// ones included, whose package reader is not here), answers them resolved
// as they are, and hands everything else to the file system, recording
// every createIdentifier call as RecordingResolver does.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_USD_SERVINGRESOLVER_H
#define VRD_TESTS_CODECS_USD_SERVINGRESOLVER_H

#include "RecordingResolver.h"

#include <map>
#include <string>

namespace usdtest {

class ServingResolver : public RecordingResolver {
public:
  /// Before the resolver is shared with other threads.
  void serve(const std::string& identifier, const std::string& text) { mServed[identifier] = text; }

  std::string resolve(const std::string& assetPath) const override {
    return mServed.count(assetPath) != 0 ? assetPath : RecordingResolver::resolve(assetPath);
  }
  std::shared_ptr<usdio::Asset> openAsset(const std::string& resolvedPath) const override {
    const auto found = mServed.find(resolvedPath);
    if (found != mServed.end())
      return std::make_shared<usdio::MemoryAsset>(found->second);
    return RecordingResolver::openAsset(resolvedPath);
  }

private:
  std::map<std::string, std::string> mServed;
};

} // namespace usdtest

#endif // VRD_TESTS_CODECS_USD_SERVINGRESOLVER_H
