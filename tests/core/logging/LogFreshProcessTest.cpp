//===- tests/core/logging/LogFreshProcessTest.cpp - Before any set-up -----===//
#include "core/logging/RecordingLogHandler.h"
#include "support/TestFiles.h"

#include "vrd/Log.h"
#include "vrdx/LogFormatter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Test that, in a fresh process, the level reads 1000 before any
// setLogLevel while records still reach the handlers (no global filter yet),
// and that without handlers nothing is printed by the logging library itself.
TEST(LogFreshProcess, NoGlobalFilterBeforeFirstSet) {
  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(vrd::LOG_NONE, vrd::getLogLevel(&stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);

  // Capture both standard streams around the very first records.
  const vrdtest::TempFolder folder("vrdfresh");
  const std::filesystem::path capture = folder.path() / "out.txt";
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = dup(1);
  const int savedErr = dup(2);
  FILE* f = std::fopen(capture.c_str(), "wb");
  dup2(fileno(f), 1);
  dup2(fileno(f), 2);
  std::fclose(f);
  const vrd::Status first = vrd::log(L"before any handler", vrd::LOG_FATAL);
  vrdx::LogFormatter(vrd::LOG_ERROR, std::string("formatter before any handler"));
  vrdtest::RecordingLogHandler handler;
  const vrd::Status added = vrd::addLogHandler(&handler);
  const vrd::Status second = vrd::log(L"trace reaches", vrd::LOG_TRACE);
  const vrd::Status removed = vrd::removeLogHandler(&handler);
  const vrd::Status third = vrd::log(L"after removal", vrd::LOG_FATAL);
  std::cout.flush();
  std::clog.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);

  const std::string text = vrdtest::readFile(capture);

  EXPECT_EQ(vrd::STATUS_OK, first);
  EXPECT_EQ(vrd::STATUS_OK, added);
  EXPECT_EQ(vrd::STATUS_OK, second);
  EXPECT_EQ(vrd::STATUS_OK, removed);
  EXPECT_EQ(vrd::STATUS_OK, third);
  EXPECT_EQ("", text);
  EXPECT_EQ(std::vector<std::wstring>{L"trace reaches"}, handler.texts());
  EXPECT_EQ(vrd::LOG_NONE, vrd::getLogLevel());
}

} // namespace
