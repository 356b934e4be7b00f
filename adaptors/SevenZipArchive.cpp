//===- adaptors/SevenZipArchive.cpp - Reading 7z archives under one lock --===//
#include "adaptors/SevenZipArchive.h"

#include "adaptors/URITests.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <locale.h>

static std::mutex archiveMutex;
static std::atomic<int> archiveOccupancy{0};
static std::atomic<int> archivePeakOccupancy{0};

std::mutex& getArchiveMutex() {
  return archiveMutex;
}

ArchiveRegion::ArchiveRegion() : mLock(archiveMutex) {
  const int inside = ++archiveOccupancy;
  int peak = archivePeakOccupancy.load();
  while (inside > peak && !archivePeakOccupancy.compare_exchange_weak(peak, inside)) {
  }
}

ArchiveRegion::~ArchiveRegion() {
  --archiveOccupancy;
}

int ArchiveRegion::getPeakOccupancy() {
  return archivePeakOccupancy.load();
}

void ArchiveRegion::resetPeakOccupancy() {
  archivePeakOccupancy.store(0);
}

void throwArchiveError(const std::string& text) {
  throw std::runtime_error("error while reading 7zip archive: " + (text.empty() ? std::string("unknown error") : text));
}

namespace {

// libarchive converts the UTF-16 names of 7z items to the thread's character
// set; under the "C" locale names outside ASCII fail. A UTF-8 character type
// for the thread while an archive is open gives every name.
class UTF8Names {
public:
  UTF8Names() : mPrevious(utf8Locale() != nullptr ? uselocale(utf8Locale()) : nullptr) {}
  ~UTF8Names() {
    if (mPrevious != nullptr)
      uselocale(mPrevious);
  }
  UTF8Names(const UTF8Names&) = delete;
  UTF8Names& operator=(const UTF8Names&) = delete;

private:
  static locale_t utf8Locale() {
    static const struct Holder {
      Holder() : locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {}
      ~Holder() {
        if (locale != nullptr)
          freelocale(locale);
      }
      locale_t locale;
    } holder;
    return holder.locale;
  }

  locale_t mPrevious;
};

// One open archive; closed and freed on every path.
class SevenZipReader {
public:
  explicit SevenZipReader(const std::wstring& archivePath) : mArchive(archive_read_new(), archive_read_free) {
    if (mArchive == nullptr)
      throwArchiveError("out of memory");
    archive_read_support_format_7zip(mArchive.get());
    archive_read_support_filter_all(mArchive.get());
    const std::string path = narrowPathOf(archivePath);
    if (archive_read_open_filename(mArchive.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK)
      fail();
  }

  // The next file item, or null at the end; directories and other non-files
  // are passed over.
  archive_entry* nextFile() {
    for (;;) {
      archive_entry* entry = nullptr;
      const int status = archive_read_next_header(mArchive.get(), &entry);
      if (status == ARCHIVE_EOF)
        return nullptr;
      // A warning here is a notice (a name that does not convert to the
      // locale's encoding); the UTF-8 name is used anyway.
      if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
        fail();
      if (archive_entry_filetype(entry) == AE_IFREG)
        return entry;
    }
  }

  // The bytes of the current item, grown as they arrive; empty when the item
  // is larger than a signed 32-bit size or shorter than it says.
  std::string readCurrent(archive_entry* entry) {
    const bool sizeKnown = archive_entry_size_is_set(entry) != 0;
    const int64_t declared = archive_entry_size(entry);
    if (sizeKnown && (declared < 0 || declared > INT32_MAX))
      return {};
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
      const la_ssize_t count = archive_read_data(mArchive.get(), chunk, sizeof(chunk));
      // Negative values are errors; ARCHIVE_WARN reports a checksum mismatch.
      if (count < 0)
        fail();
      if (count == 0)
        break;
      if (bytes.size() + static_cast<size_t>(count) > static_cast<size_t>(INT32_MAX))
        return {};
      bytes.append(chunk, static_cast<size_t>(count));
    }
    if (sizeKnown && static_cast<int64_t>(bytes.size()) != declared)
      return {};
    return bytes;
  }

private:
  [[noreturn]] void fail() {
    const char* text = archive_error_string(mArchive.get());
    throwArchiveError(text != nullptr ? text : "");
  }

  UTF8Names mNames;
  // Freed also when the constructor throws.
  std::unique_ptr<archive, int (*)(archive*)> mArchive;
};

} // namespace

static std::string itemPathOf(archive_entry* entry) {
  const char* path = archive_entry_pathname_utf8(entry);
  if (path == nullptr)
    path = archive_entry_pathname(entry);
  return path != nullptr ? path : "";
}

std::string readSevenZipFileEntry(const std::wstring& archivePath, const std::wstring& itemName) {
  const std::string wanted = narrowPathOf(itemName);
  const ArchiveRegion region;
  SevenZipReader reader(archivePath);
  while (archive_entry* entry = reader.nextFile()) {
    if (itemPathOf(entry) == wanted)
      return reader.readCurrent(entry);
  }
  return {};
}

std::vector<std::string> listSevenZipFileItems(const std::wstring& archivePath) {
  std::vector<std::string> paths;
  const ArchiveRegion region;
  SevenZipReader reader(archivePath);
  while (archive_entry* entry = reader.nextFile()) {
    std::string path = itemPathOf(entry);
    if (!path.empty())
      paths.push_back(std::move(path));
  }
  return paths;
}

std::string identifyArchiveHeader(const unsigned char* header, size_t size) {
  struct Signature {
    const char* extension;
    unsigned char bytes[6];
    size_t length;
  };
  static const Signature signatures[] = {{".7z", {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}, 6}};
  for (const Signature& signature : signatures)
    if (size >= signature.length && std::memcmp(header, signature.bytes, signature.length) == 0)
      return signature.extension;
  return {};
}
