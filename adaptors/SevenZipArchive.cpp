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
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include <locale.h>
#include <sys/stat.h>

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

static std::string itemPathOf(archive_entry* entry) {
  const char* path = archive_entry_pathname_utf8(entry);
  if (path == nullptr)
    path = archive_entry_pathname(entry);
  return path != nullptr ? path : "";
}

namespace {

// libarchive converts the UTF-16 names of 7z items to the thread's character
// set; under the "C" locale names outside ASCII fail. A UTF-8 character type
// for the thread while it works on an archive gives every name. An archive
// kept open between calls fixes its conversion on its first header, which is
// always read under this.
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
    // libarchive reads standard input for an empty name.
    if (path.empty() || holdsNul(path))
      throwArchiveError("Failed to open '" + shownPathOf(path) + "'");
    ++archiveOpens;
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

  // The bytes of the current item, or nothing when the item is larger than a
  // signed 32-bit size or shorter than it says.
  std::optional<std::string> readCurrent(archive_entry* entry) {
    const bool sizeKnown = archive_entry_size_is_set(entry) != 0;
    const int64_t declared = archive_entry_size(entry);
    if (sizeKnown && (declared < 0 || declared > INT32_MAX))
      return std::nullopt;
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
        return std::nullopt;
      bytes.append(chunk, static_cast<size_t>(count));
    }
    if (sizeKnown && static_cast<int64_t>(bytes.size()) != declared)
      return std::nullopt;
    return bytes;
  }

  static uint64_t openCount() { return archiveOpens.load(); }

private:
  [[noreturn]] void fail() {
    const char* text = archive_error_string(mArchive.get());
    throwArchiveError(text != nullptr ? text : "");
  }

  static std::atomic<uint64_t> archiveOpens;
  // Freed also when the constructor throws.
  std::unique_ptr<archive, int (*)(archive*)> mArchive;
};

std::atomic<uint64_t> SevenZipReader::archiveOpens{0};

// What tells two states of a file apart: a replaced or rewritten archive is
// opened afresh.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;

  static std::optional<FileIdentity> of(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
      return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
  }

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
  }
};

// The archive the last item read left open, positioned after that item.
// Reading a solid 7z archive item by item from a fresh handle decompresses
// everything before each item again; reads in listing order continue here
// instead. Items passed on the way to a wanted one are decompressed anyway in
// a solid block, so their bytes are kept (within a budget) until they are
// asked for: a package unpacked in any order costs one pass. Only touched
// under the archive lock.
class KeptArchive {
public:
  // The bytes of \p wanted, as readSevenZipFileEntry answers them.
  std::string read(const std::wstring& archivePath, const std::string& wanted) {
    const std::string path = narrowPathOf(archivePath);
    const std::optional<FileIdentity> identity = FileIdentity::of(path);
    if (mReader && !(identity && mPath == path && mIdentity == *identity))
      close();
    if (mReader) {
      if (std::optional<std::string> kept = takeKept(wanted))
        return std::move(*kept);
      // An item already passed lies behind the handle: start again.
      if (mPassed.count(wanted) != 0)
        close();
      else if (mAtEnd)
        return {};
    }
    try {
      return readOn(archivePath, path, identity, wanted);
    } catch (const PassedItemUnreadable&) {
      // A damaged item on the way must not fail the read of another one: read
      // again from the start, passing items without reading them.
      close();
      mKeepingRefusedFor = identity;
      return readOn(archivePath, path, identity, wanted);
    }
  }

  void close() {
    mReader.reset();
    mPath.clear();
    mIdentity.reset();
    mPassed.clear();
    mKept.clear();
    mKeptBytes = 0;
    mAtEnd = false;
  }

  // The bytes held for items passed and not yet asked for.
  size_t keptBytes() const { return mKeptBytes; }

private:
  struct PassedItemUnreadable {};

  // What one archive may hold for later reads, and the largest item held.
  static constexpr size_t kKeptBudget = 64u << 20;
  static constexpr int64_t kLargestKeptItem = 16 << 20;

  std::string readOn(const std::wstring& archivePath, const std::string& path,
                     const std::optional<FileIdentity>& identity, const std::string& wanted) {
    try {
      if (!mReader) {
        mReader = std::make_unique<SevenZipReader>(archivePath);
        mPath = path;
        // A file that cannot be identified is read once and not kept.
        mIdentity = identity;
      }
      // Nothing is kept for a file read once, nor for one whose items failed
      // to read on the way before.
      const bool keepPassed = mIdentity.has_value() && !(mKeepingRefusedFor && *mKeepingRefusedFor == *mIdentity);
      while (archive_entry* entry = mReader->nextFile()) {
        std::string name = itemPathOf(entry);
        const bool found = name == wanted;
        // Of two items with one path only the first is ever answered.
        const bool firstOfItsPath = mPassed.insert(name).second;
        if (found) {
          std::optional<std::string> bytes = mReader->readCurrent(entry);
          if (!bytes || !mIdentity)
            close();
          return bytes ? std::move(*bytes) : std::string();
        }
        if (keepPassed && firstOfItsPath)
          keep(entry, std::move(name));
      }
      mAtEnd = true;
      if (!mIdentity)
        close();
      return {};
    } catch (const PassedItemUnreadable&) {
      throw;
    } catch (...) {
      // A damaged archive keeps nothing from here on: its items are passed
      // unread, as a read of a later item would pass them anyway.
      if (mIdentity)
        mKeepingRefusedFor = mIdentity;
      close();
      throw;
    }
  }

  void keep(archive_entry* entry, std::string name) {
    if (archive_entry_size_is_set(entry) == 0)
      return;
    const int64_t declared = archive_entry_size(entry);
    if (declared < 0 || declared > kLargestKeptItem || mKeptBytes + static_cast<size_t>(declared) > kKeptBudget)
      return;
    std::optional<std::string> bytes;
    try {
      bytes = mReader->readCurrent(entry);
    } catch (const std::runtime_error&) {
      throw PassedItemUnreadable{};
    }
    // An item shorter than it says is answered by a read of its own, as
    // before.
    if (!bytes)
      return;
    mKeptBytes += bytes->size();
    mKept.emplace(std::move(name), std::move(*bytes));
  }

  std::optional<std::string> takeKept(const std::string& wanted) {
    const auto kept = mKept.find(wanted);
    if (kept == mKept.end())
      return std::nullopt;
    std::string bytes = std::move(kept->second);
    mKept.erase(kept);
    mKeptBytes -= bytes.size();
    return bytes;
  }

  std::unique_ptr<SevenZipReader> mReader;
  std::string mPath;
  std::optional<FileIdentity> mIdentity;
  // The paths of the file items before the handle's position.
  std::unordered_set<std::string> mPassed;
  // Passed items not asked for yet, by path; each is handed out once.
  std::unordered_map<std::string, std::string> mKept;
  size_t mKeptBytes = 0;
  std::optional<FileIdentity> mKeepingRefusedFor;
  bool mAtEnd = false;
};

} // namespace

static KeptArchive& keptArchive() {
  static KeptArchive kept;
  return kept;
}

std::string readSevenZipFileEntry(const std::wstring& archivePath, const std::wstring& itemName) {
  const std::string wanted = narrowPathOf(itemName);
  const ArchiveRegion region;
  const UTF8Names names;
  return keptArchive().read(archivePath, wanted);
}

void closeSevenZipArchives() {
  const ArchiveRegion region;
  keptArchive().close();
}

uint64_t getSevenZipArchiveOpenCount() {
  return SevenZipReader::openCount();
}

size_t getSevenZipKeptBytes() {
  const ArchiveRegion region;
  return keptArchive().keptBytes();
}

std::vector<std::string> listSevenZipFileItems(const std::wstring& archivePath) {
  std::vector<std::string> paths;
  const ArchiveRegion region;
  const UTF8Names names;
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
