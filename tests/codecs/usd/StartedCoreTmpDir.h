//===- tests/codecs/usd/StartedCoreTmpDir.h - The core started, TMPDIR fresh ===//
#ifndef VRD_TESTS_CODECS_USD_STARTEDCORETMPDIR_H
#define VRD_TESTS_CODECS_USD_STARTEDCORETMPDIR_H

#include "FreshTmpDir.h"

#include "codecs/common/TestTextures.h"

namespace usdtest {

// A fresh TMPDIR for one test, with the core started and the fake texture encoders registered inside it.
class StartedCoreTmpDir : public FreshTmpDir {
protected:
  void SetUp() override {
    FreshTmpDir::SetUp();
    mCore.SetUp();
  }
  void TearDown() override {
    mCore.TearDown();
    FreshTmpDir::TearDown();
  }

private:
  struct Core : vrdtest::StartedCoreTest {
    void TestBody() override {}
    using vrdtest::StartedCoreTest::SetUp;
    using vrdtest::StartedCoreTest::TearDown;
  } mCore;
};

} // namespace usdtest

#endif // VRD_TESTS_CODECS_USD_STARTEDCORETMPDIR_H
