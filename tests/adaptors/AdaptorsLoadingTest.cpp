//===- tests/adaptors/AdaptorsLoadingTest.cpp - The plug-in loaded by start-up ===//
//
// Host-like: the shared core started on the plug-in folder loads the built
// adaptors plug-in, lists its factories, and does so again after a restart;
// a compiled rule file inside a package is resolved through it.
//
//===----------------------------------------------------------------------===//
#include "ArchiveFixtures.h"
#include "core/logging/RecordingLogHandler.h"

#include "util/StringConversion.h"
#include "vrd/Init.h"
#include "vrd/Log.h"
#include "vrd/LogHandler.h"
#include "vrdx/Content.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/SRB.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include "support/BuildTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The lines of this plug-in's factories in the start-up listing, taken out of
// the recorded lines. Other plug-ins in the folder may list adaptors under the
// same id prefix (the codecs plug-in's shape-buffer adaptor), so the ids are
// named one by one.
std::vector<std::wstring> adaptorLines(vrdtest::RecordingLogHandler& handler) {
  static const wchar_t* const ids[] = {
      L"com.ostrell.vrd.adaptors.FileSystemAdaptor ",         L"com.ostrell.vrd.adaptors.SevenZipStreamAdaptor ",
      L"com.ostrell.vrd.adaptors.SevenZipResolveMapProvider ", L"com.ostrell.vrd.adaptors.ZipFileStreamAdaptor ",
      L"com.ostrell.vrd.adaptors.ZipFileResolveMapProvider "};
  std::vector<std::wstring> found;
  for (const auto& line : handler.texts())
    for (const wchar_t* id : ids)
      if (line.find(id) != std::wstring::npos) {
        found.push_back(line);
        break;
      }
  handler.clear();
  return found;
}

// Test that start-up loads the plug-in and lists its five factories with
// their merits, and that a start after a full shut-down lists them again.
TEST(AdaptorsLoading, StartUpListsTheFactoriesEveryTime) {
  vrdtest::RecordingLogHandler handler;
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  const std::wstring folder = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {folder.c_str()};
  for (int round = 0; round < 2; ++round) {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_INFO, &status);
    ASSERT_NE(nullptr, handle) << round;
    EXPECT_EQ(vrd::STATUS_OK, status);
    const std::vector<std::wstring> lines = adaptorLines(handler);
    ASSERT_EQ(5u, lines.size()) << round;
    size_t sevenZip = 0;
    for (const auto& line : lines)
      if (line.find(L"SevenZip") != std::wstring::npos) {
        ++sevenZip;
        EXPECT_NE(std::wstring::npos, line.find(L"(2.0)")) << std::string(line.begin(), line.end());
      } else {
        EXPECT_NE(std::wstring::npos, line.find(L"(1.0)")) << std::string(line.begin(), line.end());
      }
    EXPECT_EQ(2u, sevenZip);
    handle->destroy();
  }
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&handler));
}

// The error-level texts among the recorded lines.
std::vector<std::wstring> errorTexts(const vrdtest::RecordingLogHandler& handler) {
  std::vector<std::wstring> texts;
  for (const auto& record : handler.records())
    if (record.level >= vrd::LOG_ERROR)
      texts.push_back(record.text);
  return texts;
}

// Test that the default resolve of the chosen adaptor opens bin/city.srb inside a package and the core's rule
// decoder makes one rule-file content of it: cleanly for a good file, with the linker's error logged for one whose
// attribute type the runtime cannot hold.
TEST(AdaptorsLoading, ResolveDecodesRuleFileInPackage) {
  struct Case {
    const char* fixture;
    std::vector<std::wstring> errors;
  };
  const Case cases[] = {
      {"Simple", {}},
      {"IntAttr", {L"Attribute Default$n has unknown type 4"}},
  };
  vrdtest::RecordingLogHandler handler;
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  const std::wstring folder = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {folder.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_INFO, &status);
  ASSERT_NE(nullptr, handle);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    vrdtest::TempFolder temp;
    vrdtest::writeFile(temp.path() / "contents" / "bin" / "city.srb",
                       vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/" + c.fixture + ".srb"));
    vrdtest::make7z(temp.path() / "contents", temp.path() / "pkg.qbx");
    const std::shared_ptr<vrdx::URI> uri = vrdtest::itemURI(L"qbx", temp.path() / "pkg.qbx", "bin/city.srb");
    handler.clear();

    const std::shared_ptr<vrdx::StreamAdaptor> adaptor = vrdx::ExtensionManager::instance().createStreamAdaptor(uri);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    adaptor->resolve(results, nullptr, uri->wstring(), vrd::CT_SRB, nullptr, warnings);
    ASSERT_EQ(1u, results.size());
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<vrdx::SRB>(results[0]));
    EXPECT_EQ(c.errors, errorTexts(handler));
  }
  handle->destroy();
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&handler));
}

// Test a rule package with a manifest through the loaded plug-in: without a
// folder the map points into the package; unpacked, every key maps to a file
// of the folder whose bytes equal what 7zz extracts for its entry.
TEST(AdaptorsLoading, PackageMapWithAndWithoutUnpacking) {
  const std::wstring plugins = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {plugins.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
  ASSERT_NE(nullptr, handle);

  vrdtest::TempFolder temp;
  const std::vector<std::pair<std::string, std::string>> items = {
      {"assets/roof tile.jpg", "jpeg bytes"}, {"assets/a.obj", "v 0 0 0\n"}, {"bin/city.srb", std::string(5000, 'c')}};
  for (const auto& [name, bytes] : items)
    vrdtest::writeFile(temp.path() / "contents" / name, bytes);
  vrdtest::writeFile(temp.path() / "contents" / ".resolvemap.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resolvemap>"
                     "<entry key='roof' value='assets/roof tile.jpg'/><entry key='model' value='assets/a.obj'/>"
                     "<entry key='rules' value='bin/city.srb'/></resolvemap>\n");
  const std::filesystem::path package = temp.path() / "city.qbx";
  vrdtest::make7z(temp.path() / "contents", package);
  const std::wstring packageURI = vrdtest::fileURI(package)->wstring();

  const vrd::ResolveMap* packed = vrd::createResolveMap(packageURI.c_str(), nullptr, &status);
  ASSERT_NE(nullptr, packed);
  const auto packedEntries = vrdtest::entriesOf(packed); // releases the map
  ASSERT_EQ(3u, packedEntries.size());
  EXPECT_EQ(L"qbx:" + packageURI + L"!/assets/roof%20tile.jpg", packedEntries.at(L"roof"));

  const std::filesystem::path folder = temp.path() / "out";
  const vrd::ResolveMap* unpacked =
      vrd::createResolveMap(packageURI.c_str(), vrdtest::wide(folder.string()).c_str(), &status);
  ASSERT_NE(nullptr, unpacked) << status;
  const auto entries = vrdtest::entriesOf(unpacked);
  const std::map<std::wstring, std::string> itemOfKey = {
      {L"roof", "assets/roof tile.jpg"}, {L"model", "assets/a.obj"}, {L"rules", "bin/city.srb"}};
  ASSERT_EQ(itemOfKey.size(), entries.size());
  EXPECT_EQ(L"file:" + vrdtest::wide(folder.string()) + L"/city.qbx/assets/roof_tile.jpg", entries.at(L"roof"));
  for (const auto& [key, item] : itemOfKey) {
    const std::string path = vrdx::URIUtils::percentDecode(vrdx::URI::create(entries.at(key))->string().substr(5));
    EXPECT_EQ(vrdtest::oracle7zBytes(package, item), vrdtest::readFile(path)) << item;
  }
  handle->destroy();
}

} // namespace
