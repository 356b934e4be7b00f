//===- codecs/alembic/abcio/OgawaStream.h - The Ogawa container writer ----===//
//
// The Ogawa container over a seekable std::ostream: a 16-byte header
// ("Ogawa", the frozen byte, the version 0 1, the root group's position),
// data blocks (64-bit size, then the bytes) and groups (64-bit child count,
// then 64-bit child positions, data children flagged in the top bit). An
// empty group is position 0 and an empty data block the bare data flag;
// neither writes bytes. Every write, seek and tell is checked: a failure
// throws abcio::Exception and the stream is not used again.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ALEMBIC_ABCIO_OGAWASTREAM_H
#define VRD_CODECS_ALEMBIC_ABCIO_OGAWASTREAM_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace abcio {

/// Top bit of a child position: the child is a data block.
inline constexpr std::uint64_t kOgawaDataFlag = 0x8000000000000000ULL;

/// Appends \p value to \p out as little-endian bytes.
void appendU8(std::string& out, std::uint8_t value);
void appendU16(std::string& out, std::uint16_t value);
void appendU32(std::string& out, std::uint32_t value);
void appendU64(std::string& out, std::uint64_t value);
void appendF64(std::string& out, double value);

class OgawaStream {
public:
  /// Writes the unfrozen header at the stream's current position.
  explicit OgawaStream(std::ostream& stream);

  /// Writes one data block made of \p parts in order; answers its child
  /// position (data flag set).
  std::uint64_t writeData(const std::vector<std::pair<const void*, std::size_t>>& parts);
  std::uint64_t writeData(const std::string& bytes);
  /// Writes one group of \p children; answers its child position (0 when empty).
  std::uint64_t writeGroup(const std::vector<std::uint64_t>& children);
  /// Patches the root position and then sets the frozen flag.
  void freeze(std::uint64_t rootPosition);

  bool failed() const { return mFailed; }

private:
  void write(const void* bytes, std::size_t count);
  void seekTo(std::uint64_t position);
  void fail(const char* what);

  std::ostream& mStream;
  std::uint64_t mBase = 0;
  std::uint64_t mEnd = 0;
  bool mFailed = false;
};

} // namespace abcio

#endif
