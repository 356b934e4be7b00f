//===- tests/codecs/usd/FreshTmpDir.h - A fresh TMPDIR for one test --------===//
#ifndef VRD_TESTS_CODECS_USD_FRESHTMPDIR_H
#define VRD_TESTS_CODECS_USD_FRESHTMPDIR_H

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

namespace usdtest {

// Points TMPDIR at a fresh folder for one test and restores it afterwards.
class FreshTmpDir : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR"))
      mOld = old;
    mDir.emplace();
    setenv("TMPDIR", mDir->path().c_str(), 1);
  }
  void TearDown() override {
    if (mOld)
      setenv("TMPDIR", mOld->c_str(), 1);
    else
      unsetenv("TMPDIR");
    mDir.reset();
  }
  const std::filesystem::path& tmp() const { return mDir->path(); }

  size_t entries() const {
    return size_t(std::distance(std::filesystem::directory_iterator(tmp()), std::filesystem::directory_iterator()));
  }

private:
  std::optional<TempDir> mDir;
  std::optional<std::string> mOld;
};

} // namespace usdtest

#endif // VRD_TESTS_CODECS_USD_FRESHTMPDIR_H
