//===- tests/core/callbacks/OutputCallbacksSharedTest.cpp - Host's view ---===//
#include "CallbacksTestSupport.h"

#include "util/StringConversion.h"
#include "vrd/FileOutputCallbacks.h"
#include "vrd/MemoryOutputCallbacks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vrd::SimpleOutputCallbacks;

// Test that a host linking the shared core creates both callbacks, writes through them and gets statuses, not
// exceptions.
TEST(OutputCallbacksShared, CreateWriteAndFail) {
  // Starts as an error, so the STATUS_OK check below passes only if create itself writes the
  // status.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  vrdtest::ObjectPtr<vrd::MemoryOutputCallbacks> memory(
      vrd::MemoryOutputCallbacks::create(SimpleOutputCallbacks::SE_UTF8, L"log", &status));
  ASSERT_TRUE(memory);
  EXPECT_EQ(status, vrd::STATUS_OK);
  EXPECT_EQ(memory->generateError(1, vrd::STATUS_OUT_OF_MEM, L"x"), vrd::STATUS_OK);
  size_t size = 0;
  const uint8_t* data = memory->getBlock(0, &size);
  ASSERT_NE(data, nullptr);
  // The status appears as its number, 2 for STATUS_OUT_OF_MEM, and the line ends in CR LF.
  // Building the string from size needs no terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "error at shape 1 (status 2): x\r\n");

  // Declared before files, so files is destroyed first, while temp still exists.
  vrdtest::TempFolder temp;
  const std::wstring missing = util::toUTF16FromOSNarrow((temp.path() / "missing").string());
  // Nothing makes this folder, so create must answer null. status still holds STATUS_OK from the
  // first create, so the next check needs a new write.
  EXPECT_EQ(vrd::FileOutputCallbacks::create(missing.c_str(), SimpleOutputCallbacks::SE_UTF8, L"log", &status),
            nullptr);
  EXPECT_EQ(status, vrd::STATUS_COULD_NOT_OPEN_FILE);

  vrdtest::ObjectPtr<vrd::FileOutputCallbacks> files(vrd::FileOutputCallbacks::create(
      util::toUTF16FromOSNarrow(temp.path().string()).c_str(), SimpleOutputCallbacks::SE_UTF8, nullptr, &status));
  ASSERT_TRUE(files);
  // The test never makes the subfolder r, so the read at the end relies on the callbacks creating
  // it.
  ASSERT_EQ(files->openSRLReportOutput(L"r/report.txt"), vrd::STATUS_OK);
  EXPECT_EQ(files->attrBool(0, 1, L"k", true), vrd::STATUS_OK);
  EXPECT_EQ(files->closeSRLReportOutput(), vrd::STATUS_OK);
  EXPECT_EQ(vrdtest::readFile(temp.path() / "r" / "report.txt"), "  0     1 'k' true [evalBool]\r\n");
}

} // namespace
