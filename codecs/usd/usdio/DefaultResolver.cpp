//===- codecs/usd/usdio/DefaultResolver.cpp - Assets on the file system ---===//
#include "codecs/usd/usdio/DefaultResolver.h"

#include "codecs/usd/usdio/PackagePaths.h"
#include "codecs/usd/usdio/UsdzReader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace usdio {

namespace fs = std::filesystem;

namespace {

// Looks at the prefix alone: "./a.usd" and "../a.usd" match, while "tex/../a.usd" does not.
bool isFileRelative(const std::string& path) {
  return path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0;
}

// Works on the text without touching the disk, so symbolic links are not followed:
// "a/./b/../c.usd" becomes "a/c.usd".
std::string normalised(const fs::path& path) {
  return path.lexically_normal().generic_string();
}

// The error_code overload keeps a failed lookup from throwing; it counts as absent, and so does a
// folder.
bool exists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The outer file anchored, the packaged path kept.
template <typename Outer> std::string withOuter(const std::string& path, Outer outer) {
  if (!isPackageRelativePath(path))
    return outer(path);
  const auto [file, inner] = splitPackageRelativePathOuter(path);
  const std::string anchored = outer(file);
  // An empty outer path means failure and stays empty, so callers can test the whole result with
  // empty() instead of getting an inner path without a file.
  return anchored.empty() ? std::string() : joinPackageRelativePath(anchored, inner);
}

std::string anchored(const std::string& assetPath, const std::string& anchor, bool checkExistence) {
  if (assetPath.empty())
    return std::string();
  const fs::path path(assetPath);
  if (path.is_absolute() || anchor.empty())
    return normalised(path);
  // The anchor may itself name a file inside a package: its outer file anchors.
  const std::string anchorFile = splitPackageRelativePathOuter(anchor).first;
  // For example, "../tex/a.png" with the anchor "/s/shots/a.usda" becomes "/s/tex/a.png".
  const std::string beside = normalised(fs::path(anchorFile).parent_path() / path);
  // The order of the tests matters: the disk is consulted only for a bare relative path when
  // checkExistence is set.
  if (isFileRelative(assetPath) || !checkExistence || exists(beside))
    return beside;
  return normalised(path);
}

// Owns the open stream: the destructor closes it if close() was not called, but then nobody learns
// whether that succeeded.
class FileAsset final : public WritableAsset {
public:
  explicit FileAsset(FILE* file) : mFile(file) {}
  ~FileAsset() override {
    if (mFile != nullptr)
      std::fclose(mFile);
  }
  // Seeks before each write, so calls may come in any order of offsets. A closed stream or a
  // failed seek gives 0, and a partial write gives the smaller count.
  size_t write(const void* data, size_t count, size_t offset) override {
    if (mFile == nullptr || fseeko(mFile, static_cast<off_t>(offset), SEEK_SET) != 0)
      return 0;
    return std::fwrite(data, 1, count, mFile);
  }
  bool close() override {
    if (mFile == nullptr)
      return false;
    const bool ok = std::fclose(mFile) == 0;
    // fclose ends the stream even when it fails, so the pointer is cleared either way; otherwise
    // the destructor would close it a second time.
    mFile = nullptr;
    return ok;
  }

private:
  FILE* mFile;
};

} // namespace

std::string DefaultResolver::createIdentifier(const std::string& assetPath, const std::string& anchor) const {
  return withOuter(assetPath, [&](const std::string& file) { return anchored(file, anchor, true); });
}

// Skips the existence check, since a file about to be created need not be there: a bare
// "tex/a.png" is placed beside the anchor regardless.
std::string DefaultResolver::createIdentifierForNewAsset(const std::string& assetPath,
                                                         const std::string& anchor) const {
  return withOuter(assetPath, [&](const std::string& file) { return anchored(file, anchor, false); });
}

std::string DefaultResolver::resolve(const std::string& assetPath) const {
  return withOuter(assetPath, [](const std::string& file) {
    if (file.empty() || !exists(file))
      return std::string();
    std::error_code error;
    // A relative path is completed with the working folder at the time of this call.
    const fs::path absolute = fs::absolute(file, error);
    return error ? std::string() : normalised(absolute);
  });
}

std::string DefaultResolver::resolveForNewAsset(const std::string& assetPath) const {
  return withOuter(assetPath, [](const std::string& file) {
    std::error_code error;
    // An empty path skips fs::absolute and stays empty after normalising, rather than turning into
    // the working folder.
    const fs::path absolute = file.empty() ? fs::path() : fs::absolute(file, error);
    return error ? std::string() : normalised(absolute);
  });
}

std::shared_ptr<Asset> DefaultResolver::openAsset(const std::string& resolvedPath) const {
  if (isPackageRelativePath(resolvedPath))
    return UsdzReader::openPackagedAsset(*this, resolvedPath);
  std::ifstream in(resolvedPath, std::ios::binary);
  if (!in)
    return nullptr;
  // Reads the whole file up front, so the stream is closed again on return.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return nullptr;
  return std::make_shared<MemoryAsset>(bytes);
}

// Fills whyNot only on refusal and accepts null for it; on success the caller's string is left
// untouched.
bool DefaultResolver::canWriteAssetToPath(const std::string& resolvedPath, std::string* whyNot) const {
  auto refuse = [&](const std::string& reason) {
    if (whyNot != nullptr)
      *whyNot = reason;
    return false;
  };
  if (resolvedPath.empty() || isPackageRelativePath(resolvedPath))
    return refuse("cannot write '" + resolvedPath + "'");
  const fs::path folder = fs::path(resolvedPath).parent_path();
  std::error_code error;
  // A bare file name such as "a.usda" has an empty parent path, which stands for the working
  // folder here and in the access check.
  if (!fs::is_directory(folder.empty() ? fs::path(".") : folder, error))
    return refuse("no folder '" + folder.string() + "'");
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
    return refuse("folder '" + folder.string() + "' is not writable");
  // A file that does not exist yet passes, as the folder has already proved writable.
  if (exists(resolvedPath) && ::access(resolvedPath.c_str(), W_OK) != 0)
    return refuse("file '" + resolvedPath + "' is not writable");
  return true;
}

std::shared_ptr<WritableAsset> DefaultResolver::openAssetForWrite(const std::string& resolvedPath,
                                                                  WriteMode mode) const {
  if (resolvedPath.empty() || isPackageRelativePath(resolvedPath))
    return nullptr;
  FILE* file = nullptr;
  if (mode == WriteMode::Update) {
    file = std::fopen(resolvedPath.c_str(), "r+b");
    // "r+b" keeps the contents but cannot create a file. "w+b" would truncate, so it is tried only
    // when no regular file is there; one that exists but cannot be opened gives null.
    if (file == nullptr && !exists(resolvedPath))
      file = std::fopen(resolvedPath.c_str(), "w+b");
  } else {
    // Truncates on opening, so the old contents are gone before the first write.
    file = std::fopen(resolvedPath.c_str(), "wb");
  }
  if (file == nullptr)
    return nullptr;
  return std::make_shared<FileAsset>(file);
}

} // namespace usdio
