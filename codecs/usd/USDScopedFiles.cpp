//===- codecs/usd/USDScopedFiles.cpp - Temporary folders bound to an owner ===//
#include "codecs/usd/USDScopedFiles.h"

#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <boost/locale/encoding_utf.hpp>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <random>
#include <system_error>
#include <vector>

namespace usd {

namespace {

using WarningLog = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;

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

} // namespace

USDScopedDir::~USDScopedDir() {
  if (mKeep != 0)
    return;
  const std::string path = toUtf8(mPath);
  try {
    std::filesystem::remove_all(path);
  } catch (const std::exception& e) {
    try {
      WarningLog("USD: failed to delete temporary directory at %1%: %2%") % path % e.what();
    } catch (...) {
      // A destructor must not throw; the folder stays behind.
    }
  }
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
