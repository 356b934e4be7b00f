//===- tests/core/runtime/InitFirstStartTest.cpp - The first start --------===//
#include "vrd/Init.h"

#include "core/logging/RecordingLogHandler.h"
#include "core/materials/PlenwickShader.h"
#include "core/runtime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

using namespace vrdtest;

// Test that the first start of the process builds the shader once, logging
// that it is not implemented yet, and a restart does not build it again.
TEST(InitFirstStart, ShaderIsBuiltOnce) {
  RecordingLogHandler log;
  ScopedLogHandler scoped(log, vrd::LOG_TRACE);
  EXPECT_EQ(0u, vrd::getDefinePlenwickShaderCallCount());
  {
    ScopedRuntime runtime(vrd::LOG_WARNING);
    ASSERT_EQ(vrd::STATUS_OK, runtime.status());
  }
  EXPECT_EQ(1u, vrd::getDefinePlenwickShaderCallCount());
  const auto texts = log.texts();
  EXPECT_EQ(1, std::count(texts.begin(), texts.end(), L"definePlenwickShader: not implemented"));
  {
    ScopedRuntime runtime(vrd::LOG_WARNING);
    ASSERT_EQ(vrd::STATUS_OK, runtime.status());
  }
  EXPECT_EQ(1u, vrd::getDefinePlenwickShaderCallCount());
}
