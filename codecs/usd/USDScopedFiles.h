//===- codecs/usd/USDScopedFiles.h - Temporary files and folders bound to an owner ===//
//
// The package reader opens packages by file name only, while the core hands
// out URIs and streams: a package that is no local file is copied into a
// temporary file that goes with its last owner. The encoder stages its layers
// and packages in folders that must not outlive the run, whatever way it
// ends. Everything temporary is created exclusively under a random name, so
// nothing that another user or process put in the temporary folder is ever
// written to, followed or removed.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDSCOPEDFILES_H
#define VRD_CODECS_USD_USDSCOPEDFILES_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace vrdx {
class URI;
} // namespace vrdx

namespace usd {

/// A source of random 64-bit words for temporary names.
using TempNameRandom = std::function<uint64_t()>;

class USDScopedBase {
public:
  explicit USDScopedBase(std::wstring path) : mPath(std::move(path)) {}
  virtual ~USDScopedBase() = default;
  USDScopedBase(const USDScopedBase&) = delete;
  USDScopedBase& operator=(const USDScopedBase&) = delete;

  const std::wstring& getPath() const { return mPath; }

protected:
  std::wstring mPath;
};

class USDScopedFile : public USDScopedBase {
public:
  USDScopedFile(std::wstring path, bool keep) : USDScopedBase(std::move(path)), mKeep(keep ? 1 : 0) {}
  /// Removes the file unless kept; a failure is a warning "USD decoder:
  /// failed to delete temporary file at <path>: <why>".
  ~USDScopedFile() override;

  bool isKept() const { return mKeep != 0; }

private:
  int32_t mKeep;
};

class USDScopedDir : public USDScopedBase {
public:
  USDScopedDir(std::wstring path, bool keep) : USDScopedBase(std::move(path)), mKeep(keep ? 1 : 0) {}
  /// Removes the folder and everything below it unless kept; a failure is a
  /// warning "USD: failed to delete temporary directory at <path>: <why>".
  ~USDScopedDir() override;

  bool isKept() const { return mKeep != 0; }

private:
  int32_t mKeep;
};

/// The temporary folder / (prefix + "_" + four groups of four lower-case
/// hexadecimal digits joined by "_" + extension). Nothing is created. The
/// digits come from \p random, by default a per-thread generator seeded from
/// the system's random device.
std::filesystem::path makeUniqueTempPath(const std::string& prefix, const std::string& extension,
                                         const TempNameRandom& random = TempNameRandom());

/// A local file with the content of \p uri: a file URI's own path, kept; for
/// any other URI a new temporary file "vrd_decoder_<digits><extension>"
/// holding the stream of its adaptor, removed with the last owner. A stream
/// that cannot be opened logs "Could not open stream for <uri>", a copy that
/// cannot be made logs an error; both throw vrdx::StatusException 8. A
/// failed write throws std::runtime_error (see dumpStreamToFile).
std::shared_ptr<USDScopedFile> createScopedFile(const std::shared_ptr<vrdx::URI>& uri,
                                                const TempNameRandom& random = TempNameRandom());

/// Copies what remains of \p stream into a new file at \p path, created
/// exclusively (mode 0600, never through a link). Answers false, leaving it
/// untouched, when anything exists at the path ("USD decoder: refusing to dump
/// stream into existing file at <path>") or the file cannot be created. A
/// stream that goes bad, or a write or close that fails, logs "USD decoder:
/// error while writing stream into file at <path>", removes the partial file
/// and throws std::runtime_error "USD decoder: error while writing stream
/// into file".
bool dumpStreamToFile(const std::filesystem::path& path, std::istream& stream);

/// Creates a new folder, exclusively, named makeUniqueTempPath(prefix, "")
/// followed by six more random characters; throws
/// std::filesystem::filesystem_error when it cannot.
std::unique_ptr<USDScopedDir> createScopedDir(const std::string& prefix, bool keep,
                                              const TempNameRandom& random = TempNameRandom());

} // namespace usd

#endif // VRD_CODECS_USD_USDSCOPEDFILES_H
