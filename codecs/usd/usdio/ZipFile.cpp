//===- codecs/usd/usdio/ZipFile.cpp - Reading the zip archives of packages ===//
#include "codecs/usd/usdio/ZipFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace usdio {

namespace {

// Reads the directory of a zip archive, held in memory or on disk, and hands out the content of
// its stored entries. Both open functions end in readDirectory, which finds the end record, walks
// the central directory and checks each entry against its local header before adding it to
// mEntries. Header reads go through readRange, which hides whether the bytes come from mBuffer or
// the file. bytes then relies on the offsets and sizes checked there and compares the CRC-32.
// Failures are thrown as Error with the archive's identifier in front.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
// These sizes cover only the fixed part of each record; names, extra fields and comments follow
// it.
constexpr uint64_t kEndSize = 22;
constexpr uint64_t kCentralSize = 46;
constexpr uint64_t kLocalSize = 30;
constexpr uint64_t kMaxComment = 65535;
// Both are bit masks for the flags field, not values to compare it with.
constexpr uint16_t kEncrypted = 1;
constexpr uint16_t kDataDescriptor = 8;

// Zip numbers are little-endian. Putting them together byte by byte works on any host and at
// unaligned addresses.
uint16_t u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Used only to word the error in bytes; none of these methods is unpacked.
std::string methodName(uint16_t method) {
  switch (method) {
  case 8: return "deflate";
  case 9: return "deflate64";
  case 12: return "bzip2";
  case 14: return "lzma";
  case 93: return "zstd";
  default: return "method " + std::to_string(method);
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

ZipFile ZipFile::openBuffer(std::shared_ptr<const char> buffer, size_t size, const std::string& identifier) {
  ZipFile zip;
  zip.mIdentifier = identifier;
  zip.mBuffer = std::move(buffer);
  zip.mSize = size;
  // The identifier, source and size must be set by now, since readDirectory uses all three.
  zip.readDirectory();
  return zip;
}

ZipFile ZipFile::open(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    throw Error(path + ": cannot be opened");
  ZipFile zip;
  zip.mIdentifier = path;
  zip.mPath = path;
  zip.mSize = static_cast<uint64_t>(info.st_size);
  zip.readDirectory();
  return zip;
}

std::vector<uint8_t> ZipFile::readRange(uint64_t offset, uint64_t size) const {
  // Subtracting instead of adding offset and size keeps the test from wrapping around with huge
  // numbers.
  if (offset > mSize || size > mSize - offset)
    throw Error(mIdentifier + ": " + std::to_string(size) + " bytes at offset " + std::to_string(offset) +
                " are outside the archive of " + std::to_string(mSize) + " bytes");
  std::vector<uint8_t> out(static_cast<size_t>(size));
  if (mBuffer) {
    if (size != 0)
      std::memcpy(out.data(), mBuffer.get() + offset, out.size());
    return out;
  }
  // The file is opened anew for each read and closed on every way out, so the ZipFile holds no
  // handle, but the path must stay readable while entries are being fetched.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(mPath.c_str(), "rb"));
  if (!file || fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
      std::fread(out.data(), 1, out.size(), file.get()) != out.size())
    throw Error(mIdentifier + ": cannot be read");
  return out;
}

void ZipFile::readDirectory() {
  // fail always throws, so the code after each check may count on the condition it tested.
  auto fail = [&](const std::string& reason) { throw Error(mIdentifier + ": " + reason); };
  if (mSize < kEndSize)
    fail("not a zip archive (too short)");
  // The end record is within the last 22 + 65535 bytes; its comment runs to
  // the end of the archive.
  const uint64_t tailSize = std::min<uint64_t>(mSize, kEndSize + kMaxComment);
  const std::vector<uint8_t> tail = readRange(mSize - tailSize, tailSize);
  size_t end = std::string::npos;
  // Searches backwards from the last place a 22-byte record fits. The comment length must reach
  // exactly to the end of the archive, so a signature that merely occurs inside a comment is
  // normally passed over.
  for (size_t i = tail.size() - kEndSize + 1; i-- > 0;)
    if (u32(&tail[i]) == kEndSignature && i + kEndSize + u16(&tail[i + 20]) == tail.size()) {
      end = i;
      break;
    }
  if (end == std::string::npos)
    fail("not a zip archive (no end of central directory)");
  const uint8_t* e = &tail[end];
  // Turns the index within the tail into an offset within the archive.
  const uint64_t endAt = mSize - tailSize + end;
  const uint16_t disk = u16(e + 4), directoryDisk = u16(e + 6), onDisk = u16(e + 8), total = u16(e + 10);
  const uint32_t directorySize = u32(e + 12), directoryOffset = u32(e + 16);
  // A zip64 locator is 20 bytes long and sits directly before the end record.
  if (end >= 20 && u32(&tail[end - 20]) == kZip64LocatorSignature)
    fail("zip64 archives are not read");
  // Fields filled with ones are the format's sign that the real value is in a zip64 record.
  if (total == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu)
    fail("zip64 archives are not read");
  if (disk != 0 || directoryDisk != 0 || onDisk != total)
    fail("archives split over disks are not read");
  if (directoryOffset > endAt || directorySize > endAt - directoryOffset)
    fail("the central directory lies outside the archive");
  // Checked before memory is reserved for the entries. A directory of 100 bytes holds at most 100
  // / 46 = 2 of them.
  if (total > directorySize / kCentralSize)
    fail(std::to_string(total) + " entries cannot fit in a central directory of " + std::to_string(directorySize) +
         " bytes");
  const std::vector<uint8_t> directory = readRange(directoryOffset, directorySize);
  mEntries.reserve(total);
  size_t pos = 0;
  for (uint16_t i = 0; i < total; ++i) {
    // pos never exceeds the directory's size, so the subtraction cannot wrap, and the length is
    // tested before the signature is read.
    if (directory.size() - pos < kCentralSize || u32(&directory[pos]) != kCentralSignature)
      fail("central directory entry " + std::to_string(i) + " is damaged");
    const uint8_t* c = &directory[pos];
    const uint16_t flags = u16(c + 8), method = u16(c + 10);
    const uint32_t crc = u32(c + 16), compressed = u32(c + 20), size = u32(c + 24);
    const uint16_t nameSize = u16(c + 28), extraSize = u16(c + 30), commentSize = u16(c + 32);
    const uint32_t localAt = u32(c + 42);
    // The sum is 64 bits wide and covers all three variable parts, which must fit before the name
    // is copied.
    const uint64_t recordSize = kCentralSize + nameSize + extraSize + commentSize;
    if (recordSize > directory.size() - pos)
      fail("central directory entry " + std::to_string(i) + " runs past the directory");
    Entry entry;
    entry.name.assign(reinterpret_cast<const char*>(c + kCentralSize), nameSize);
    pos += static_cast<size_t>(recordSize);
    if (flags & kEncrypted)
      fail("the entry '" + entry.name + "' is encrypted");
    if (compressed == 0xFFFFFFFFu || size == 0xFFFFFFFFu || localAt == 0xFFFFFFFFu)
      fail("the entry '" + entry.name + "' needs zip64, which is not read");
    // Entries must lie before the central directory, with room for at least the fixed part of a
    // local header.
    if (localAt > directoryOffset || directoryOffset - localAt < kLocalSize)
      fail("the local header of '" + entry.name + "' lies outside the archive's entries");
    const std::vector<uint8_t> local = readRange(localAt, kLocalSize);
    const uint8_t* l = local.data();
    if (u32(l) != kLocalSignature)
      fail("the local header of '" + entry.name + "' is missing");
    // The extra field's length may differ between the two headers, so only the name lengths are
    // compared, and the data offset below uses the local value.
    const uint16_t localNameSize = u16(l + 26), localExtraSize = u16(l + 28);
    const bool described = (u16(l + 6) & kDataDescriptor) != 0;
    const bool sizesAgree = u32(l + 14) == crc && u32(l + 18) == compressed && u32(l + 22) == size;
    // With a data descriptor the writer may leave the CRC and sizes in the local header at zero;
    // the central directory's numbers are then used.
    const bool sizesDeferred = described && u32(l + 14) == 0 && u32(l + 18) == 0 && u32(l + 22) == 0;
    if (u16(l + 8) != method || (!sizesAgree && !sizesDeferred) || localNameSize != nameSize)
      fail("the local header of '" + entry.name + "' disagrees with the central directory");
    // For a header at 0 with a 9-byte name and an extra field of 25 bytes, the data starts at 30 +
    // 9 + 25 = 64.
    const uint64_t dataAt = localAt + kLocalSize + localNameSize + localExtraSize;
    if (dataAt > directoryOffset || compressed > directoryOffset - dataAt)
      fail("the data of '" + entry.name + "' runs past the archive's entries");
    const std::vector<uint8_t> localName = readRange(localAt + kLocalSize, nameSize);
    if (std::memcmp(localName.data(), entry.name.data(), nameSize) != 0)
      fail("the local header of '" + entry.name + "' names another entry");
    if (method == 0 && compressed != size)
      fail("the stored entry '" + entry.name + "' has two sizes");
    entry.method = method;
    entry.crc = crc;
    // This is the size in the archive. For a stored entry it equals the content's size, as just
    // checked; compressed entries are listed too, but bytes refuses them.
    entry.size = compressed;
    entry.dataOffset = dataAt;
    mEntries.push_back(std::move(entry));
  }
}

// With duplicate names the first in directory order wins. The pointer leads into mEntries and is
// valid only as long as that vector.
const ZipFile::Entry* ZipFile::find(const std::string& name) const {
  for (const Entry& entry : mEntries)
    if (entry.name == name)
      return &entry;
  return nullptr;
}

ZipFile::Bytes ZipFile::bytes(const Entry& entry) const {
  if (entry.method != 0)
    throw Error(mIdentifier + ": the entry '" + entry.name + "' is compressed with " + methodName(entry.method) +
                "; package entries must be stored");
  Bytes out;
  out.size = entry.size;
  if (mBuffer) {
    // Nothing is copied: the pointer leads into the archive's buffer and shares its ownership, so
    // the bytes outlive the ZipFile if need be.
    out.data = std::shared_ptr<const char>(mBuffer, mBuffer.get() + entry.dataOffset);
  } else {
    std::vector<uint8_t> data = readRange(entry.dataOffset, entry.size);
    // At least one byte is allocated, so an empty entry still has a pointer that is not null.
    std::shared_ptr<char> copy(new char[data.empty() ? 1 : data.size()], std::default_delete<char[]>());
    if (!data.empty())
      std::memcpy(copy.get(), data.data(), data.size());
    out.data = std::move(copy);
  }
  // zlib counts in uInt: long entries are summed in pieces.
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* p = reinterpret_cast<const Bytef*>(out.data.get());
  for (size_t left = out.size; left > 0;) {
    // Pieces of at most 2^30 bytes fit in uInt, and each call continues from the previous sum. An
    // empty entry skips the loop and keeps the initial CRC of 0.
    const uInt piece = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
    crc = crc32(crc, p, piece);
    p += piece;
    left -= piece;
  }
  if (static_cast<uint32_t>(crc) != entry.crc)
    throw Error(mIdentifier + ": the CRC-32 of the entry '" + entry.name + "' does not match its content");
  return out;
}

} // namespace usdio
