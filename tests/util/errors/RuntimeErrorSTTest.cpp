//===- tests/util/errors/RuntimeErrorSTTest.cpp - util::RuntimeErrorST ----===//
#include "util/RuntimeErrorST.h"

#include <gtest/gtest.h>

namespace {

// Test that the message is what() and the stack-trace field holds the fixed
// text that log lines rely on.
TEST(RuntimeErrorST, MessageAndFixedStackTrace) {
  const util::RuntimeErrorST error("boom");
  EXPECT_STREQ("boom", error.what());
  EXPECT_EQ("<Stacktrace not available>", error.getStackTrace());
  EXPECT_EQ("<Stacktrace not available>", util::getStackTrace());
}

// Test that a copy keeps message and stack trace and is caught as a
// std::runtime_error.
TEST(RuntimeErrorST, CopiedAndCaughtAsRuntimeError) {
  try {
    const util::RuntimeErrorST original("boom");
    throw util::RuntimeErrorST(original);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("boom", e.what());
    const auto* st = dynamic_cast<const util::RuntimeErrorST*>(&e);
    ASSERT_NE(nullptr, st);
    EXPECT_EQ("<Stacktrace not available>", st->getStackTrace());
    return;
  }
  FAIL() << "not caught";
}

} // namespace
