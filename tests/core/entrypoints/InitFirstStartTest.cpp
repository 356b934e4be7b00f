//===- tests/core/entrypoints/InitFirstStartTest.cpp - The first start ----===//
#include "vrd/Init.h"

#include "core/logging/RecordingLogHandler.h"
#include "core/materials/PlenwickShader.h"
#include "core/entrypoints/RuntimeTestSupport.h"
#include "util/Shader.h"

#include <gtest/gtest.h>

using namespace vrdtest;

// Test that the first start of the process installs the built-in shader
// silently, and a restart does not build it again.
TEST(InitFirstStart, ShaderIsBuiltOnce) {
  RecordingLogHandler log;
  ScopedLogHandler scoped(log, vrd::LOG_TRACE);
  EXPECT_EQ(0u, vrd::getDefinePlenwickShaderCallCount());
  EXPECT_EQ(L"EmptyShader", util::Shader::getDefaultShader().getName());
  {
    ScopedRuntime runtime(vrd::LOG_WARNING);
    ASSERT_EQ(vrd::STATUS_OK, runtime.status());
  }
  EXPECT_EQ(1u, vrd::getDefinePlenwickShaderCallCount());
  EXPECT_EQ(L"PlenwickShader", util::Shader::getDefaultShader().getName());
  EXPECT_EQ(33u, util::Shader::getDefaultShader().getKeyNames().size());
  for (const std::wstring& text : log.texts())
    EXPECT_EQ(std::wstring::npos, text.find(L"definePlenwickShader")) << text;
  {
    ScopedRuntime runtime(vrd::LOG_WARNING);
    ASSERT_EQ(vrd::STATUS_OK, runtime.status());
  }
  EXPECT_EQ(1u, vrd::getDefinePlenwickShaderCallCount());
}
