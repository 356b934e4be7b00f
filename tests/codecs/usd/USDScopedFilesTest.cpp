//===- tests/codecs/usd/USDScopedFilesTest.cpp - Temporary folders of the encoder ===//
#include "FreshTmpDir.h"

#include "codecs/usd/USDScopedFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

bool isLowerHex(const std::string& text) { return text.find_first_not_of("0123456789abcdef") == std::string::npos; }

} // namespace

using USDScopedFiles = usdtest::FreshTmpDir;

// Test the name: the prefix, four groups of four digits taken from the random word high nibble first, the
// extension, in the folder TMPDIR names; the default source gives fresh lower-case digits; nothing is created.
TEST_F(USDScopedFiles, UniqueTempPathsFollowThePattern) {
  const usd::TempNameRandom fixed = [] { return uint64_t(0x0123456789abcdefULL); };
  EXPECT_EQ(tmp() / "vrd_encoder_usdz_0123_4567_89ab_cdef.usdz",
            usd::makeUniqueTempPath("vrd_encoder_usdz", ".usdz", fixed));

  const std::string first = usd::makeUniqueTempPath("vrd_encoder_usd", "").filename().string();
  const std::string second = usd::makeUniqueTempPath("vrd_encoder_usd", "").filename().string();
  EXPECT_NE(first, second);
  ASSERT_EQ(std::string("vrd_encoder_usd_").size() + 19, first.size()) << first;
  for (size_t group = 0; group < 4; ++group) {
    const size_t at = std::string("vrd_encoder_usd").size() + group * 5;
    EXPECT_EQ('_', first[at]) << first;
    EXPECT_TRUE(isLowerHex(first.substr(at + 1, 4))) << first;
  }
  EXPECT_EQ(0u, entries());
}

// Test the folders: made under TMPDIR with the name and six more characters, private to the user, unique even
// when the random source repeats itself; removed with their content when the owner goes, unless kept.
TEST_F(USDScopedFiles, ScopedDirsAreFreshAndGoWithTheirOwner) {
  const usd::TempNameRandom fixed = [] { return uint64_t(0xfedcba9876543210ULL); };
  std::filesystem::path kept;
  {
    std::unique_ptr<usd::USDScopedDir> first = usd::createScopedDir("vrd_encoder_usd", false, fixed);
    std::unique_ptr<usd::USDScopedDir> second = usd::createScopedDir("vrd_encoder_usd", false, fixed);
    std::unique_ptr<usd::USDScopedDir> keep = usd::createScopedDir("vrd_encoder_usdz", true, fixed);
    ASSERT_TRUE(first && second && keep);
    EXPECT_NE(first->getPath(), second->getPath());
    const std::filesystem::path path(first->getPath());
    EXPECT_EQ(tmp(), path.parent_path());
    const std::string name = path.filename().string();
    EXPECT_EQ(0u, name.rfind("vrd_encoder_usd_fedc_ba98_7654_3210", 0)) << name;
    EXPECT_EQ(std::string("vrd_encoder_usd_fedc_ba98_7654_3210").size() + 6, name.size()) << name;
    struct stat info;
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0700u, info.st_mode & 0777u);
    std::filesystem::create_directories(path / "city" / "layers");
    std::ofstream(path / "city" / "layers" / "a.usdc") << "x";
    kept = std::filesystem::path(keep->getPath());
    std::ofstream(kept / "city.usdz") << "x";
    EXPECT_FALSE(first->isKept());
    EXPECT_TRUE(keep->isKept());
    EXPECT_EQ(3u, entries());
  }
  EXPECT_EQ(1u, entries());
  EXPECT_TRUE(std::filesystem::exists(kept / "city.usdz"));
}

// Test that a TMPDIR that is no folder makes the creation throw the file system's error.
TEST_F(USDScopedFiles, MissingTempFolderThrows) {
  setenv("TMPDIR", (tmp() / "missing").c_str(), 1);
  EXPECT_THROW(usd::createScopedDir("vrd_encoder_usd", false), std::filesystem::filesystem_error);
}
