//===- codecs/lerc/MsbWords.h - Codes packed into 32-bit words, top first -===//
//
// Huffman code tables and coded pixels of LERC2 sit in little-endian 32-bit
// words that are filled from the most significant bit down.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_LERC_MSBWORDS_H
#define VRD_CODECS_LERC_MSBWORDS_H

#include "codecs/lerc/LercBytes.h"

namespace LercNS {

/// Appends codes at a write cursor; the cursor moves one word at a time.
class MsbWordWriter {
public:
  explicit MsbWordWriter(Byte*& ptr) : mPtr(ptr) {}

  /// Appends the low \p length (1 … 32) bits of \p code.
  void put(uint32_t code, int length) {
    if (32 - mBitPos >= length) {
      mWord |= static_cast<uint32_t>(static_cast<uint64_t>(code) << (32 - mBitPos - length));
      mBitPos += length;
      if (mBitPos == 32) {
        emit();
        mBitPos = 0;
      }
    } else {
      mBitPos += length - 32;
      mWord |= code >> mBitPos;
      emit();
      mWord = code << (32 - mBitPos);
    }
  }
  /// Writes the partial word, if any, and with \p closingWord one zero word.
  void finish(bool closingWord) {
    if (mBitPos > 0)
      emit();
    mBitPos = 0;
    if (closingWord)
      emit();
  }

private:
  void emit() {
    writeValue<uint32_t>(mPtr, mWord);
    mWord = 0;
  }

  Byte*& mPtr;
  uint32_t mWord = 0;
  int mBitPos = 0;
};

/// The word \p index of \p numWords little-endian words at \p bytes; 0 past
/// the end (callers check the words they consume).
inline uint32_t loadWord(const Byte* bytes, size_t numWords, size_t index) {
  if (index >= numWords)
    return 0;
  uint32_t w;
  std::memcpy(&w, bytes + 4 * index, 4);
  return w;
}

/// \p length (1 … 32) bits at word \p index, bit \p bitPos from the top,
/// reaching into the next word when needed.
inline uint32_t peekBits(const Byte* bytes, size_t numWords, size_t index, int bitPos, int length) {
  const uint64_t window = static_cast<uint64_t>(loadWord(bytes, numWords, index)) << 32 |
                          (bitPos + length > 32 ? loadWord(bytes, numWords, index + 1) : 0u);
  return static_cast<uint32_t>((window >> (64 - bitPos - length)) & ((uint64_t(1) << length) - 1));
}

} // namespace LercNS

#endif // VRD_CODECS_LERC_MSBWORDS_H
