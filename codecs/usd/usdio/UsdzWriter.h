//===- codecs/usd/usdio/UsdzWriter.h - USDZ packages ----------------------===//
//
// A USDZ package is a zip archive that readers map straight into memory, so
// every entry is stored uncompressed and its data starts at a multiple of 64
// bytes from the start of the package. The gap is filled with a padding
// record in the extra field of the local header (repeated in the central
// directory, so the two headers agree). Names are UTF-8 with "/" separators
// and the UTF-8 flag set; CRC-32 comes from zlib. There is no zip64: an
// entry, an offset or the central directory that would not fit in 32 bits
// is refused, as is a 65536th entry.
//
// Entries keep the order they were added in; readers take the first one as
// the package's root layer.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_USDZWRITER_H
#define VRD_CODECS_USD_USDIO_USDZWRITER_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace usdio {

class UsdzWriter {
public:
  /// Answers the size of a source file, or nothing when it is not a
  /// readable regular file.
  using SizeProbe = std::function<std::optional<uint64_t>(const std::string&)>;

  /// Creates (or truncates) the package at \p path; the writer tests false
  /// when the file cannot be created.
  static UsdzWriter createNew(const std::string& path);

  UsdzWriter(UsdzWriter&& other) noexcept;
  UsdzWriter& operator=(UsdzWriter&& other) noexcept;
  UsdzWriter(const UsdzWriter&) = delete;
  UsdzWriter& operator=(const UsdzWriter&) = delete;
  /// A package that was never saved is removed: it has no directory.
  ~UsdzWriter();

  explicit operator bool() const { return mFile != nullptr; }

  /// Copies the file at \p source into the package under \p innerPath;
  /// answers the inner path, or "" when the source cannot be read, the name
  /// is empty, too long or already used, or the entry would need zip64. A
  /// failed entry leaves nothing behind in the package.
  std::string addFile(const std::string& source, const std::string& innerPath);

  /// Writes the central directory and closes the package; answers false
  /// when that fails or the writer was already closed.
  bool save();

  /// For tests: replaces the source size look-up, so that entries too large
  /// for the format can be refused without making such files.
  void setSizeProbe(SizeProbe probe) { mSizeProbe = std::move(probe); }

private:
  struct Entry {
    std::string name;
    uint32_t crc = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
    uint16_t extraSize = 0;
  };

  UsdzWriter() = default;
  void discard();

  std::FILE* mFile = nullptr;
  std::string mPath;
  uint64_t mEnd = 0;
  std::vector<Entry> mEntries;
  std::set<std::string> mNames;
  std::vector<unsigned char> mBuffer;
  SizeProbe mSizeProbe;
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_USDZWRITER_H
