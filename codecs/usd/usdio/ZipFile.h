//===- codecs/usd/usdio/ZipFile.h - Reading the zip archives of packages --===//
//
// The reading half of packages: the end of the central directory, the
// central-directory entries in their stored order, and each entry's local
// header cross-checked against its central one (name, sizes, method), the
// data offset taken from the local header. Only stored entries hand out
// their bytes: over a buffer, as a view into it (no copy); over a local
// file, read from it when asked. Their CRC-32 is checked. Deflated or other
// methods are refused naming the entry and the method, as are zip64,
// encryption and archives split over disks. The data alignment package
// writers keep is not required.
//
// The bytes come from outside: every count, size and offset is checked
// against the archive before anything is allocated or read.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_ZIPFILE_H
#define VRD_CODECS_USD_USDIO_ZIPFILE_H

#include "codecs/usd/usdio/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace usdio {

class ZipFile {
public:
  struct Entry {
    std::string name;
    uint16_t method = 0; ///< 0: stored
    uint32_t crc = 0;
    uint32_t size = 0;       ///< stored size
    uint64_t dataOffset = 0; ///< from the start of the archive
  };
  /// An entry's content, kept alive by the pointer.
  struct Bytes {
    std::shared_ptr<const char> data;
    size_t size = 0;
  };

  /// The archive in \p size bytes at \p buffer; \p identifier names it in
  /// errors. Throws usdio::Error.
  static ZipFile openBuffer(std::shared_ptr<const char> buffer, size_t size, const std::string& identifier);
  /// The local file at \p path: reads its central directory and local
  /// headers, not the entries' contents. Throws usdio::Error.
  static ZipFile open(const std::string& path);

  const std::vector<Entry>& entries() const { return mEntries; }
  /// The entry named exactly \p name; null when there is none.
  const Entry* find(const std::string& name) const;
  /// The content of \p entry (one of entries()); throws usdio::Error for an
  /// entry that is not stored, a CRC-32 mismatch or a failed read.
  Bytes bytes(const Entry& entry) const;
  const std::string& identifier() const { return mIdentifier; }

private:
  ZipFile() = default;
  // Reads \p size bytes at \p offset of the archive, checked to be inside.
  std::vector<uint8_t> readRange(uint64_t offset, uint64_t size) const;
  void readDirectory();

  std::string mIdentifier;
  std::shared_ptr<const char> mBuffer; ///< null: read from mPath
  std::string mPath;
  uint64_t mSize = 0;
  std::vector<Entry> mEntries;
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_ZIPFILE_H
