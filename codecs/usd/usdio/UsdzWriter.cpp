//===- codecs/usd/usdio/UsdzWriter.cpp - USDZ packages --------------------===//
#include "codecs/usd/usdio/UsdzWriter.h"

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace usdio {

namespace {

// Writes a USDZ package as a plain ZIP with stored entries whose data begins at multiples of 64
// bytes. Each added file is streamed behind the last good entry, and its header is corrected once
// the checksum and length are known. Saving appends the central directory, cuts the file to length
// and closes it. A writer destroyed or assigned over before saving removes its partial file.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint64_t kAlignment = 64;
// An id no registered extra record uses; readers skip records they do not know.
constexpr uint16_t kPaddingRecordId = 0x6470;
constexpr uint16_t kStored = 0;
constexpr uint16_t kVersionNeeded = 10;
constexpr uint16_t kVersionMadeBy = 20;
constexpr uint16_t kUtf8NameFlag = 1u << 11;
// 1980-01-01 00:00, the first date the format has: equal inputs give equal packages.
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = (1u << 5) | 1u;
// Sizes and offsets are written as plain 32-bit ZIP fields, so whatever passes this limit is
// refused.
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
constexpr size_t kCopyChunk = size_t(4) << 20;

void put16(std::vector<unsigned char>& out, uint16_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

// ZIP numbers are little-endian: 0x04034b50 is written as the bytes 50 4b 03 04.
void put32(std::vector<unsigned char>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

std::optional<uint64_t> statSize(const std::string& source) {
  struct stat info;
  if (::stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

// Bytes of padding after the name so that the data is aligned; a record
// needs four bytes of its own, so a smaller gap grows by one alignment.
uint16_t paddingFor(uint64_t headerOffset, size_t nameSize) {
  const uint64_t misalignment = (headerOffset + kLocalHeaderSize + nameSize) % kAlignment;
  // At offset 0 a 6-byte name ends at 36 and needs 28 bytes. A 32-byte name ends at 62; the gap of
  // 2 is too small for a record and becomes 66, which puts the data at 128.
  uint64_t padding = misalignment == 0 ? 0 : kAlignment - misalignment;
  if (padding != 0 && padding < 4)
    padding += kAlignment;
  return static_cast<uint16_t>(padding);
}

void putPadding(std::vector<unsigned char>& out, uint16_t padding) {
  if (padding == 0)
    return;
  put16(out, kPaddingRecordId);
  // The length field of an extra record leaves out the record's own four-byte header. paddingFor
  // returns 0 or at least 4, so the subtraction cannot wrap.
  put16(out, static_cast<uint16_t>(padding - 4));
  out.insert(out.end(), padding - 4u, 0);
}

// The run of fields that local and central headers share, in the order the format fixes. Stored
// data has equal compressed and uncompressed sizes, so size goes out twice.
void putCommonFields(std::vector<unsigned char>& out, uint32_t crc, uint32_t size, size_t nameSize,
                     uint16_t extraSize) {
  put16(out, kUtf8NameFlag);
  put16(out, kStored);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, crc);
  put32(out, size);
  put32(out, size);
  put16(out, static_cast<uint16_t>(nameSize));
  put16(out, extraSize);
}

bool writeAll(std::FILE* file, const void* data, size_t size) {
  return size == 0 || std::fwrite(data, 1, size, file) == size;
}

} // namespace

UsdzWriter UsdzWriter::createNew(const std::string& path) {
  UsdzWriter writer;
  writer.mFile = std::fopen(path.c_str(), "wb");
  // When the file cannot be opened the writer stays without one; addFile then returns an empty
  // string and save returns false.
  if (writer.mFile != nullptr)
    writer.mPath = path;
  return writer;
}

// Taking the file handle away from the source keeps its destructor from closing and removing the
// package.
UsdzWriter::UsdzWriter(UsdzWriter&& other) noexcept
    : mFile(std::exchange(other.mFile, nullptr)), mPath(std::move(other.mPath)), mEnd(other.mEnd),
      mEntries(std::move(other.mEntries)), mNames(std::move(other.mNames)), mBuffer(std::move(other.mBuffer)),
      mSizeProbe(std::move(other.mSizeProbe)) {}

UsdzWriter& UsdzWriter::operator=(UsdzWriter&& other) noexcept {
  if (this != &other) {
    // The package this writer was still building is given up first, or its handle would be lost.
    discard();
    mFile = std::exchange(other.mFile, nullptr);
    mPath = std::move(other.mPath);
    mEnd = other.mEnd;
    mEntries = std::move(other.mEntries);
    mNames = std::move(other.mNames);
    mBuffer = std::move(other.mBuffer);
    mSizeProbe = std::move(other.mSizeProbe);
  }
  return *this;
}

UsdzWriter::~UsdzWriter() { discard(); }

// Does nothing after save, which clears the handle, so a saved package stays on disk.
void UsdzWriter::discard() {
  if (mFile == nullptr)
    return;
  std::fclose(mFile);
  mFile = nullptr;
  std::remove(mPath.c_str());
}

// Returns the inner path, or an empty string when nothing was added. Name length and entry count
// must fit 16-bit fields, and a name can be used once. A failure leaves mEnd and the entry list
// alone, so further files can still be added.
std::string UsdzWriter::addFile(const std::string& source, const std::string& innerPath) {
  if (mFile == nullptr || innerPath.empty() || innerPath.size() > 0xFFFF || mEntries.size() >= 0xFFFF ||
      innerPath.find('\0') != std::string::npos || mNames.count(innerPath) != 0)
    return std::string();
  const std::optional<uint64_t> expected = mSizeProbe ? mSizeProbe(source) : statSize(source);
  if (!expected)
    return std::string();
  const uint64_t headerOffset = mEnd;
  const uint16_t padding = paddingFor(headerOffset, innerPath.size());
  const uint64_t dataOffset = headerOffset + kLocalHeaderSize + innerPath.size() + padding;
  // Catches a file that is too large before anything is written; the loop below checks again
  // because the source may grow.
  if (*expected > kMax32 || dataOffset + *expected > kMax32)
    return std::string();

  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (in == nullptr)
    return std::string();
  std::vector<unsigned char> header;
  header.reserve(kLocalHeaderSize + innerPath.size() + padding);
  put32(header, kLocalSignature);
  put16(header, kVersionNeeded);
  putCommonFields(header, 0, static_cast<uint32_t>(*expected), innerPath.size(), padding);
  header.insert(header.end(), innerPath.begin(), innerPath.end());
  putPadding(header, padding);

  // The seek is needed each time: patching the previous header, or a failed entry, leaves the
  // position elsewhere.
  bool good = fseeko(mFile, static_cast<off_t>(headerOffset), SEEK_SET) == 0 &&
              writeAll(mFile, header.data(), header.size());
  if (mBuffer.empty())
    mBuffer.resize(kCopyChunk);
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t copied = 0;
  while (good) {
    const size_t got = std::fread(mBuffer.data(), 1, mBuffer.size(), in);
    if (got == 0) {
      good = std::ferror(in) == 0;
      break;
    }
    copied += got;
    if (dataOffset + copied > kMax32) {
      good = false;
      break;
    }
    crc = crc32(crc, mBuffer.data(), static_cast<uInt>(got));
    good = writeAll(mFile, mBuffer.data(), got);
  }
  std::fclose(in);
  if (good) {
    // The sizes and the CRC are known only now: the source may have changed since it was measured.
    std::vector<unsigned char> patch;
    put32(patch, static_cast<uint32_t>(crc));
    put32(patch, static_cast<uint32_t>(copied));
    put32(patch, static_cast<uint32_t>(copied));
    // The checksum sits 14 bytes into the local header, after the signature (4) and version,
    // flags, method, time and date (2 each); the two sizes follow it.
    good = fseeko(mFile, static_cast<off_t>(headerOffset + 14), SEEK_SET) == 0 &&
           writeAll(mFile, patch.data(), patch.size());
  }
  if (!good) {
    // The next entry or the directory overwrites what was written; save cuts the rest.
    std::clearerr(mFile);
    return std::string();
  }
  // Moving the end only now is what makes an entry count; until here the next write would start at
  // the same header offset.
  mEnd = dataOffset + copied;
  mEntries.push_back(Entry{innerPath, static_cast<uint32_t>(crc), static_cast<uint32_t>(copied),
                           static_cast<uint32_t>(headerOffset), padding});
  mNames.insert(innerPath);
  return innerPath;
}

// Ends the writer whether it succeeds or not: the file is closed, and removed on failure, and a
// second call returns false.
bool UsdzWriter::save() {
  if (mFile == nullptr)
    return false;
  std::vector<unsigned char> directory;
  for (const Entry& entry : mEntries) {
    put32(directory, kCentralSignature);
    put16(directory, kVersionMadeBy);
    put16(directory, kVersionNeeded);
    putCommonFields(directory, entry.crc, entry.size, entry.name.size(), entry.extraSize);
    put16(directory, 0); // comment
    put16(directory, 0); // disk
    put16(directory, 0); // internal attributes
    put32(directory, 0); // external attributes
    put32(directory, entry.offset);
    directory.insert(directory.end(), entry.name.begin(), entry.name.end());
    putPadding(directory, entry.extraSize);
  }
  const uint64_t directoryEnd = mEnd + directory.size();
  bool good = directoryEnd <= kMax32;
  if (good) {
    put32(directory, kEndSignature);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, static_cast<uint16_t>(mEntries.size()));
    put16(directory, static_cast<uint16_t>(mEntries.size()));
    put32(directory, static_cast<uint32_t>(directoryEnd - mEnd));
    put32(directory, static_cast<uint32_t>(mEnd));
    put16(directory, 0);
    // By now the directory buffer includes the end record. The flush has to come before the
    // truncation, which works on the descriptor below the stdio buffer and removes leftovers of a
    // failed entry.
    good = fseeko(mFile, static_cast<off_t>(mEnd), SEEK_SET) == 0 &&
           writeAll(mFile, directory.data(), directory.size()) && std::fflush(mFile) == 0 &&
           ftruncate(fileno(mFile), static_cast<off_t>(mEnd + directory.size())) == 0;
  }
  std::FILE* file = std::exchange(mFile, nullptr);
  // fclose stands first so that the file is closed even when an earlier step failed; its own
  // failure can mean unwritten data and counts too.
  good = std::fclose(file) == 0 && good;
  if (!good)
    std::remove(mPath.c_str());
  return good;
}

} // namespace usdio
