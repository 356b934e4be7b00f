//===- tests/core/generation/HostProgressTest.cpp - Asking the host -------===//
#include "core/generation/HostProgress.h"
#include "core/entrypoints/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

// Test when a long derivation asks the host: not before the interval has
// passed since the last question, then with the progress last told; a
// cancel answer is kept and not asked again.
TEST(HostProgressTest, AsksWithTheLastProgressAfterTheInterval) {
  vrdtest::RecordingCallbacks callbacks;
  callbacks.mAnswerAfter = {vrd::Callbacks::CONTINUE, vrd::Callbacks::CONTINUE, vrd::Callbacks::CANCEL_NO_FINISH,
                            vrd::Callbacks::CONTINUE};
  HostProgress patient(&callbacks, std::chrono::hours(1));
  EXPECT_FALSE(patient.askCancel());
  EXPECT_TRUE(callbacks.mProgress.empty());

  HostProgress eager(&callbacks, std::chrono::seconds(0));
  EXPECT_EQ(eager.report(37.5f), vrd::Callbacks::CONTINUE);
  EXPECT_FALSE(eager.askCancel());
  EXPECT_FALSE(eager.isCancelled());
  EXPECT_TRUE(eager.askCancel());
  EXPECT_TRUE(eager.askCancel());
  EXPECT_EQ(callbacks.mProgress, (std::vector<float>{37.5f, 37.5f, 37.5f}));
  EXPECT_EQ(eager.getAnswer(), vrd::Callbacks::CANCEL_NO_FINISH);
  // A later answer to the driver's report does not take the cancel back.
  EXPECT_EQ(eager.report(75.0f), vrd::Callbacks::CONTINUE);
  EXPECT_EQ(eager.getAnswer(), vrd::Callbacks::CANCEL_NO_FINISH);
}

} // namespace
