//===- tests/codecs/usd/RecordingResolver.h - A resolver that lists its calls ===//
//
// Answers through the file-system resolver and records every
// createIdentifier call with its anchor and the debug text of the context
// bound at the time, so tests see what was asked, in which order and under
// which context.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_USD_RECORDINGRESOLVER_H
#define VRD_TESTS_CODECS_USD_RECORDINGRESOLVER_H

#include "codecs/usd/usdio/DefaultResolver.h"
#include "codecs/usd/usdio/ResolverContext.h"

#include <mutex>
#include <string>
#include <vector>

namespace usdtest {

/// A context object: a name tests choose.
struct Tag {
  std::string name;
  bool operator==(const Tag& o) const { return name == o.name; }
  bool operator<(const Tag& o) const { return name < o.name; }
};
inline size_t hashValue(const Tag& t) {
  return std::hash<std::string>()(t.name);
}
inline std::string debugText(const Tag& t) {
  return "Tag(" + t.name + ")";
}

class RecordingResolver : public usdio::DefaultResolver {
public:
  std::string createIdentifier(const std::string& assetPath, const std::string& anchor) const override {
    const usdio::ResolverContext* context = usdio::getCurrentResolverContext();
    const usdtest::Tag* tag = context != nullptr ? context->get<usdtest::Tag>() : nullptr;
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back((tag != nullptr ? tag->name : std::string("-")) + " " + assetPath + " @ " + anchor);
    return usdio::DefaultResolver::createIdentifier(assetPath, anchor);
  }
  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
  }

private:
  mutable std::mutex mMutex;
  mutable std::vector<std::string> mCalls;
};

} // namespace usdtest

#endif // VRD_TESTS_CODECS_USD_RECORDINGRESOLVER_H
