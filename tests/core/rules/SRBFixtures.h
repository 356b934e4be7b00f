//===- tests/core/rules/SRBFixtures.h - Helpers for linked fixtures -------===//
#ifndef VRD_TESTS_CORE_RULES_SRBFIXTURES_H
#define VRD_TESTS_CORE_RULES_SRBFIXTURES_H

#include "ClassFileBytes.h"
#include "core/rules/SRB.h"
#include "core/rules/SRBDecoderImpl.h"
#include "core/rules/SRBImpl.h"

#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsrb {

/// A method record without code: \p argumentCount of the locals of \p kinds
/// (0 int, 1 double, 2 object) are arguments, in \p slots local slots.
inline SRB::Method methodRecord(int32_t argumentCount, std::vector<int32_t> kinds, int32_t slots) {
  SRB::Method method;
  method.mArgumentCount = argumentCount;
  method.mLocalKinds = std::move(kinds);
  method.mLocalSlotCount = slots;
  return method;
}

/// The bytes of fixture \p name ("Simple", "broken/NoCode").
inline std::string fixtureBytes(const std::string& name) {
  return readFile(fixturePath(name + ".srb"));
}

/// Replaces the Utf8 constant \p from by \p to (lengths may differ: nothing in
/// a class file points at byte offsets). Fails the test when \p from is not a
/// Utf8 constant of \p bytes.
inline std::string replaceUtf8(std::string bytes, const std::string& from, const std::string& to) {
  auto u2 = [](size_t n) {
    return std::string{static_cast<char>(1), static_cast<char>(n >> 8), static_cast<char>(n & 255)};
  };
  const size_t at = bytes.find(u2(from.size()) + from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos)
    bytes.replace(at, 3 + from.size(), u2(to.size()) + to);
  return bytes;
}

/// A model linked from \p bytes; failures propagate.
inline std::unique_ptr<SRB> linkBytes(const std::string& bytes, const util::Version* mainVersion = nullptr) {
  auto model = std::make_unique<SRB>();
  std::istringstream in(bytes);
  model->link(in, mainVersion);
  return model;
}

/// Serves files by URI text (SRBLoader::setStreamAdaptorSource) and records
/// every URI asked for.
class ServingAdaptor : public vrdx::StreamAdaptor {
public:
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override {
    mAsked.push_back(uri->wstring());
    if (mThrowNonStandard)
      throw 42;
    const auto found = mFiles.find(uri->wstring());
    return found == mFiles.end() ? nullptr : new std::istringstream(found->second);
  }
  void destroyStream(std::istream* stream) const override {
    ++mDestroyed;
    delete stream;
  }
  std::map<std::wstring, std::string> mFiles;
  mutable std::vector<std::wstring> mAsked;
  mutable int mDestroyed = 0;
  bool mThrowNonStandard = false;
};

/// While it lives, the loader opens the imports of decoded rule files from
/// fixtures: each rule-file key (as the loader asks, "bin/Main%24lib.srb")
/// serves the bytes of its fixture ("Main$lib").
class ServedImports {
public:
  explicit ServedImports(const std::vector<std::pair<std::wstring, std::string>>& keysAndFixtures) {
    auto adaptor = std::make_shared<ServingAdaptor>();
    for (const auto& [key, fixture] : keysAndFixtures)
      adaptor->mFiles[key] = fixtureBytes(fixture);
    SRBLoader::setStreamAdaptorSource([adaptor](const std::shared_ptr<vrdx::URI>&) { return adaptor; });
  }
  ~ServedImports() { SRBLoader::setStreamAdaptorSource({}); }
  ServedImports(const ServedImports&) = delete;
  ServedImports& operator=(const ServedImports&) = delete;
};

/// Decodes \p bytes under \p key like the data backend would; answers the
/// model (imports are opened through the stream adaptor source).
inline std::shared_ptr<SRB> decodeModel(const std::string& bytes, const std::wstring& key,
                                        const vrdx::ResolveMap* resolveMap = nullptr) {
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream in(bytes);
  std::wstring warnings;
  SRBDecoderImpl().decode(results, in, nullptr, key, resolveMap, warnings);
  EXPECT_EQ(1u, results.size());
  const auto content = std::dynamic_pointer_cast<SRBImpl>(results.at(0));
  EXPECT_NE(nullptr, content);
  return content->getModel();
}

} // namespace testsrb

#endif // VRD_TESTS_CORE_RULES_SRBFIXTURES_H
