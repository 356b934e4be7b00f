//===- tests/core/errorframe/ErrorFrameTest.cpp - Exceptions to statuses --===//
#include "core/logging/RecordingLogHandler.h"

#include "core/errorframe/ErrorFrame.h"

#include "util/RuntimeErrorST.h"
#include "vrd/Log.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;

// One exception and what the frame must make of it. A row with messageSet true needs at least one
// entry in lines, because the first line is also the expected message.
struct FrameCase {
  const char* name;
  std::function<void()> raise;
  const char* context;
  std::vector<std::wstring> lines;
  vrd::Status status;
  bool messageSet; // else the message out-parameter stays as it was
};

// std::bad_alloc is itself a std::exception, yet its row expects its own status, no log line and
// an untouched message, so the frame must tell it apart from the general case. The int has no text
// to quote. "50% done" must keep its percent sign, and the bytes C3 A9 must arrive as the single
// character U+00E9.
std::vector<FrameCase> frameCases() {
  return {
      {"RuntimeErrorST",
       [] { throw util::RuntimeErrorST("boom"); },
       "vrd::init",
       {L"vrd::init failed, exception caught: 'boom'", L"Stacktrace: <Stacktrace not available>"},
       vrd::STATUS_UNSPECIFIED_ERROR,
       true},
      {"StatusException",
       [] { throw vrdx::StatusException(vrd::STATUS_ENCODER_NOT_FOUND); },
       "vrd::createEncoderInfo",
       {L"vrd::createEncoderInfo failed, exception caught: 'Encoder not found.'",
        L"Status code = 20 = Encoder not found."},
       vrd::STATUS_ENCODER_NOT_FOUND,
       true},
      {"bad_alloc", [] { throw std::bad_alloc(); }, "vrd::generate", {}, vrd::STATUS_OUT_OF_MEM, false},
      {"std::exception",
       [] { throw std::runtime_error("50% done"); },
       "x",
       {L"x failed, exception caught: '50% done'"},
       vrd::STATUS_UNSPECIFIED_ERROR,
       true},
      {"int",
       [] { throw 7; },
       "vrd::generate",
       {L"vrd::generate failed, unknown exception caught."},
       vrd::STATUS_UNSPECIFIED_ERROR,
       true},
      {"UTF-8 text",
       [] { throw std::invalid_argument("\xC3\xA9"); },
       "vrd::StringUtils::percentEncode",
       {L"vrd::StringUtils::percentEncode failed, exception caught: '\u00E9'"},
       vrd::STATUS_UNSPECIFIED_ERROR,
       true},
  };
}

// Test each row of the frame: error lines, status in result and
// out-parameter, and the message out-parameter.
TEST(ErrorFrame, SortsExceptionsByType) {
  // Declared before the scope, so it is destroyed after it.
  RecordingLogHandler handler({vrd::LOG_ERROR});
  ScopedLogHandler scope(handler);
  for (const FrameCase& c : frameCases()) {
    handler.clear();
    // No row expects STATUS_OK, so a status that the frame fails to set shows up as a mismatch.
    vrd::Status stat = vrd::STATUS_OK;
    std::wstring message = L"before";
    vrd::Status result = vrd::STATUS_OK;
    try {
      c.raise();
    } catch (...) {
      // The call must stay inside the catch block, since the exception is current only while it is
      // being handled.
      result = vrd::statusAndMessageFromCurrentException(c.context, &stat, &message);
    }
    EXPECT_EQ(c.status, result) << c.name;
    EXPECT_EQ(c.status, stat) << c.name;
    EXPECT_EQ(c.lines, handler.texts()) << c.name;
    // The conditional reads lines[0] only when messageSet is true, which keeps the empty list of
    // the bad_alloc row from being indexed.
    EXPECT_EQ(c.messageSet ? c.lines[0] : std::wstring(L"before"), message) << c.name;
    for (const auto& record : handler.records())
      EXPECT_EQ(vrd::LOG_ERROR, record.level) << c.name;

    // Without out-parameters: the same status and lines.
    handler.clear();
    try {
      // Thrown anew, because the first exception ended with its catch block.
      c.raise();
    } catch (...) {
      result = vrd::statusFromCurrentException(c.context, nullptr);
    }
    EXPECT_EQ(c.status, result) << c.name;
    EXPECT_EQ(c.lines, handler.texts()) << c.name;
  }
}

// Test the two message forms of formatExceptionMessage.
TEST(ErrorFrame, FormatsExceptionMessages) {
  EXPECT_EQ("vrd::init failed, exception caught: 'boom'", vrd::formatExceptionMessage("vrd::init", "boom"));
  // Text that looks like a format placeholder must come out unchanged.
  EXPECT_EQ("a failed, exception caught: '%1% 100%'", vrd::formatExceptionMessage("a", "%1% 100%"));
  // A null text selects the form for unknown exceptions, which quotes nothing.
  EXPECT_EQ("vrd::generate failed, unknown exception caught.", vrd::formatExceptionMessage("vrd::generate", nullptr));
}

} // namespace
