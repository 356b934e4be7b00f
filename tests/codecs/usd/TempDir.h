//===- tests/codecs/usd/TempDir.h - A private folder for written layers ---===//
#ifndef VRD_TESTS_CODECS_USD_TEMPDIR_H
#define VRD_TESTS_CODECS_USD_TEMPDIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace usdtest {

/// Made with mkdtemp under the temp folder, removed with everything in it.
class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrd-usd-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
  }
  ~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const char* name) const { return (mPath / name).string(); }
  const std::filesystem::path& path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

inline std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace usdtest

#endif // VRD_TESTS_CODECS_USD_TEMPDIR_H
