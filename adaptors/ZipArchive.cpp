//===- adaptors/ZipArchive.cpp - Reading ZIP archives ---------------------===//
#include "adaptors/ZipArchive.h"

#include "adaptors/URITests.h"

#include "vrd/LogLevel.h"
#include "vrdx/LogFwd.h"

#include <minizip/unzip.h>

#include <cstdint>

using ErrorLog = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;

namespace {

// An open archive handle, closed on every path.
class ZipHandle {
public:
  // A path with a NUL leaves the handle null, just like a failed open, so callers need one null
  // test for both cases.
  explicit ZipHandle(const std::string& path) : mFile(holdsNul(path) ? nullptr : unzOpen64(path.c_str())) {}
  ~ZipHandle() {
    if (mFile != nullptr)
      unzClose(mFile);
  }
  // A copy would hold the same unzFile, and the second destructor would close it again.
  ZipHandle(const ZipHandle&) = delete;
  ZipHandle& operator=(const ZipHandle&) = delete;
  unzFile get() const { return mFile; }

private:
  unzFile mFile;
};

} // namespace

// The current entry's name and uncompressed size; false when its information
// cannot be read.
static bool currentEntry(unzFile file, std::string& name, uint64_t& size) {
  unz_file_info64 info;
  // This first call passes no buffers and only learns the sizes; the second fills the name, now
  // sized to size_filename. An empty name skips the second call.
  if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  name.assign(info.size_filename, '\0');
  if (info.size_filename > 0 &&
      unzGetCurrentFileInfo64(file, &info, name.data(), info.size_filename, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  size = info.uncompressed_size;
  return true;
}

// The current entry's bytes, grown as they arrive; empty when more or fewer
// arrive than declared, or more than a signed 32-bit size allows.
static std::string readCurrentEntry(unzFile file, uint64_t declared) {
  // Tested before anything is unpacked. It also keeps the size comparisons below within range,
  // since declared is at most INT32_MAX from here on.
  if (declared > static_cast<uint64_t>(INT32_MAX))
    return {};
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    const int count = unzReadCurrentFile(file, chunk, sizeof(chunk));
    if (count < 0)
      return {};
    if (count == 0)
      break;
    // Tested before the append, so bytes never grows past the declared size. With declared at
    // 100000, chunks of 65536 and 34464 bytes are accepted; one byte more would discard
    // everything.
    if (bytes.size() + static_cast<size_t>(count) > declared)
      return {};
    bytes.append(chunk, static_cast<size_t>(count));
  }
  // Catches a stream that ends early; a partial entry is not handed out.
  if (bytes.size() != declared)
    return {};
  return bytes;
}

std::string readZipFileEntry(const std::wstring& archivePath, const std::wstring& entryName) {
  const std::string path = narrowPathOf(archivePath);
  const std::string wanted = narrowPathOf(entryName);
  const ZipHandle zip(path);
  if (zip.get() == nullptr) {
    ErrorLog("readZipFileEntry: Could not open zip file '%1%'") % shownPathOf(archivePath);
    return {};
  }
  std::string name;
  uint64_t size = 0;
  bool found = false;
  // A linear scan, so the first of several entries with the same name wins. On a match, size
  // already holds that entry's declared size, which readCurrentEntry needs. If an entry's
  // information cannot be read, the scan stops and the result is the same as for a missing name.
  for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
    if (!currentEntry(zip.get(), name, size))
      break;
    if (name == wanted) {
      found = true;
      break;
    }
  }
  if (!found)
    return {};
  if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
    ErrorLog("Could not open entry '%1%' of zip file '%2%'.") % entryName % archivePath;
    return {};
  }
  // Reads until minizip reports the end of the entry. That matters for the close below: minizip
  // compares the checksum there only when all the data has been read.
  std::string bytes = readCurrentEntry(zip.get(), size);
  // Empty bytes alone are no failure, because an entry of size 0 also gives them; only a nonzero
  // declared size makes them one.
  if (bytes.empty() && size != 0)
    ErrorLog("Could not read entry '%1%' of zip file '%2%'.") % entryName % archivePath;
  // A failed close is a checksum mismatch: the bytes are not what was stored.
  if (unzCloseCurrentFile(zip.get()) != UNZ_OK) {
    ErrorLog("Could not close entry '%1%' of zip file '%2%'.") % entryName % archivePath;
    bytes.clear();
  }
  return bytes;
}

std::optional<std::vector<std::string>> listZipEntries(const std::string& narrowPath) {
  const ZipHandle zip(narrowPath);
  if (zip.get() == nullptr) {
    ErrorLog("Could not open zip file '%1%'") % shownPathOf(narrowPath);
    return std::nullopt;
  }
  std::vector<std::string> names;
  std::string name;
  uint64_t size = 0;
  // Names gathered before an entry with unreadable information are still returned. An archive that
  // opens but yields no names gives an empty vector, which callers can tell from nullopt.
  for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
    if (!currentEntry(zip.get(), name, size))
      break;
    names.push_back(name);
  }
  return names;
}
