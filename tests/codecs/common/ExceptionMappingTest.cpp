//===- tests/codecs/common/ExceptionMappingTest.cpp - Caught exceptions ---===//
#include "codecs/common/ExceptionMapping.h"

#include "RecordingCallbacks.h"
#include "core/logging/RecordingLogHandler.h"

#include "codecs/common/EncoderUtils.h"
#include "util/RuntimeErrorST.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Records = std::vector<std::wstring>;

// Runs exception mapping against thrown values of several kinds and compares the returned status,
// the out-parameters and the captured log records. mapThrown throws through a caller's lambda,
// maps inside the catch block and returns the results as one Mapped value, which the tests then
// compare. The mapping call is made while the exception is still being handled, because it
// receives no exception object and has to find the current one. Log capture lasts as long as a
// ScopedLogHandler, so each scope encloses the call whose records are checked.
struct Mapped {
  vrd::Status result;
  vrd::Status status;
  std::wstring message;
  Records errors;
};

// Catches whatever thrower throws and returns what the mapping made of it. If nothing is thrown,
// the starting values come back, so an OK status with no records means that no mapping took place.
Mapped mapThrown(const std::function<void()>& thrower) {
  vrdtest::RecordingLogHandler handler;
  // The text "unchanged" is a marker: a row that still expects it afterwards, as bad_alloc does,
  // proves that the message was not written at all, which an empty start value could not show.
  Mapped mapped{vrd::STATUS_OK, vrd::STATUS_OK, L"unchanged", {}};
  {
    vrdtest::ScopedLogHandler scoped(handler);
    try {
      thrower();
    } catch (...) {
      mapped.result = common::handleException("Ctx", &mapped.status, &mapped.message);
    }
  }
  // A level other than error is reported here with its text, so the rows need to list texts alone.
  for (const auto& record : handler.records()) {
    EXPECT_EQ(vrd::LOG_ERROR, record.level) << record.text;
    mapped.errors.push_back(record.text);
  }
  return mapped;
}

// Test the status, message and error records of each kind of exception.
TEST(ExceptionMapping, StatusMessageAndRecords) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    Records errors;
    vrd::Status status;
    std::wstring message;
  };
  // Each row gives the records in order. StatusException logs two, the caught text and the code
  // with its name, but the message holds just the first. The format-character row must come
  // through letter for letter, which fails if the text is ever used as a format string.
  const Case cases[] = {
      {"RuntimeErrorST",
       [] { throw util::RuntimeErrorST("boom"); },
       {L"Ctx failed, exception caught: 'boom'", L"Stacktrace: <Stacktrace not available>"},
       vrd::STATUS_UNSPECIFIED_ERROR,
       L"Ctx failed, exception caught: 'boom'"},
      {"StatusException",
       [] { throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE); },
       {L"Ctx failed, exception caught: 'Could not open file.'", L"Status code = 8 = Could not open file."},
       vrd::STATUS_COULD_NOT_OPEN_FILE,
       L"Ctx failed, exception caught: 'Could not open file.'"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, {}, vrd::STATUS_OUT_OF_MEM, L"unchanged"},
      {"runtime_error",
       [] { throw std::runtime_error("x"); },
       {L"Ctx failed, exception caught: 'x'"},
       vrd::STATUS_UNSPECIFIED_ERROR,
       L"Ctx failed, exception caught: 'x'"},
      {"int",
       [] { throw 42; },
       {L"Ctx failed, unknown exception caught."},
       vrd::STATUS_UNSPECIFIED_ERROR,
       L"Ctx failed, unknown exception caught."},
      {"format characters",
       [] { throw std::runtime_error("%1% %s 100%"); },
       {L"Ctx failed, exception caught: '%1% %s 100%'"},
       vrd::STATUS_UNSPECIFIED_ERROR,
       L"Ctx failed, exception caught: '%1% %s 100%'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mapped mapped = mapThrown(c.thrower);
    EXPECT_EQ(c.status, mapped.result);
    // The status is delivered twice, as return value and through the pointer, and both must agree.
    EXPECT_EQ(c.status, mapped.status);
    EXPECT_EQ(c.message, mapped.message);
    EXPECT_EQ(c.errors, mapped.errors);
  }
}

// Test that a text that is no valid UTF-8 neither throws nor loses the
// report: the invalid bytes are dropped from both record and message.
TEST(ExceptionMapping, InvalidUtf8Text) {
  const Mapped mapped = mapThrown([] { throw std::runtime_error("caf\xE9"); });
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, mapped.status);
  // Stops the test before errors[0] is read from an empty list.
  ASSERT_EQ(1u, mapped.errors.size());
  EXPECT_EQ(mapped.message, mapped.errors[0]);
  // rfind with start position 0 can match at the front alone, so a result of 0 means that the
  // message begins with this prefix.
  EXPECT_EQ(0u, mapped.message.rfind(L"Ctx failed, exception caught: 'caf", 0)) << mapped.message;
}

// Test that the out-parameters may be left out.
TEST(ExceptionMapping, WithoutOutParameters) {
  try {
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
  } catch (...) {
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, common::handleException("Ctx"));
  }
}

// Test that an encode failure reaches the host as exactly one generate error.
TEST(ExceptionMapping, ReportEncodeException) {
  vrdtest::RecordingCallbacks callbacks;
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scoped(handler);
  try {
    throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  } catch (...) {
    common::reportEncodeException("OBJEncoder::encode", 3, callbacks);
  }
  // In the recorded call, 3 is the index passed to reportEncodeException and 8 is the number of
  // STATUS_COULD_NOT_OPEN_FILE. Comparing the whole list also rules out a second callback.
  EXPECT_EQ(Records{L"generateError 3 8 OBJEncoder::encode failed, exception caught: 'Could not open file.'"},
            callbacks.calls);
  // The log still gets both lines of a StatusException, the caught text and the status code,
  // beside the one callback.
  EXPECT_EQ(2u, handler.records().size());
}

// Test the error record of an output that cannot be opened.
TEST(ExceptionMapping, OpenFailureRecord) {
  vrdtest::RecordingLogHandler handler;
  {
    vrdtest::ScopedLogHandler scoped(handler);
    common::logOpenFailure(L"E", L"f.dae");
  }
  const auto records = handler.records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L"Encoder 'E' : failed to open file/block 'f.dae'.", records[0].text);
  EXPECT_EQ(vrd::LOG_ERROR, records[0].level);
}

} // namespace
