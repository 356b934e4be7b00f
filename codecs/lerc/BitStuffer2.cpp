//===- codecs/lerc/BitStuffer2.cpp - Bit-stuffed blocks of LERC2 ----------===//
#include "codecs/lerc/BitStuffer2.h"

#include "codecs/lerc/BitPacking.h"
#include "codecs/lerc/LercBytes.h"

#include <algorithm>

namespace LercNS {

namespace {

// Packs and unpacks runs of unsigned values with just enough bits for the largest one, directly or
// through a table of distinct values. An encoder calls the two size functions first to choose a
// form, then the matching encode method; decode() reads the choice back from the head byte. The
// head holds the bit width in its low five bits, the table flag above them and the count's width
// code in the top two. mTable and mIndexes are overwritten by the table paths, so one object must
// not serve two threads at once.
constexpr Byte kTableFlag = 0x20;

int countBytes(uint64_t n) {
  return n < 256 ? 1 : (n < 65536 ? 2 : 4);
}

// Maps the count's width in bytes to the code in the top two head bits: 4 bytes give 0, 2 give 1
// and 1 gives 2.
int countCode(int width) {
  return width == 1 ? 2 : (width == 2 ? 1 : 0);
}

void writeCount(Byte*& ptr, uint32_t n) {
  switch (countBytes(n)) {
  case 1: *ptr++ = static_cast<Byte>(n); break;
  case 2: writeValue<uint16_t>(ptr, static_cast<uint16_t>(n)); break;
  default: writeValue<uint32_t>(ptr, n); break;
  }
}

uint64_t packedBytes(uint64_t n, int bits) {
  return (n * static_cast<uint64_t>(bits) + 7) / 8;
}

// Version 3: a little-endian bit stream, value i at bits i*b … i*b+b-1.
template <typename Values> void packLsb(Byte*& ptr, const Values& values, size_t n, int bits) {
  // At most 7 bits are left over from the previous value and a new one adds up to 31, so 38 bits
  // are the most the accumulator holds.
  uint64_t acc = 0;
  int used = 0;
  for (size_t i = 0; i < n; ++i) {
    acc |= static_cast<uint64_t>(values[i]) << used;
    used += bits;
    while (used >= 8) {
      *ptr++ = static_cast<Byte>(acc);
      acc >>= 8;
      used -= 8;
    }
  }
  if (used > 0)
    *ptr++ = static_cast<Byte>(acc);
}

void unpackLsb(const Byte* ptr, uint32_t* out, size_t n, int bits) {
  // The mask is built in 64 bits because the accumulator also holds bits of the following value,
  // which must stay there for the next round.
  const uint64_t valueMask = (uint64_t(1) << bits) - 1;
  uint64_t acc = 0;
  int avail = 0;
  for (size_t i = 0; i < n; ++i) {
    while (avail < bits) {
      acc |= static_cast<uint64_t>(*ptr++) << avail;
      avail += 8;
    }
    out[i] = static_cast<uint32_t>(acc & valueMask);
    acc >>= bits;
    avail -= bits;
  }
}

} // namespace

void unpackMsbWords(const Byte* ptr, uint32_t* out, size_t n, int bits) {
  const uint64_t totalBits = static_cast<uint64_t>(n) * bits;
  const uint64_t numWords = (totalBits + 31) / 32;
  // Bytes used in the last word. Five values of 7 bits are 35 bits: two words, of which the second
  // keeps (3 + 7) / 8 = 1 byte.
  const int tailBytes = static_cast<int>(((totalBits - (numWords - 1) * 32) + 7) / 8);
  auto word = [&](uint64_t w) -> uint32_t {
    if (w + 1 < numWords) {
      uint32_t x;
      // The blob promises no alignment, so the word is copied out instead of being read through a
      // cast pointer.
      std::memcpy(&x, ptr + 4 * w, 4);
      return x;
    }
    uint32_t x = 0;
    for (int b = 0; b < tailBytes; ++b)
      x |= static_cast<uint32_t>(ptr[4 * w + b]) << (8 * b);
    // The stored bytes are the top ones of the word, so they move up and the dropped low bytes
    // read as zero. A single tail byte ends up in bits 24 to 31.
    return x << (8 * (4 - tailBytes));
  };
  uint64_t w = 0;
  int pos = 0;
  uint32_t current = word(0);
  for (size_t i = 0; i < n; ++i) {
    uint32_t value;
    if (pos + bits <= 32) {
      // Shifting up by pos and masking to 32 bits drops what was already consumed. With pos 7 and
      // 5 bits, the shift by 27 then leaves bits 7 to 11 counted from the top.
      value = static_cast<uint32_t>((static_cast<uint64_t>(current) << pos & 0xFFFFFFFFu) >> (32 - bits));
      pos += bits;
      // The next word is loaded only if another value follows; otherwise a block ending on a word
      // boundary would be read past its end.
      if (pos == 32 && i + 1 < n) {
        current = word(++w);
        pos = 0;
      }
    } else {
      // The value straddles two words: at pos 30 with 5 bits, high is 2 and low is 3. Both are at
      // least 1 here, which keeps the shifts below 32.
      const int high = 32 - pos;
      const int low = bits - high;
      value = (current & ((uint32_t(1) << high) - 1)) << low;
      current = word(++w);
      value |= current >> (32 - low);
      pos = low;
    }
    out[i] = value;
  }
}

namespace {

bool unpack(const Byte*& ptr, size_t& nBytesRemaining, uint32_t* out, size_t n, int bits, int version) {
  const uint64_t numBytes = packedBytes(n, bits);
  if (numBytes > nBytesRemaining)
    return false;
  if (bits > 0) {
    if (version >= 3)
      unpackLsb(ptr, out, n, bits);
    else
      unpackMsbWords(ptr, out, n, bits);
  }
  ptr += numBytes;
  nBytesRemaining -= numBytes;
  return true;
}

} // namespace

BitStuffer2::~BitStuffer2() = default;

bool BitStuffer2::encodeSimple(Byte*& ptr, const std::vector<uint32_t>& values) const {
  if (ptr == nullptr || values.empty())
    return false;
  uint32_t maxValue = 0;
  for (uint32_t v : values)
    maxValue = v > maxValue ? v : maxValue;
  const int bits = bitLength(maxValue);
  if (bits >= 32)
    return false;
  const uint32_t n = static_cast<uint32_t>(values.size());
  *ptr++ = static_cast<Byte>(bits | (countCode(countBytes(n)) << 6));
  writeCount(ptr, n);
  if (bits > 0)
    packLsb(ptr, values, n, bits);
  return true;
}

bool BitStuffer2::encodeLut(Byte*& ptr, const std::vector<std::pair<uint32_t, uint32_t>>& sortedValues) {
  if (ptr == nullptr || sortedValues.empty() || sortedValues[0].first != 0)
    return false;
  const size_t n = sortedValues.size();
  mTable.clear();
  mIndexes.assign(n, 0);
  // Walks the sorted pairs and gives each input position the index of its value, starting a new
  // index when the value changes. The pairs (0,2), (0,0), (5,1), (9,3) give the table 5, 9 and the
  // indexes 0, 1, 0, 2. The zero gets index 0 but is not stored.
  uint32_t index = 0;
  for (size_t i = 1; i < n; ++i) {
    mIndexes[sortedValues[i - 1].second] = index;
    if (sortedValues[i].first != sortedValues[i - 1].first) {
      mTable.push_back(sortedValues[i].first);
      ++index;
    }
  }
  mIndexes[sortedValues[n - 1].second] = index;

  const int bits = bitLength(mTable.empty() ? 0 : mTable.back());
  if (bits >= 32)
    return false;
  *ptr++ = static_cast<Byte>(bits | (countCode(countBytes(n)) << 6) | kTableFlag);
  writeCount(ptr, static_cast<uint32_t>(n));
  const size_t m = mTable.size();
  // The byte written next counts the implicit zero as well, so 254 entries make it 255, the most
  // it can hold.
  if (m < 1 || m > 254)
    return false;
  *ptr++ = static_cast<Byte>(m + 1);
  packLsb(ptr, mTable, m, bits);
  const int indexBits = bitLength(static_cast<uint32_t>(m));
  packLsb(ptr, mIndexes, n, indexBits);
  return true;
}

bool BitStuffer2::decode(const Byte*& ptr, size_t& nBytesRemaining, std::vector<uint32_t>& values, size_t maxCount,
                         int version) {
  if (ptr == nullptr)
    return false;
  Byte head = 0;
  if (!readValue(ptr, nBytesRemaining, head))
    return false;
  const int code = head >> 6;
  uint32_t n = 0;
  if (!readCountOfCode(ptr, nBytesRemaining, code, n))
    return false;
  if (n == 0 || n > maxCount)
    return false;
  const int bits = head & 31;
  if ((head & kTableFlag) == 0) {
    // Checked before sizing: the count must not drive an allocation that the
    // block's bytes cannot back.
    if (bits > 0 && packedBytes(n, bits) > nBytesRemaining)
      return false;
    values.resize(n);
    return unpack(ptr, nBytesRemaining, values.data(), n, bits, version);
  }
  Byte tableByte = 0;
  if (!readValue(ptr, nBytesRemaining, tableByte) || tableByte == 0)
    return false;
  // The table byte includes the implicit zero, so m is the number of stored entries and also the
  // highest legal index.
  const uint32_t m = tableByte - 1u;
  const int indexBits = bitLength(m);
  // Both packed runs are checked together before either vector is sized for them.
  if (packedBytes(m, bits) + packedBytes(n, indexBits) > nBytesRemaining)
    return false;
  mTable.resize(m + 1);
  // Restores the zero that encodeLut leaves out, so that indexes apply directly.
  mTable[0] = 0;
  if (!unpack(ptr, nBytesRemaining, mTable.data() + 1, m, bits, version))
    return false;
  values.resize(n);
  if (indexBits == 0) {
    std::fill(values.begin(), values.end(), 0u);
    return true;
  }
  if (!unpack(ptr, nBytesRemaining, values.data(), n, indexBits, version))
    return false;
  for (uint32_t& v : values) {
    // The index width can express more than the table holds: with m = 2 an index has 2 bits, and a
    // stored 3 would read beyond mTable.
    if (v > m)
      return false;
    v = mTable[v];
  }
  return true;
}

uint32_t BitStuffer2::computeNumBytesSimple(uint32_t count, uint32_t maxValue) {
  return static_cast<uint32_t>(1 + countBytes(count) + packedBytes(count, bitLength(maxValue)));
}

uint32_t BitStuffer2::computeNumBytesLut(const std::vector<std::pair<uint32_t, uint32_t>>& sortedValues, bool& useLut) {
  const size_t n = sortedValues.size();
  useLut = false;
  if (n == 0)
    return 0;
  const int bits = bitLength(sortedValues.back().first);
  uint32_t m = 0;
  // Counts the value changes, which needs sorted input. As the smallest value is 0, this equals
  // the number of stored table entries.
  for (size_t i = 1; i < n; ++i)
    m += sortedValues[i].first != sortedValues[i - 1].first;
  const uint64_t head = 1 + countBytes(n);
  const uint64_t plain = head + packedBytes(n, bits);
  const uint64_t table = head + 1 + packedBytes(m, bits) + packedBytes(n, bitLength(m));
  // For 100 values up to 1000 with three distinct nonzero ones, plain takes 2 + 125 = 127 bytes
  // and the table form 3 + 4 + 25 = 32.
  useLut = table < plain;
  return static_cast<uint32_t>(useLut ? table : plain);
}

} // namespace LercNS
