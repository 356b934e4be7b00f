//===- tests/codecs/usd/USDOutputTest.cpp - Delivering and packing a run's files ===//
#include "RecordingOutputCallbacks.h"
#include "TempDir.h"

#include "codecs/usd/USDOutput.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/PythonOracle.h"

#include "vrdx/StatusException.h"

#include <boost/locale/encoding_utf.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// path::wstring() converts through the C locale, which refuses non-ASCII names.
std::wstring wide(const std::filesystem::path& path) {
  return boost::locale::conv::utf_to_utf<wchar_t>(path.string(), boost::locale::conv::skip);
}

void writeBytes(const std::filesystem::path& path, size_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < size; ++i)
    out.put(static_cast<char>((i * 7 + size) & 0xFF));
}

// The status thrown by \p run, and the error lines it logged.
template <typename Run> std::pair<vrd::Status, std::vector<std::wstring>> failure(Run run) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
  vrd::Status status = vrd::STATUS_OK;
  try {
    run();
  } catch (const vrdx::StatusException& e) {
    status = e.getStatus();
  }
  return {status, log.texts()};
}

std::wstring status(vrd::Status s) {
  const std::string text = vrd::getStatusDescription(s);
  return std::wstring(text.begin(), text.end());
}

} // namespace

// Test delivery: each file under its path relative to the output root with "/", the encoder id, its content type,
// string encoding 0 and open mode 0, bytes equal to the file, closed; the chunk splits a file of two whole chunks
// into writes of 4, 4 and 0 KiB, a file of a chunk and a half into 4 and 2 KiB, and an empty file into one empty
// write. The real chunk is 128 MiB.
TEST(USDOutput, FilesArriveNamedAndInChunks) {
  EXPECT_EQ(134217728u, usd::StreamChunk::kDefaultSize);
  usdtest::TempDir dir;
  const std::filesystem::path root = dir.path() / "root";
  const std::vector<std::pair<std::filesystem::path, size_t>> files = {
      {root / "city" / "city.usdc", 8192},
      {root / "city" / "assets" / "textures" / "fa\xC3\xA7" "ade.png", 6144},
      {root / "city" / "layers" / "empty.usdc", 0}};
  for (const auto& [path, size] : files)
    writeBytes(path, size);
  usdtest::RecordingOutputCallbacks callbacks;
  usd::StreamChunk chunk(4096);
  for (const auto& [path, size] : files)
    usd::streamFileToCallbacks(callbacks, {wide(path), size == 6144 ? vrd::CT_TEXTURE : vrd::CT_GEOMETRY},
                               wide(root), chunk);

  ASSERT_EQ(3u, callbacks.outputs.size());
  const std::wstring names[] = {L"city/city.usdc", L"city/assets/textures/fa\u00e7ade.png", L"city/layers/empty.usdc"};
  const std::vector<size_t> writes[] = {{4096, 4096, 0}, {4096, 2048}, {0}};
  for (size_t i = 0; i < 3; ++i) {
    const usdtest::RecordingOutputCallbacks::Output& output = callbacks.outputs[i];
    EXPECT_EQ(L"com.ostrell.vrd.codecs.USDEncoder", output.encoderId);
    EXPECT_EQ(i == 1 ? vrd::CT_TEXTURE : vrd::CT_GEOMETRY, output.contentType);
    EXPECT_EQ(names[i], output.name);
    EXPECT_EQ(0, output.encoding);
    EXPECT_EQ(0, output.openMode);
    EXPECT_EQ(usdtest::readFile(files[i].first.string()), output.bytes);
    EXPECT_EQ(writes[i], output.writes);
    EXPECT_TRUE(output.closed);
  }
}

// Test the failures of delivery: a missing file (11, before any callback), a host that refuses to open, to write
// or to close (its status, with the handle and the status text in the error line); an earlier file stays
// delivered.
TEST(USDOutput, DeliveryFailuresNameTheFileAndTheStatus) {
  usdtest::TempDir dir;
  writeBytes(dir.path() / "a.usdc", 100);
  const std::string file = (dir.path() / "a.usdc").string();
  struct Case {
    const char* what;
    vrd::Status open, write, close;
    std::wstring line;
  };
  const std::wstring path(file.begin(), file.end());
  const std::vector<Case> cases = {
      {"open", vrd::STATUS_COULD_NOT_OPEN_FILE, vrd::STATUS_OK, vrd::STATUS_OK,
       L"Unable to open a callback handle for file " + path + L": status = " + status(vrd::STATUS_COULD_NOT_OPEN_FILE)},
      {"write", vrd::STATUS_OK, vrd::STATUS_FILE_WRITE_FAILED, vrd::STATUS_OK,
       L"Unable to write to callback handle 102 for file " + path + L": status = " +
           status(vrd::STATUS_FILE_WRITE_FAILED)},
      {"close", vrd::STATUS_OK, vrd::STATUS_OK, vrd::STATUS_UNSPECIFIED_ERROR,
       L"Unable to close callback handle 102 for file " + path + L": status = " +
           status(vrd::STATUS_UNSPECIFIED_ERROR)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    usdtest::RecordingOutputCallbacks callbacks;
    usd::StreamChunk chunk(64);
    usd::streamFileToCallbacks(callbacks, {path, vrd::CT_GEOMETRY}, dir.path().wstring(), chunk);
    callbacks.failAt = 1;
    callbacks.failOpen = c.open;
    callbacks.failWrite = c.write;
    callbacks.failClose = c.close;
    const auto [thrown, lines] = failure(
        [&] { usd::streamFileToCallbacks(callbacks, {path, vrd::CT_GEOMETRY}, dir.path().wstring(), chunk); });
    EXPECT_EQ(c.open != 0 ? c.open : c.write != 0 ? c.write : c.close, thrown);
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::wstring::npos, lines[0].find(c.line)) << lines[0];
    EXPECT_TRUE(callbacks.outputs[0].closed);
    EXPECT_EQ(std::string(usdtest::readFile(file)), callbacks.outputs[0].bytes);
  }

  usdtest::RecordingOutputCallbacks callbacks;
  usd::StreamChunk chunk(64);
  const std::wstring missing = (dir.path() / "missing.usdc").wstring();
  const auto [thrown, lines] =
      failure([&] { usd::streamFileToCallbacks(callbacks, {missing, vrd::CT_GEOMETRY}, dir.path().wstring(), chunk); });
  EXPECT_EQ(vrd::STATUS_FILE_READ_FAILED, thrown);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos, lines[0].find(L"Unable to open temporary file at " + missing)) << lines[0];
  EXPECT_TRUE(callbacks.outputs.empty());
}

// Test relative paths with the temp folder reached through a symbolic link: the base through the link and the
// target through the real folder (and the other way round), files that do not exist yet, and a target above.
TEST(USDOutput, RelativePathsSeeThroughLinks) {
  usdtest::TempDir dir;
  std::filesystem::create_directories(dir.path() / "real" / "city" / "layers");
  std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  const std::string real = (dir.path() / "real").string();
  const std::string link = (dir.path() / "link").string();
  EXPECT_EQ("layers/b.usdc", usd::relativePath(link + "/city", real + "/city/layers/b.usdc"));
  EXPECT_EQ("layers/b.usdc", usd::relativePath(real + "/city", link + "/city/layers/b.usdc"));
  EXPECT_EQ("city/assets/textures/t.png", usd::relativePath(link, real + "/city/assets/textures/t.png"));
  EXPECT_EQ("../assets/p.usdc", usd::relativePath(link + "/city/layers", real + "/city/assets/p.usdc"));
}

// Test packing: entries in list order under their paths relative to the staging folder, "/" inside, the root
// layer first, all stored and aligned as zipfile reads them.
TEST(USDOutput, PackagesHoldTheFilesInListOrder) {
  VRD_REQUIRE_PYTHON();
  usdtest::TempDir dir;
  const std::filesystem::path staging = dir.path() / "staging";
  const std::vector<std::filesystem::path> files = {staging / "city.usdc", staging / "assets" / "materials.usdc",
                                                    staging / "layers" / "a.usdc",
                                                    staging / "assets" / "textures" / "t.png"};
  for (const std::filesystem::path& file : files)
    writeBytes(file, 300);
  std::vector<usd::OutputFile> list;
  for (const std::filesystem::path& file : files)
    list.push_back({file.wstring(), vrd::CT_GEOMETRY});
  usd::writeUSDZ((dir.path() / "city.usdz").wstring(), staging.wstring(), list);
  const std::pair<int, std::string> run = usdtest::runOracleScript(VRD_USDZ_CHECK_SCRIPT, {dir.file("city.usdz")});
  ASSERT_EQ(0, run.first) << run.second;
  const nlohmann::json read = nlohmann::json::parse(run.second);
  EXPECT_TRUE(read["testzip"].is_null());
  const char* names[] = {"city.usdc", "assets/materials.usdc", "layers/a.usdc", "assets/textures/t.png"};
  ASSERT_EQ(4u, read["entries"].size());
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(names[i], read["entries"][i]["name"].get<std::string>());
    EXPECT_TRUE(read["entries"][i]["stored"].get<bool>());
    EXPECT_TRUE(read["entries"][i]["aligned"].get<bool>());
  }
}

// Test the failures of packing: a package that cannot be created (8), a missing file and an entry above 4 GiB
// (10, refused before it is read: the seam reports the size of a file that does not exist).
TEST(USDOutput, PackingFailuresNameTheFile) {
  usdtest::TempDir dir;
  writeBytes(dir.path() / "city.usdc", 10);
  const std::wstring root = (dir.path() / "city.usdc").wstring();
  const std::wstring missing = (dir.path() / "missing.usdc").wstring();
  const std::wstring huge = (dir.path() / "huge.png").wstring();
  const std::wstring badPackage = (dir.path() / "no" / "city.usdz").wstring();
  const std::wstring package = (dir.path() / "city.usdz").wstring();

  auto [thrown, lines] = failure([&] { usd::writeUSDZ(badPackage, dir.path().wstring(), {{root}}); });
  EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, thrown);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos, lines[0].find(L"Unable to open file for writing to USDZ at " + badPackage));

  std::tie(thrown, lines) = failure([&] { usd::writeUSDZ(package, dir.path().wstring(), {{root}, {missing}}); });
  EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED, thrown);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos, lines[0].find(L"Failed to add file to USDZ: " + missing));

  const usdio::UsdzWriter::SizeProbe probe = [](const std::string& source) -> std::optional<uint64_t> {
    return source.find("huge") != std::string::npos ? uint64_t(5) << 30 : uint64_t(10);
  };
  std::tie(thrown, lines) = failure([&] { usd::writeUSDZ(package, dir.path().wstring(), {{root}, {huge}}, probe); });
  EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED, thrown);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos, lines[0].find(L"Failed to add file to USDZ: " + huge));
  EXPECT_FALSE(std::filesystem::exists(package));
}
