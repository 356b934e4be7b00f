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

/// Appends the bytes of the file at \p path to \p bytes. Reads in blocks:
/// oracle tests read thousands of files of megabytes, which a character at a
/// time through a stream iterator makes the bulk of their run time.
template <typename Bytes> void appendFileBytes(const std::filesystem::path& path, Bytes& bytes) {
  std::ifstream in(path, std::ios::binary);
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.insert(bytes.end(), block, block + in.gcount());
}

/// The bytes of the file at \p path; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::string bytes;
  appendFileBytes(path, bytes);
  return bytes;
}

/// readFile as a byte vector.
inline std::vector<unsigned char> readBytes(const std::filesystem::path& path) {
  std::vector<unsigned char> bytes;
  appendFileBytes(path, bytes);
  return bytes;
}

/// Writes \p bytes to the file at \p path, replacing it.
inline void writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_TESTFILES_H
