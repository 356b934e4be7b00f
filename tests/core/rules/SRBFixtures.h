//===- tests/core/rules/SRBFixtures.h - Helpers for linked fixtures -------===//
#ifndef VRD_TESTS_CORE_RULES_SRBFIXTURES_H
#define VRD_TESTS_CORE_RULES_SRBFIXTURES_H

#include "ClassFileBytes.h"
#include "core/rules/SRB.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace testsrb {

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

} // namespace testsrb

#endif // VRD_TESTS_CORE_RULES_SRBFIXTURES_H
