//===- tests/core/logging/LogSharedCoreTest.cpp - Through the shared core -===//
//
// Links the real shared library, as a host and a plug-in do: LogFwd and the
// log functions need nothing but the core's exported symbols.
//
//===----------------------------------------------------------------------===//
#include "core/logging/RecordingLogHandler.h"

#include "vrd/ConsoleLogHandler.h"
#include "vrd/Log.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/DebugUtils.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Reports.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Test that records built with LogFwd in this binary reach a host handler
// through the shared core, with the level fixed by the template.
TEST(LogSharedCore, LogFwdReachesHostHandler) {
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scope(handler);
  vrdx::LogFwd<1, 4, vrdx::LogFormatter>("Encoder '%s' : failed to open file/block '%s'.") % "obj" %
      std::wstring(L"a.obj");
  vrdx::LogFwd<1, 5, vrdx::LogFormatter>("ctx: ", std::runtime_error("boom"));
  const auto records = handler.records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(L"Encoder 'obj' : failed to open file/block 'a.obj'.", records[0].text);
  EXPECT_EQ(vrd::LOG_ERROR, records[0].level);
  EXPECT_EQ(L"ctx: boom", records[1].text);
  EXPECT_EQ(vrd::LOG_FATAL, records[1].level);
}

// Test that the box and report-set forms and the formatter's report-set
// value are exported by the core.
TEST(LogSharedCore, DebugFormsAreExported) {
  std::ostringstream narrow;
  vrdx::DebugUtils::operator<<(narrow, vrdx::BoundingBox({0, 0, 0}, {2, 4, 6}));
  EXPECT_EQ(narrow.str(), "[ (0, 2) (0, 4) (0, 6) ]");
  const auto reports = std::make_shared<vrdx::Reports>();
  reports->mBools.emplace_back(std::make_shared<const std::wstring>(L"k"), true);
  std::wostringstream wide;
  vrdx::DebugUtils::operator<<(wide, reports);
  EXPECT_EQ(wide.str(), L"reports {\n   bools  : [ (k = 1) ]\n}");

  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scope(handler);
  vrdx::LogFwd<1, 2, vrdx::LogFormatter>("%1%") % reports;
  ASSERT_EQ(handler.texts().size(), 1u);
  EXPECT_EQ(handler.texts()[0], L"reports {\n   bools  : [ (k = 1) ]\n}");
}

// Test that the ready-made handlers are told apart across the library
// boundary: a console handler made by the core is accepted and removed.
TEST(LogSharedCore, ReadyMadeHandlerAcrossTheBoundary) {
  vrd::LogLevel fatalOnly[] = {vrd::LOG_FATAL};
  auto* console = vrd::ConsoleLogHandler::create(fatalOnly, 1);
  EXPECT_EQ(vrd::STATUS_OK, vrd::addLogHandler(console));
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(console));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_LOG_HANDLER, vrd::removeLogHandler(console));
  console->destroy();
}

} // namespace
