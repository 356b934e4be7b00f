//===- codecs/usd/USDScopedFiles.cpp - Temporary files and folders bound to an owner ===//
#include "codecs/usd/USDScopedFiles.h"

#include "codecs/common/OutputStreams.h"

#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <boost/locale/encoding_utf.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <istream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace usd {

namespace {

using WarningLog = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;
using ErrorLog = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;

constexpr size_t kChunkSize = 4096;

uint64_t defaultRandom() {
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ uint64_t(device());
  }()};
  return generator();
}

std::string toUtf8(const std::wstring& text) {
  return boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::skip);
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += written;
    size -= size_t(written);
  }
  return true;
}

// Copies until the stream ends; false when the stream goes bad or a write fails.
bool copyStream(int fd, std::istream& stream) {
  char buffer[kChunkSize];
  while (stream) {
    stream.read(buffer, kChunkSize);
    const std::streamsize count = stream.gcount();
    if (count <= 0)
      break;
    if (!writeAll(fd, buffer, size_t(count)))
      return false;
  }
  return !stream.bad();
}

// Runs from destructors: a failure is a warning with \p warning's path and reason, and the entry stays behind.
template <typename Remove> void removeOrWarn(const std::wstring& widePath, const char* warning, Remove remove) {
  try {
    const std::string path = toUtf8(widePath);
    try {
      remove(path);
    } catch (const std::exception& e) {
      WarningLog(warning) % path % e.what();
    }
  } catch (...) {
    // Not even the warning could be written; a destructor must not throw.
  }
}

} // namespace

USDScopedFile::~USDScopedFile() {
  if (mKeep == 0)
    removeOrWarn(mPath, "USD decoder: failed to delete temporary file at %1%: %2%",
                 [](const std::string& path) { std::filesystem::remove(path); });
}

USDScopedDir::~USDScopedDir() {
  if (mKeep == 0)
    removeOrWarn(mPath, "USD: failed to delete temporary directory at %1%: %2%",
                 [](const std::string& path) { std::filesystem::remove_all(path); });
}

std::filesystem::path makeUniqueTempPath(const std::string& prefix, const std::string& extension,
                                         const TempNameRandom& random) {
  static const char digits[] = "0123456789abcdef";
  const uint64_t word = random ? random() : defaultRandom();
  std::string name = prefix;
  for (int group = 0; group < 4; ++group) {
    name += '_';
    for (int digit = 0; digit < 4; ++digit)
      name += digits[(word >> (60 - 4 * (group * 4 + digit))) & 0xF];
  }
  name += extension;
  return std::filesystem::temp_directory_path() / name;
}

bool dumpStreamToFile(const std::filesystem::path& path, std::istream& stream) {
  // One exclusive open both checks and creates: nothing can appear at the path in between, and a link planted
  // there is refused like any other existing entry instead of being followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST)
      ErrorLog("USD decoder: refusing to dump stream into existing file at %1%") % path.string();
    else
      ErrorLog("USD decoder: could not create file at %1%: %2%") % path.string()
          % std::error_code(error, std::generic_category()).message();
    return false;
  }
  bool good = false;
  try {
    good = copyStream(fd, stream);
  } catch (...) {
    // A stream whose exception mask is set throws instead of going bad: the same failure.
    good = false;
  }
  if (::close(fd) != 0)
    good = false;
  if (!good) {
    // The file is ours (created exclusively above): a truncated copy must not pass for a package.
    ::unlink(path.c_str());
    ErrorLog("USD decoder: error while writing stream into file at %1%") % path.string();
    throw std::runtime_error("USD decoder: error while writing stream into file");
  }
  return true;
}

std::shared_ptr<USDScopedFile> createScopedFile(const std::shared_ptr<vrdx::URI>& uri, const TempNameRandom& random) {
  if (uri->isFilePath())
    return std::make_shared<USDScopedFile>(uri->getPath(), true);
  common::AdaptorStream stream(uri);
  const std::filesystem::path path = makeUniqueTempPath("vrd_decoder", toUtf8(uri->getExtension()), random);
  if (!dumpStreamToFile(path, stream.stream())) {
    ErrorLog("USD decoder: could not copy %1% into a temporary file") % uri->string();
    throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  }
  return std::make_shared<USDScopedFile>(
      boost::locale::conv::utf_to_utf<wchar_t>(path.string(), boost::locale::conv::skip), false);
}

std::unique_ptr<USDScopedDir> createScopedDir(const std::string& prefix, bool keep, const TempNameRandom& random) {
  // mkdtemp creates the folder exclusively: a name taken by someone else, or a planted link, fails instead of
  // being reused.
  std::string pattern = makeUniqueTempPath(prefix, std::string(), random).string() + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    const int error = errno;
    throw std::filesystem::filesystem_error("cannot create temporary directory", pattern,
                                            std::error_code(error, std::generic_category()));
  }
  return std::make_unique<USDScopedDir>(boost::locale::conv::utf_to_utf<wchar_t>(std::string(buffer.data()),
                                                                                  boost::locale::conv::skip),
                                        keep);
}

} // namespace usd
