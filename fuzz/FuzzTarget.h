//===- fuzz/FuzzTarget.h - What every fuzz target defines and may use -----===//
//
// Each target is one .cpp defining LLVMFuzzerTestOneInput. With clang it links
// libFuzzer's main; with g++ it links RegressionMain.cpp, which replays the
// corpus and the regression files, so both builds run the same function.
//
// A target catches only the exceptions its API documents: anything else
// escapes, aborts the run and is a finding.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_FUZZ_FUZZTARGET_H
#define VRD_FUZZ_FUZZTARGET_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace vrdfuzz {

/// A file of this process under the temporary folder, rewritten for every
/// input and removed when the process ends normally. Its name ends in
/// \p extension, which the code under test looks at.
class ScratchFile {
public:
  explicit ScratchFile(const std::string& extension);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  /// Replaces the file's contents with \p bytes; throws std::runtime_error
  /// when the file cannot be written (a fault of the machine, not a finding).
  void write(std::string_view bytes) const;
  const std::filesystem::path& path() const { return mPath; }

private:
  std::filesystem::path mFolder;
  std::filesystem::path mPath;
};

/// The bytes as one wide character each (0-255), the way a host that widens
/// Latin-1 text would pass them.
std::wstring widenBytes(std::string_view bytes);

/// The bytes as 32-bit little-endian wchar_t values (a partial last group is
/// dropped), so every wide value reaches the code, invalid ones included.
std::wstring bytesAsWideCharacters(std::string_view bytes);

/// Splits \p bytes at every occurrence of \p separator.
std::vector<std::string_view> splitInput(std::string_view bytes, std::string_view separator);

} // namespace vrdfuzz

#endif // VRD_FUZZ_FUZZTARGET_H
