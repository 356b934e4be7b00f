//===- tests/codecs/usd/UsdzWriterTest.cpp - USDZ packages read by python's zipfile ===//
#include "GoldenLayer.h"
#include "TempDir.h"

#include "codecs/usd/usdio/Stage.h"
#include "codecs/usd/usdio/UsdzWriter.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

void writeText(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The package as zipfile reads it; a JSON null when it is no zip archive.
nlohmann::json readPackage(const std::string& package) {
  const std::pair<int, std::string> run = usdtest::runOracleScript(VRD_USDZ_CHECK_SCRIPT, {package});
  if (run.first != 0) {
    ADD_FAILURE() << run.second;
    return nullptr;
  }
  return nlohmann::json::parse(run.second);
}

nlohmann::json crateModel(const std::string& file) {
  const std::pair<int, std::string> run = usdtest::runOracleScript(VRD_CRATE_READER_SCRIPT, {file});
  EXPECT_EQ(0, run.first) << run.second;
  return run.first == 0 ? nlohmann::json::parse(run.second) : nlohmann::json();
}

} // namespace

// Test a package of a crate layer, an empty file, a non-ASCII texture name and names of every length modulo
// 64 (so the padding takes every size, including the gaps below a record's own four bytes): every entry is
// stored, its data starts at a multiple of 64, its name carries the UTF-8 flag, the CRCs check, the first entry
// is the root layer and the layer reads, straight from the package, to the model of the file it came from.
TEST(UsdzWriter, EntriesAreStoredAlignedAndReadBack) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  usdtest::TempDir dir;
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file("root.usdc"));
  ASSERT_TRUE(stage);
  usdtest::buildGoldenLayer(*stage);
  stage->save();
  writeText(dir.file("empty.bin"), "");
  writeText(dir.file("fa\xC3\xA7" "ade.png"), std::string(1000, '\x89'));

  std::vector<std::pair<std::string, std::string>> files = {
      {dir.file("root.usdc"), "root.usdc"},
      {dir.file("empty.bin"), "assets/empty.usda"},
      {dir.file("fa\xC3\xA7" "ade.png"), "assets/textures/fa\xC3\xA7" "ade.png"},
  };
  for (int length = 1; length <= 64; ++length) {
    const std::string name = "n" + std::to_string(length);
    writeText(dir.file(name.c_str()), std::string(size_t(length) * 7, char('a' + length % 26)));
    files.emplace_back(dir.file(name.c_str()), "pad/" + std::string(size_t(length), 'x') + ".png");
  }

  const std::string package = dir.file("out.usdz");
  usdio::UsdzWriter writer = usdio::UsdzWriter::createNew(package);
  ASSERT_TRUE(writer);
  for (const auto& [source, inner] : files)
    EXPECT_EQ(inner, writer.addFile(source, inner));
  ASSERT_TRUE(writer.save());
  EXPECT_FALSE(writer.save());

  const nlohmann::json read = readPackage(package);
  ASSERT_TRUE(read.is_object());
  EXPECT_TRUE(read["testzip"].is_null()) << read["testzip"];
  ASSERT_EQ(files.size(), read["entries"].size());
  for (size_t i = 0; i < files.size(); ++i) {
    const nlohmann::json& entry = read["entries"][i];
    SCOPED_TRACE(files[i].second);
    EXPECT_EQ(files[i].second, entry["name"].get<std::string>());
    EXPECT_TRUE(entry["stored"].get<bool>());
    EXPECT_TRUE(entry["aligned"].get<bool>());
    EXPECT_TRUE(entry["utf8"].get<bool>());
    EXPECT_EQ(std::filesystem::file_size(files[i].first), entry["size"].get<uint64_t>());
  }
  EXPECT_EQ(crateModel(dir.file("root.usdc")), read["layers"]["root.usdc"]);
}

// Test the refusals: a package in a missing folder, a missing source, a folder as source, an empty, a NUL-holding
// or a repeated name, and an entry the seam reports as one byte above the 32-bit limit (refused before it is
// read: the source does not exist). None of them spoils the package: the next entry is added and it reads.
TEST(UsdzWriter, RefusalsLeaveAValidPackage) {
  usdtest::TempDir dir;
  EXPECT_FALSE(usdio::UsdzWriter::createNew(dir.file("missing/out.usdz")));
  writeText(dir.file("a.usda"), "#usda 1.0\n");

  usdio::UsdzWriter writer = usdio::UsdzWriter::createNew(dir.file("out.usdz"));
  ASSERT_TRUE(writer);
  EXPECT_EQ("a.usda", writer.addFile(dir.file("a.usda"), "a.usda"));
  EXPECT_EQ("", writer.addFile(dir.file("none.usda"), "none.usda"));
  EXPECT_EQ("", writer.addFile(dir.path().string(), "dir.usda"));
  EXPECT_EQ("", writer.addFile(dir.file("a.usda"), ""));
  EXPECT_EQ("", writer.addFile(dir.file("a.usda"), std::string("x\0y", 3)));
  EXPECT_EQ("", writer.addFile(dir.file("a.usda"), "a.usda"));

  std::vector<std::string> probed;
  writer.setSizeProbe([&probed](const std::string& source) -> std::optional<uint64_t> {
    probed.push_back(source);
    return uint64_t(0x100000000);
  });
  EXPECT_EQ("", writer.addFile(dir.file("huge.png"), "huge.png"));
  EXPECT_EQ(std::vector<std::string>{dir.file("huge.png")}, probed);
  writer.setSizeProbe(nullptr);
  EXPECT_EQ("b.usda", writer.addFile(dir.file("a.usda"), "b.usda"));
  ASSERT_TRUE(writer.save());

  VRD_REQUIRE_PYTHON();
  const nlohmann::json read = readPackage(dir.file("out.usdz"));
  ASSERT_TRUE(read.is_object());
  EXPECT_TRUE(read["testzip"].is_null());
  ASSERT_EQ(2u, read["entries"].size());
  EXPECT_EQ("a.usda", read["entries"][0]["name"]);
  EXPECT_EQ("b.usda", read["entries"][1]["name"]);
}

// Test that a package never saved, by a writer moved from or destroyed, is removed, and a saved one is kept.
TEST(UsdzWriter, UnsavedPackagesAreRemoved) {
  usdtest::TempDir dir;
  writeText(dir.file("a.usda"), "#usda 1.0\n");
  {
    usdio::UsdzWriter first = usdio::UsdzWriter::createNew(dir.file("unsaved.usdz"));
    ASSERT_TRUE(first);
    EXPECT_EQ("a.usda", first.addFile(dir.file("a.usda"), "a.usda"));
    usdio::UsdzWriter second = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_TRUE(std::filesystem::exists(dir.file("unsaved.usdz")));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("unsaved.usdz")));
  {
    usdio::UsdzWriter writer = usdio::UsdzWriter::createNew(dir.file("empty.usdz"));
    ASSERT_TRUE(writer.save());
  }
  EXPECT_EQ(22u, std::filesystem::file_size(dir.file("empty.usdz")));
}
