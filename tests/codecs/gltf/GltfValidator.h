//===- tests/codecs/gltf/GltfValidator.h - The Khronos validator in tests --===//
//
// Runs tools/oracles/gltf-validate.js with the machine's node over one file
// (resources beside it). VRD_REQUIRE_GLTF_VALIDATOR() skips the test when
// node or the npm oracles are missing, and fails it with CI=true.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_GLTF_GLTFVALIDATOR_H
#define VRD_TESTS_CODECS_GLTF_GLTFVALIDATOR_H

#include "support/ProgramRunner.h"

#include <filesystem>
#include <string>

namespace gltftest {

inline std::string validatorScript() {
  return VRD_GLTF_VALIDATOR_SCRIPT;
}

#define VRD_REQUIRE_GLTF_VALIDATOR()                                                                                   \
  do {                                                                                                                 \
    VRD_REQUIRE_PROGRAM(VRD_NODE_PROGRAM, "nodejs; scripts/install-deps.sh");                                          \
    const std::filesystem::path module_ =                                                                              \
        std::filesystem::path(::gltftest::validatorScript()).parent_path() / "node_modules" / "gltf-validator";        \
    if (!std::filesystem::exists(module_)) {                                                                           \
      if (::vrdtest::isCI())                                                                                           \
        FAIL() << "missing npm oracle " << module_ << " (scripts/install-deps.sh runs npm ci)";                        \
      GTEST_SKIP() << "missing npm oracle " << module_ << " (scripts/install-deps.sh runs npm ci)";                    \
    }                                                                                                                  \
  } while (false)

/// The validator's report lines ("error CODE POINTER", "warning ...", the
/// summary) for \p file; the test fails when the validator finds an error.
inline std::string validateGltf(const std::filesystem::path& file) {
  try {
    return vrdtest::runProgram(VRD_NODE_PROGRAM, {validatorScript(), file.string()});
  } catch (const std::exception& error) {
    ADD_FAILURE() << "gltf-validator on " << file << ": " << error.what();
    return error.what();
  }
}

} // namespace gltftest

#endif // VRD_TESTS_CODECS_GLTF_GLTFVALIDATOR_H
