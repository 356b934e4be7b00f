//===- codecs/usd/USDScopedFiles.h - Temporary folders bound to an owner --===//
//
// The encoder stages its layers and packages in folders that must not
// outlive the run, whatever way it ends. A scoped folder is removed with
// everything below it when its owner goes away, unless it is kept.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDSCOPEDFILES_H
#define VRD_CODECS_USD_USDSCOPEDFILES_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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

/// Creates a new folder, exclusively, named makeUniqueTempPath(prefix, "")
/// followed by six more random characters; throws
/// std::filesystem::filesystem_error when it cannot.
std::unique_ptr<USDScopedDir> createScopedDir(const std::string& prefix, bool keep,
                                              const TempNameRandom& random = TempNameRandom());

} // namespace usd

#endif // VRD_CODECS_USD_USDSCOPEDFILES_H
