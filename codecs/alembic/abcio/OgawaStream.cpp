//===- codecs/alembic/abcio/OgawaStream.cpp - The Ogawa container writer --===//
#include "codecs/alembic/abcio/OgawaStream.h"

#include "codecs/alembic/abcio/Exception.h"

#include <cstring>

namespace abcio {

// Writes the Ogawa container front to back and returns the position of what it wrote, for use in a
// later group. mEnd is the next free position, counted from where the archive starts rather than
// from the start of the stream. Children must be written before the group that lists them, and
// freeze() comes last.
void appendU8(std::string& out, std::uint8_t value) {
  out.push_back(static_cast<char>(value));
}

void appendU16(std::string& out, std::uint16_t value) {
  for (int i = 0; i < 2; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void appendU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void appendU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void appendF64(std::string& out, double value) {
  std::uint64_t bits = 0;
  // Copies the bit pattern, so appendU64 can fix the byte order.
  std::memcpy(&bits, &value, sizeof bits);
  appendU64(out, bits);
}

OgawaStream::OgawaStream(std::ostream& stream) : mStream(stream) {
  const auto start = mStream.tellp();
  if (start == std::ostream::pos_type(std::ostream::off_type(-1)) || !mStream)
    fail("cannot tell the position of the output stream");
  // Lets an archive begin in the middle of a stream; seekTo() adds this base back.
  mBase = static_cast<std::uint64_t>(static_cast<std::streamoff>(start));
  std::string header("Ogawa");
  appendU8(header, 0x00);
  appendU8(header, 0x00);
  appendU8(header, 0x01);
  // Placeholder for the root position, filled in by freeze().
  appendU64(header, 0);
  write(header.data(), header.size());
}

void OgawaStream::fail(const char* what) {
  mFailed = true;
  throw Exception(std::string("Ogawa: ") + what);
}

void OgawaStream::write(const void* bytes, std::size_t count) {
  if (mFailed)
    throw Exception("Ogawa: the output stream failed earlier");
  if (count == 0)
    return;
  mStream.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  if (!mStream)
    fail("writing to the output stream failed");
  mEnd += count;
}

void OgawaStream::seekTo(std::uint64_t position) {
  mStream.seekp(static_cast<std::streamoff>(mBase + position));
  if (!mStream)
    fail("seeking in the output stream failed");
}

std::uint64_t OgawaStream::writeData(const std::vector<std::pair<const void*, std::size_t>>& parts) {
  std::uint64_t size = 0;
  for (const auto& part : parts)
    size += part.second;
  if (size == 0)
    return kOgawaDataFlag;
  const std::uint64_t position = mEnd;
  std::string prefix;
  appendU64(prefix, size);
  write(prefix.data(), prefix.size());
  for (const auto& part : parts)
    write(part.first, part.second);
  // The first block after the 16-byte header is at 16; with 4 bytes of content it ends at 28,
  // where the next one starts.
  return position | kOgawaDataFlag;
}

std::uint64_t OgawaStream::writeData(const std::string& bytes) {
  return writeData({{bytes.data(), bytes.size()}});
}

std::uint64_t OgawaStream::writeGroup(const std::vector<std::uint64_t>& children) {
  // 0 cannot be mistaken for a real group, since the header occupies that position.
  if (children.empty())
    return 0;
  const std::uint64_t position = mEnd;
  std::string bytes;
  bytes.reserve(8 * (children.size() + 1));
  appendU64(bytes, children.size());
  for (const std::uint64_t child : children)
    appendU64(bytes, child);
  write(bytes.data(), bytes.size());
  return position;
}

void OgawaStream::freeze(std::uint64_t rootPosition) {
  // write() advances mEnd for the patches below as well, so the true end is saved here and
  // restored afterwards.
  const std::uint64_t end = mEnd;
  std::string root;
  appendU64(root, rootPosition);
  seekTo(8);
  write(root.data(), root.size());
  const char frozen = static_cast<char>(0xff);
  // The frozen byte follows the root position, so an interruption between the two leaves the file
  // marked unfinished.
  seekTo(5);
  write(&frozen, 1);
  mEnd = end;
  seekTo(end);
  mStream.flush();
  if (!mStream)
    fail("flushing the output stream failed");
}

} // namespace abcio
