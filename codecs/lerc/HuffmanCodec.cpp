//===- codecs/lerc/HuffmanCodec.cpp - Huffman codes of 8-bit LERC2 rasters ===//
#include "codecs/lerc/HuffmanCodec.h"

#include "codecs/lerc/BitStuffer2.h"
#include "codecs/lerc/LercBytes.h"
#include "codecs/lerc/MsbWords.h"

#include <algorithm>

namespace LercNS {

namespace {

// Builds, stores and reads Huffman code tables. For encoding, computeCodes() turns a histogram
// into canonical codes, which computeCompressedSize() prices and writeCodeTable() writes. For
// decoding, readCodeTable() restores them and buildDecoder() then prepares a lookup table for
// short codes and a tree for longer ones. All of them share mCodes, one pair of length and code
// per symbol, where length 0 marks an unused symbol. Symbol ranges from getRange() are circular:
// an index at or past the size wraps by subtracting the size once.
constexpr int32_t kTableVersion = 4;
// Codes are held in 32-bit integers, so a longer one could not be represented.
constexpr int kMaxCodeLength = 32;

// The heap decides the tree shape when counts tie, and with it the code
// lengths and the bytes: a node of greater weight (smaller count) sits above,
// sift-up stops at equal weights, and the hole takes the right child on ties.
template <typename Node> class NodeHeap {
public:
  size_t size() const { return mNodes.size(); }
  const Node& top() const { return mNodes[0]; }

  void push(const Node& node) {
    mNodes.push_back(node);
    siftUp(mNodes.size() - 1, node);
  }

  void pop() {
    const Node last = mNodes.back();
    mNodes.pop_back();
    const size_t n = mNodes.size();
    if (n == 0)
      return;
    // The hole sinks to the bottom without looking at the last node, which then rises from there.
    // Comparing on the way down could settle equal weights differently and change the tree.
    size_t hole = 0;
    while (2 * hole + 2 < n) {
      const size_t left = 2 * hole + 1;
      const size_t right = left + 1;
      const size_t child = mNodes[left].weight > mNodes[right].weight ? left : right;
      mNodes[hole] = mNodes[child];
      hole = child;
    }
    // With an even number of nodes the hole may end above a lone left child, which the loop skips
    // because it needs both children.
    if (2 * hole + 1 == n - 1) {
      mNodes[hole] = mNodes[n - 1];
      hole = n - 1;
    }
    siftUp(hole, last);
  }

private:
  void siftUp(size_t place, const Node& node) {
    while (place > 0) {
      const size_t parent = (place - 1) / 2;
      if (!(mNodes[parent].weight < node.weight))
        break;
      mNodes[place] = mNodes[parent];
      place = parent;
    }
    mNodes[place] = node;
  }

  std::vector<Node> mNodes;
};

} // namespace

bool HuffmanCodec::computeCodes(const std::vector<int32_t>& histogram) {
  const size_t size = histogram.size();
  if (size == 0 || size >= kMaxHistoSize)
    return false;
  NodeHeap<Node> heap;
  // Weights are negated counts, so the rarest symbol is on top: counts 5 and 2 become -5 and -2,
  // and -2 leaves first. Unused symbols stay out of the tree.
  for (size_t i = 0; i < size; ++i)
    if (histogram[i] > 0)
      heap.push(Node{-histogram[i], static_cast<int16_t>(i), -1, -1});
  // A single symbol would be the root itself and get a code of length 0, which means unused.
  if (heap.size() < 2)
    return false;

  std::vector<Node> nodes;
  nodes.reserve(4 * heap.size());
  while (heap.size() > 1) {
    nodes.push_back(heap.top());
    heap.pop();
    nodes.push_back(heap.top());
    heap.pop();
    // Children are linked by index, which stays valid as the vector grows. They are stored before
    // their parent is, so the root comes last.
    const int32_t c0 = static_cast<int32_t>(nodes.size() - 2);
    const int32_t c1 = c0 + 1;
    heap.push(Node{nodes[c0].weight + nodes[c1].weight, -1, c0, c1});
  }
  nodes.push_back(heap.top());

  mCodes.assign(size, {0, 0});
  if (!walkTree(nodes, static_cast<int32_t>(nodes.size() - 1), 0, 0))
    return false;
  return convertCodesToCanonical();
}

bool HuffmanCodec::walkTree(const std::vector<Node>& nodes, int32_t node, int depth, uint32_t code) {
  const Node& n = nodes[node];
  if (n.symbol >= 0) {
    mCodes[n.symbol] = {static_cast<int16_t>(depth), code};
    return true;
  }
  // An inner node at this depth would need longer codes. The failure passes up through the
  // recursion and computeCodes() gives up.
  if (depth == kMaxCodeLength)
    return false;
  return walkTree(nodes, n.child0, depth + 1, code << 1) && walkTree(nodes, n.child1, depth + 1, (code << 1) | 1u);
}

bool HuffmanCodec::convertCodesToCanonical() {
  const int32_t size = static_cast<int32_t>(mCodes.size());
  std::vector<std::pair<int32_t, int32_t>> keys; // (L × S − i, i)
  keys.reserve(mCodes.size());
  for (int32_t i = 0; i < size; ++i)
    if (mCodes[i].first > 0)
      keys.emplace_back(mCodes[i].first * size - i, i);
  if (keys.empty())
    return false;
  // Descending keys put longer codes first and, within one length, lower symbols first. With 256
  // symbols, length 3 spans the keys 513 to 768 and length 2 ends at 512, so lengths never mix.
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  uint32_t code = 0;
  int runLength = mCodes[keys[0].second].first;
  for (const auto& key : keys) {
    const int length = mCodes[key.second].first;
    // Dropping the surplus bits moves on to the shorter length without reusing a prefix. Lengths
    // 3, 3, 2, 1 get 000, 001, 01 and 1: after 001 the counter is 2, and halving it gives 1 each
    // time.
    code >>= (runLength - length);
    mCodes[key.second].second = code++;
    runLength = length;
  }
  return true;
}

bool HuffmanCodec::getRange(int& i0, int& i1, int& maxCodeLength) const {
  const int size = static_cast<int>(mCodes.size());
  if (size == 0 || mCodes.size() >= kMaxHistoSize)
    return false;
  int first = 0;
  while (first < size && mCodes[first].first == 0)
    ++first;
  int last = size - 1;
  while (last >= 0 && mCodes[last].first == 0)
    --last;
  i0 = first;
  i1 = last + 1;
  if (i0 >= i1)
    return false;

  // Finds the longest run of unused symbols, because a range that wraps around it may be shorter
  // than the straight one.
  int bestStart = 0;
  int bestLength = 0;
  for (int i = 0; i < size;) {
    if (mCodes[i].first != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < size && mCodes[j].first == 0)
      ++j;
    if (j - i > bestLength) {
      bestStart = i;
      bestLength = j - i;
    }
    i = j;
  }
  // With 256 symbols of which 0 to 3 and 250 to 255 are used, the straight range has 256 entries.
  // The gap has 246, so the range becomes 250 to 260 with 10 entries, and 256 stands for symbol 0.
  // A leading or trailing gap cannot win, as the straight range already excludes it.
  if (size - bestLength < i1 - i0) {
    i0 = bestStart + bestLength;
    i1 = bestStart + size;
  }

  int maxLength = 0;
  for (int i = i0; i < i1; ++i)
    maxLength = std::max(maxLength, static_cast<int>(mCodes[i < size ? i : i - size].first));
  maxCodeLength = maxLength;
  return maxLength >= 1 && maxLength <= kMaxCodeLength;
}

bool HuffmanCodec::computeCompressedSize(const std::vector<int32_t>& histogram, int32_t& numBytes,
                                         double& bitsPerValue) const {
  if (histogram.empty() || histogram.size() >= kMaxHistoSize || histogram.size() != mCodes.size())
    return false;
  int i0 = 0, i1 = 0, maxLength = 0;
  if (!getRange(i0, i1, maxLength))
    return false;
  const int size = static_cast<int>(mCodes.size());
  int64_t sumLengths = 0;
  for (int i = i0; i < i1; ++i)
    sumLengths += mCodes[i < size ? i : i - size].first;
  // Mirrors writeCodeTable(): four 32-bit fields, the block of lengths, then the codes rounded up
  // to whole words.
  const int64_t tableBytes =
      16 + BitStuffer2::computeNumBytesSimple(static_cast<uint32_t>(i1 - i0), static_cast<uint32_t>(maxLength)) +
      4 * ((sumLengths + 31) / 32);
  int64_t bits = 0;
  int64_t values = 0;
  for (size_t i = 0; i < histogram.size(); ++i) {
    if (histogram[i] > 0) {
      bits += static_cast<int64_t>(histogram[i]) * mCodes[i].first;
      values += histogram[i];
    }
  }
  if (values == 0)
    return false;
  // The data counts one word beyond its rounded-up length: 33 bits need two words and are charged
  // three, 12 bytes.
  const int64_t bytes = tableBytes + 4 * ((bits + 31) / 32 + 1);
  if (bytes > INT32_MAX)
    return false;
  numBytes = static_cast<int32_t>(bytes);
  // The average includes the table, so a small raster can cost more bits per value than its codes
  // suggest.
  bitsPerValue = 8.0 * static_cast<double>(bytes) / static_cast<double>(values);
  return true;
}

bool HuffmanCodec::setCodes(const CodeTable& codes) {
  if (codes.empty() || codes.size() >= kMaxHistoSize)
    return false;
  mCodes = codes;
  return true;
}

bool HuffmanCodec::writeCodeTable(Byte*& ptr) const {
  int i0 = 0, i1 = 0, maxLength = 0;
  if (ptr == nullptr || !getRange(i0, i1, maxLength))
    return false;
  const int size = static_cast<int>(mCodes.size());
  writeValue<int32_t>(ptr, kTableVersion);
  writeValue<int32_t>(ptr, size);
  writeValue<int32_t>(ptr, i0);
  writeValue<int32_t>(ptr, i1);
  // Lengths are written for the whole range, zeros included, since the reader uses them to tell
  // which symbols have a code in the bits that follow.
  std::vector<uint32_t> lengths(static_cast<size_t>(i1 - i0));
  for (int i = i0; i < i1; ++i)
    lengths[i - i0] = static_cast<uint32_t>(mCodes[i < size ? i : i - size].first);
  BitStuffer2 stuffer;
  if (!stuffer.encodeSimple(ptr, lengths))
    return false;
  MsbWordWriter writer(ptr);
  for (int i = i0; i < i1; ++i) {
    const auto& entry = mCodes[i < size ? i : i - size];
    if (entry.first > 0)
      writer.put(entry.second, entry.first);
  }
  writer.finish(false);
  return true;
}

bool HuffmanCodec::readCodeTable(const Byte*& ptr, size_t& nBytesRemaining, int version) {
  if (ptr == nullptr)
    return false;
  int32_t fields[4];
  for (int32_t& field : fields)
    if (!readValue(ptr, nBytesRemaining, field))
      return false;
  const int32_t tableVersion = fields[0], size = fields[1], i0 = fields[2], i1 = fields[3];
  if (tableVersion < 2 || size < 1 || size > static_cast<int32_t>(kMaxHistoSize))
    return false;
  // A start inside the table and a width of at most size ensure that one subtraction wraps an
  // index correctly and that no symbol is set twice.
  if (i0 < 0 || i0 >= size || i0 >= i1 || static_cast<int64_t>(i1) - i0 > size)
    return false;
  const size_t rangeSize = static_cast<size_t>(i1 - i0);
  std::vector<uint32_t> lengths;
  BitStuffer2 stuffer;
  if (!stuffer.decode(ptr, nBytesRemaining, lengths, rangeSize, version) || lengths.size() != rangeSize)
    return false;
  uint64_t totalBits = 0;
  for (uint32_t length : lengths) {
    // Checked before the lengths are narrowed to 16 bits and used to extract codes.
    if (length > static_cast<uint32_t>(kMaxCodeLength))
      return false;
    totalBits += length;
  }
  // The lengths alone determine how many code words follow, so the bytes can be checked before the
  // first code is read.
  const size_t numWords = static_cast<size_t>((totalBits + 31) / 32);
  if (numWords * 4 > nBytesRemaining)
    return false;

  mCodes.assign(static_cast<size_t>(size), {0, 0});
  size_t word = 0;
  int bitPos = 0;
  for (size_t k = 0; k < rangeSize; ++k) {
    const int64_t i = i0 + static_cast<int64_t>(k);
    auto& entry = mCodes[static_cast<size_t>(i < size ? i : i - size)];
    entry.first = static_cast<int16_t>(lengths[k]);
    if (entry.first == 0)
      continue;
    entry.second = peekBits(ptr, numWords, word, bitPos, entry.first);
    // A code may cross into the next word: from bit 28, a length of 9 gives 37, which is the next
    // word at bit 5.
    bitPos += entry.first;
    word += bitPos / 32;
    bitPos %= 32;
  }
  ptr += numWords * 4;
  nBytesRemaining -= numWords * 4;
  return true;
}

bool HuffmanCodec::buildDecoder(int& numBitsLookup) {
  int i0 = 0, i1 = 0, maxLength = 0;
  if (!getRange(i0, i1, maxLength))
    return false;
  const int size = static_cast<int>(mCodes.size());
  const bool needTree = maxLength > kMaxLookupBits;
  const int n = std::min(maxLength, kMaxLookupBits);

  // Entries left at -1 are prefixes that no short code covers, including those of codes longer
  // than n bits.
  mDecodeLUT.assign(size_t(1) << n, {-1, -1});
  int minSkip = kMaxCodeLength;
  for (int i = i0; i < i1; ++i) {
    const int symbol = i < size ? i : i - size;
    const int length = mCodes[symbol].first;
    const uint32_t code = mCodes[symbol].second;
    if (length <= 0)
      continue;
    // A code with bits above its length would index outside the lookup table. Length 32 is exempt
    // because shifting by the full width is undefined, and there no excess bits can exist.
    if (length < 32 && (code >> length) != 0)
      return false;
    if (length <= n) {
      // A short code fills each entry that begins with it. For n = 4, code 01 of length 2 has base
      // 4 and count 4, so entries 4 to 7 all give its symbol.
      const uint32_t base = code << (n - length);
      const uint32_t count = uint32_t(1) << (n - length);
      for (uint32_t j = 0; j < count; ++j)
        mDecodeLUT[base + j] = {static_cast<int16_t>(length), static_cast<int16_t>(symbol)};
    } else {
      // Finds the number of leading zeros that all long codes share. Code 5 of length 14 has 14 -
      // 3 = 11; a code of zero still keeps one bit, so each path in the tree has at least one
      // step.
      minSkip = std::min(minSkip, length - std::max(1, bitLength(code)));
    }
  }
  mNumBitsLUT = n;
  numBitsLookup = n;
  mNumBitsToSkipInTree = 0;
  clearTree();
  if (!needTree)
    return true;

  // The shared zeros are left out of the tree, so a walk must skip this many bits before it starts
  // at the root.
  mNumBitsToSkipInTree = minSkip;
  mTree.push_back(Node{0, -1, -1, -1});
  for (int i = i0; i < i1; ++i) {
    const int symbol = i < size ? i : i - size;
    const int length = mCodes[symbol].first;
    if (length <= n)
      continue;
    const uint32_t code = mCodes[symbol].second;
    int32_t node = 0;
    // Starts just below the skipped zeros: with length 14 and a skip of 11, bits 2 to 0 are
    // walked.
    for (int j = length - minSkip - 1; j >= 0; --j) {
      const bool one = ((code >> j) & 1u) != 0;
      int32_t child = one ? mTree[node].child1 : mTree[node].child0;
      if (child < 0) {
        child = static_cast<int32_t>(mTree.size());
        // Appending may move the nodes, so the link is set through the index afterwards and not
        // through a reference taken before.
        mTree.push_back(Node{0, -1, -1, -1});
        (one ? mTree[node].child1 : mTree[node].child0) = child;
      }
      node = child;
    }
    mTree[node].symbol = static_cast<int16_t>(symbol);
  }
  return true;
}

void HuffmanCodec::clear() {
  mCodes.clear();
  mDecodeLUT.clear();
  clearTree();
}

void HuffmanCodec::clearTree() {
  mTree.clear();
  mNumBitsToSkipInTree = 0;
}

} // namespace LercNS
