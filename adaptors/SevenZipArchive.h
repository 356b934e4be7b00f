//===- adaptors/SevenZipArchive.h - Reading 7z archives under one lock ----===//
//
// Every opening, listing and reading of a 7z archive in the plug-in holds one
// process-wide, non-recursive lock; the header check does not. The archive of
// the last item read stays open, so that items read in listing order cost one
// pass over a solid archive instead of one pass each.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_ADAPTORS_SEVENZIPARCHIVE_H
#define VRD_ADAPTORS_SEVENZIPARCHIVE_H

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

/// The plug-in's archive lock.
std::mutex& getArchiveMutex();

/// Holds the archive lock and counts the threads inside archive code.
class ArchiveRegion {
public:
  ArchiveRegion();
  ~ArchiveRegion();
  ArchiveRegion(const ArchiveRegion&) = delete;
  ArchiveRegion& operator=(const ArchiveRegion&) = delete;

  /// The greatest number of threads that were inside at once since the last
  /// reset (1 while the lock works).
  static int getPeakOccupancy();
  static void resetPeakOccupancy();

private:
  std::lock_guard<std::mutex> mLock;
};

/// Throws std::runtime_error "error while reading 7zip archive: " + \p text
/// (a generic text when \p text is empty).
[[noreturn]] void throwArchiveError(const std::string& text);

/// The bytes of the first file item \p itemName (UTF-8 comparison, exact) in
/// listing order of the archive at \p archivePath; empty when there is no
/// such item, the item is empty, larger than INT32_MAX bytes or shorter than
/// declared. Throws std::runtime_error "error while reading 7zip archive: ..."
/// on archive errors (unreadable file, damaged data, checksum mismatch). Takes
/// the lock.
///
/// The archive stays open after the call, positioned after the item: a later
/// read of an item further on in the same, unchanged file (same device, inode,
/// size and modification time) continues from there; any other read opens the
/// file again. An error or an unidentifiable file closes it. Items passed on
/// the way are kept in memory (at most 64 MiB, items up to 16 MiB) until they
/// are asked for once or the archive is closed, so that reads in any order
/// cost one pass over a solid archive.
std::string readSevenZipFileEntry(const std::wstring& archivePath, const std::wstring& itemName);

/// Closes the archive that readSevenZipFileEntry keeps open, if any (plug-in
/// unregistration; tests). Takes the lock.
void closeSevenZipArchives();

/// How many times the plug-in has opened a 7z archive since the process
/// started (a test seam: reads that continue an open archive do not count).
uint64_t getSevenZipArchiveOpenCount();

/// The bytes held for passed items of the open archive (a test seam). Takes
/// the lock.
size_t getSevenZipKeptBytes();

/// The UTF-8 paths of the archive's file items in listing order (directories
/// left out). Throws like readSevenZipFileEntry. Takes the lock.
std::vector<std::string> listSevenZipFileItems(const std::wstring& archivePath);

/// The extension (with ".") of the archive type announced by the 16 bytes at
/// \p header, or an empty text. Takes no lock.
std::string identifyArchiveHeader(const unsigned char* header, size_t size);

#endif // VRD_ADAPTORS_SEVENZIPARCHIVE_H
