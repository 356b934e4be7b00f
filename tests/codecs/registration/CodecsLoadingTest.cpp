//===- tests/codecs/registration/CodecsLoadingTest.cpp - The built plug-in ===//
//
// Host-like: the shared core started on the plug-in folder loads the built
// codecs plug-in; its listing lines are checked, also after a restart.
//
//===----------------------------------------------------------------------===//
#include "core/logging/RecordingLogHandler.h"
#include "support/TestFiles.h"

#include "codecs/registration/FactoryTable.h"

#include "util/StringConversion.h"
#include "vrd/Init.h"
#include "vrd/Log.h"
#include "vrd/LogHandler.h"

#include "support/BuildTree.h"
#include "support/PluginVersions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string PLUGIN_FILE = std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.codecs.so";

std::string narrow(const std::wstring& text) {
  return util::toUTF8FromUTF16(text);
}

// The listing line of a table row: "    " + id padded to 45 + " (1.0) " +
// description.
std::wstring listingLine(const codecs::FactoryTableRow& row) {
  std::wstring id = row.id;
  id.resize(std::max<size_t>(id.size(), 45), L' ');
  return L"    " + id + L" (1.0) " + row.description;
}

// The table's rows by id.
std::map<std::wstring, const codecs::FactoryTableRow*> rowsById() {
  std::map<std::wstring, const codecs::FactoryTableRow*> rows;
  for (int position = 1; position <= codecs::FACTORY_TABLE_SIZE; ++position)
    if (!codecs::factoryTableRow(position).id.empty())
      rows[codecs::factoryTableRow(position).id] = &codecs::factoryTableRow(position);
  return rows;
}

// The listing lines of factories whose id is one of the table's, in listing
// order.
std::vector<std::wstring> tableLines(const vrdtest::RecordingLogHandler& handler) {
  const auto rows = rowsById();
  std::vector<std::wstring> lines;
  for (const auto& text : handler.texts())
    for (const auto& [id, row] : rows)
      if (text.rfind(L"    " + id + L" ", 0) == 0)
        lines.push_back(text);
  return lines;
}

// Starts the core on \p folder twice, with a full shut-down between, and
// answers the table's listing lines of each start; no start logs an error.
std::vector<std::vector<std::wstring>> listTwice(const std::string& folder) {
  vrdtest::RecordingLogHandler handler;
  EXPECT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  const std::wstring path = util::toUTF16FromOSNarrow(folder);
  const wchar_t* paths[] = {path.c_str()};
  std::vector<std::vector<std::wstring>> listings;
  for (int round = 0; round < 2; ++round) {
    handler.clear();
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_DEBUG, &status);
    EXPECT_NE(nullptr, handle);
    EXPECT_EQ(vrd::STATUS_OK, status);
    for (const auto& record : handler.records()) {
      // A library that is refused or fails is named by its file.
      for (const wchar_t* file : {L"com.ostrell.vrd.codecs.so", L"com.ostrell.vrd.codecs_test.so"})
        EXPECT_EQ(std::wstring::npos, record.text.find(file)) << narrow(record.text);
      EXPECT_LT(record.level, vrd::LOG_ERROR) << narrow(record.text);
    }
    listings.push_back(tableLines(handler));
    if (handle != nullptr)
      handle->destroy();
  }
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&handler));
  return listings;
}

// Test that start-up loads the built plug-in without a word about its file
// (a refused or failing library is logged by name) and without an error
// record, and lists every factory it registers from the table in the
// table's form, also after a restart.
// VRD_CODECS_PLUGIN_DIR names another plug-in folder (the install test
// passes the installed one).
TEST(CodecsLoading, StartUpListsTheBoundRowsEveryTime) {
  const auto rows = rowsById();
  const char* other = std::getenv("VRD_CODECS_PLUGIN_DIR");
  const std::string folder = other != nullptr ? other : vrdtest::pluginFolder();
  ASSERT_TRUE(std::filesystem::is_regular_file(folder + "/com.ostrell.vrd.codecs.so")) << folder;
  const auto listings = listTwice(folder);
  ASSERT_EQ(2u, listings.size());
  EXPECT_EQ(listings[0], listings[1]);
  for (const std::wstring& line : listings[0]) {
    const std::wstring id = line.substr(4, line.find(L' ', 4) - 4);
    ASSERT_EQ(1u, rows.count(id)) << narrow(line);
    EXPECT_EQ(listingLine(*rows.at(id)), line);
  }
}

// Test a plug-in made by the same function from a test area binding rows 1,
// 5, 9, 18, 24 and 25, loaded from a folder of its own: exactly those six
// lines, in id order, on both starts.
TEST(CodecsLoading, TestPluginListsItsSixRows) {
  vrdtest::TempFolder folder;
  std::filesystem::copy_file(VRD_CODECS_TEST_PLUGIN, folder.path() / "com.ostrell.vrd.codecs_test.so");
  std::vector<std::wstring> expected;
  for (int position : {24, 9, 25, 5, 1, 18})
    expected.push_back(listingLine(codecs::factoryTableRow(position)));
  const auto listings = listTwice(folder.path().string());
  ASSERT_EQ(2u, listings.size());
  EXPECT_EQ(expected, listings[0]);
  EXPECT_EQ(expected, listings[1]);
}

// Test that both version functions of the built file answer 3.
TEST(CodecsLoading, VersionFunctionsAnswerThree) {
  vrdtest::expectVersionFunctionsAnswerThree(PLUGIN_FILE);
}

} // namespace
