//===- adaptors/ZipArchive.h - Reading ZIP archives -----------------------===//
#ifndef VRD_ADAPTORS_ZIPARCHIVE_H
#define VRD_ADAPTORS_ZIPARCHIVE_H

#include <optional>
#include <string>
#include <vector>

/// The bytes of the entry \p entryName (exact UTF-8 comparison) of the ZIP
/// archive at \p archivePath; empty, with an error record, when the archive
/// cannot be opened or the entry cannot be opened, read in full or passes not
/// its checksum; empty without a record when there is no such entry. Entries
/// larger than INT32_MAX bytes are not read. Takes no lock.
std::string readZipFileEntry(const std::wstring& archivePath, const std::wstring& entryName);

/// The stored names of all entries in archive order (directories included),
/// or nothing, with the record "Could not open zip file '<path>'", when the
/// archive at \p narrowPath cannot be opened.
std::optional<std::vector<std::string>> listZipEntries(const std::string& narrowPath);

#endif // VRD_ADAPTORS_ZIPARCHIVE_H
