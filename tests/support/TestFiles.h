//===- support/TestFiles.h - Temporary folders and file contents ----------===//
#ifndef VRD_TESTS_SUPPORT_TESTFILES_H
#define VRD_TESTS_SUPPORT_TESTFILES_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace vrdtest {

/// A fresh folder "<prefix>XXXXXX" under the temporary folder, removed with
/// everything in it. Throws std::runtime_error when it cannot be made.
class TempFolder {
public:
  explicit TempFolder(const char* prefix = "vrd-test-") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

/// The bytes of the file at \p path; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// readFile as a byte vector.
inline std::vector<unsigned char> readBytes(const std::filesystem::path& path) {
  const std::string text = readFile(path);
  return std::vector<unsigned char>(text.begin(), text.end());
}

/// Writes \p bytes to the file at \p path, replacing it.
inline void writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_TESTFILES_H
