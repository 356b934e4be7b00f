//===- codecs/lerc/HuffmanCodec.h - Huffman codes of 8-bit LERC2 rasters --===//
#ifndef VRD_CODECS_LERC_HUFFMANCODEC_H
#define VRD_CODECS_LERC_HUFFMANCODEC_H

#include "codecs/lerc/LercTypes.h"
#include "codecs/lerc/MsbWords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace LercNS {

/// Canonical Huffman codes over a histogram of symbols, the code table of a
/// LERC2 Huffman section, and the decoder (a lookup table of up to 12 bits
/// plus a tree for longer codes). Not thread-safe; one object per blob.
class HuffmanCodec {
public:
  /// (length, code) per symbol; the code is the low `length` bits.
  using CodeTable = std::vector<std::pair<int16_t, uint32_t>>;

  static constexpr size_t kMaxHistoSize = 32768;
  static constexpr int kMaxLookupBits = 12;

  HuffmanCodec() = default;
  HuffmanCodec(const HuffmanCodec&) = delete;
  HuffmanCodec& operator=(const HuffmanCodec&) = delete;

  /// Codes for every symbol with a count; false for fewer than two used
  /// symbols, a histogram of 0 or ≥ 32768 entries, or codes over 32 bits.
  bool computeCodes(const std::vector<int32_t>& histogram);
  /// Bytes of the Huffman section (table and coded values, closing word
  /// included) the current codes give for \p histogram.
  bool computeCompressedSize(const std::vector<int32_t>& histogram, int32_t& numBytes, double& bitsPerValue) const;
  const CodeTable& getCodes() const { return mCodes; }
  /// False for an empty table or one of 32768 or more entries.
  bool setCodes(const CodeTable& codes);

  /// Writes table version 4, the size, the range and the lengths and codes.
  bool writeCodeTable(Byte*& ptr) const;
  /// Reads a code table of a blob of \p version; refuses tables that break
  /// 1 ≤ size ≤ 32768, 0 ≤ i0 < i1 ≤ i0 + size, lengths 0 … 32, or that do not
  /// fit in \p nBytesRemaining.
  bool readCodeTable(const Byte*& ptr, size_t& nBytesRemaining, int version);

  /// Builds the lookup table and, for codes longer than 12 bits, the tree.
  bool buildDecoder(int& numBitsLookup);
  /// Decodes one symbol from the words at \p words (\p numWords of them, read
  /// most significant bit first) at word \p wordIndex and bit \p bitPos; false
  /// for an undecodable code or a read past the words.
  /// Inline: it runs once per pixel.
  inline bool decodeOne(const Byte* words, size_t numWords, size_t& wordIndex, int& bitPos, int& symbol) const;
  /// decodeOne for a cursor with at least one more word after \p wordIndex,
  /// so a table hit needs no bounds checks; the same answers.
  inline bool decodeOneInside(const Byte* words, size_t numWords, size_t& wordIndex, int& bitPos, int& symbol) const;

  /// The range of used table entries (it may wrap around the table's end) and
  /// the longest code in it.
  bool getRange(int& i0, int& i1, int& maxCodeLength) const;

  /// Whether the decoder built a tree (codes longer than 12 bits).
  bool hasTree() const { return !mTree.empty(); }

  void clear();
  void clearTree();

private:
  struct Node {
    int32_t weight;
    int16_t symbol;
    int32_t child0;
    int32_t child1;
  };

  bool walkTree(const std::vector<Node>& nodes, int32_t node, int depth, uint32_t code);
  bool convertCodesToCanonical();

  CodeTable mCodes;
  std::vector<std::pair<int16_t, int16_t>> mDecodeLUT;
  int mNumBitsLUT = 0;
  int mNumBitsToSkipInTree = 0;
  std::vector<Node> mTree; // index 0 is the root when not empty
};

inline bool HuffmanCodec::decodeOne(const Byte* words, size_t numWords, size_t& wordIndex, int& bitPos,
                                    int& symbol) const {
  const int n = mNumBitsLUT;
  if (wordIndex >= numWords || (bitPos + n > 32 && wordIndex + 1 >= numWords) || mDecodeLUT.empty())
    return false;
  const auto& entry = mDecodeLUT[peekBits(words, numWords, wordIndex, bitPos, n)];
  if (entry.first >= 0) {
    symbol = entry.second;
    bitPos += entry.first;
  } else {
    if (mTree.empty())
      return false;
    bitPos += mNumBitsToSkipInTree;
    int32_t node = 0;
    while (mTree[node].symbol < 0) {
      wordIndex += bitPos / 32;
      bitPos %= 32;
      if (wordIndex >= numWords)
        return false;
      const bool one = ((loadWord(words, numWords, wordIndex) >> (31 - bitPos)) & 1u) != 0;
      ++bitPos;
      node = one ? mTree[node].child1 : mTree[node].child0;
      if (node < 0)
        return false;
    }
    symbol = mTree[node].symbol;
  }
  wordIndex += bitPos / 32;
  bitPos %= 32;
  return true;
}

inline bool HuffmanCodec::decodeOneInside(const Byte* words, size_t numWords, size_t& wordIndex, int& bitPos,
                                          int& symbol) const {
  const int n = mNumBitsLUT;
  if (mDecodeLUT.empty())
    return false;
  uint32_t high, low;
  std::memcpy(&high, words + 4 * wordIndex, 4);
  std::memcpy(&low, words + 4 * wordIndex + 4, 4);
  const uint64_t window = static_cast<uint64_t>(high) << 32 | low;
  const auto& entry = mDecodeLUT[static_cast<size_t>((window >> (64 - bitPos - n)) & ((uint64_t(1) << n) - 1))];
  if (entry.first < 0)
    return decodeOne(words, numWords, wordIndex, bitPos, symbol); // a long code: the tree
  symbol = entry.second;
  bitPos += entry.first;
  if (bitPos >= 32) {
    bitPos -= 32;
    ++wordIndex;
  }
  return true;
}

} // namespace LercNS

#endif // VRD_CODECS_LERC_HUFFMANCODEC_H
