//===- tests/codecs/common/InitializedRuntimeTest.h - Runtime per test ----===//
#ifndef VRD_TESTS_CODECS_COMMON_INITIALIZEDRUNTIMETEST_H
#define VRD_TESTS_CODECS_COMMON_INITIALIZEDRUNTIMETEST_H

#include "vrd/Init.h"

#include <gtest/gtest.h>

namespace vrdtest {

/// A fixture that initializes the runtime (warnings and above) for each test.
class InitializedRuntimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(nullptr, 0, vrd::LOG_WARNING, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
  }
  void TearDown() override {
    if (mHandle != nullptr)
      mHandle->destroy();
  }

  const vrd::Object* mHandle = nullptr;
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_INITIALIZEDRUNTIMETEST_H
