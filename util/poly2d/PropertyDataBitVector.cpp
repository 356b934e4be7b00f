//===- util/poly2d/PropertyDataBitVector.cpp - Column of packed flags ----===//
#include "util/poly2d/PropertyDataBitVector.h"

#include "util/poly2d/Selection.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace util {
namespace poly2d {

using BitColumn = PropertyDataBitVector<uint64_t>;

// Stores flags packed into 64-bit words and reduces the bulk operations to moving or filling
// ranges of bits. The static helpers read, write, move and fill bits at arbitrary offsets, and the
// methods turn element positions and selected runs into calls to them. Growth goes through
// reserveWords, which may replace the word array, so a source's word pointer is fetched after
// growing, because the source can be this very column. The forms that move from a source forward
// to the copying forms and leave the source's bits unchanged.
static size_t wordsFor(size_t bits) {
  return bits / 64 + (bits % 64 != 0 ? 1 : 0);
}

// The byte size saturates instead of wrapping, so a huge request fails as an
// allocation instead of allocating too little.
static uint64_t* allocateWords(size_t words) {
  const size_t bytes =
      words > static_cast<size_t>(-1) / sizeof(uint64_t) ? static_cast<size_t>(-1) : words * sizeof(uint64_t);
  return static_cast<uint64_t*>(::operator new[](bytes));
}

// Pairs with the raw operator new[] in allocateWords. Null is accepted, so a column without
// storage needs no check.
static void freeWords(uint64_t* words) {
  ::operator delete[](words);
}

// Shifting a 64-bit value by 64 is undefined, hence the separate full-width case. lowBits(3) is 7
// and lowBits(0) is 0.
static uint64_t lowBits(size_t count) {
  return count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
}

// Reads 1 to 64 bits starting at \p bit, touching only the words they lie in.
static uint64_t readBits(const uint64_t* words, size_t bit, size_t count) {
  const size_t w = bit / 64, offset = bit % 64;
  uint64_t value = words[w] >> offset;
  // With bit 60 and count 10, four bits come from the top of word 0 and six from the bottom of
  // word 1, shifted up by 4. An offset of 0 never crosses into a second word, and testing it also
  // avoids a shift by 64.
  if (offset != 0 && offset + count > 64)
    value |= words[w + 1] << (64 - offset);
  return value & lowBits(count);
}

// Takes 1 to 64 bits and keeps the neighbouring bits of the touched words, so elements next to the
// range are unaffected.
static void writeBits(uint64_t* words, size_t bit, size_t count, uint64_t value) {
  const size_t w = bit / 64, offset = bit % 64;
  const uint64_t mask = lowBits(count);
  words[w] = (words[w] & ~(mask << offset)) | ((value & mask) << offset);
  if (offset != 0 && offset + count > 64) {
    // For bit 60 and count 10 this is lowBits(6): the six bits that did not fit into the first
    // word.
    const uint64_t high = lowBits(offset + count - 64);
    words[w + 1] = (words[w + 1] & ~high) | ((value >> (64 - offset)) & high);
  }
}

// Copies \p count bits a word at a time; where the target overlaps the source
// at a higher position it goes from the high end down.
static void moveBits(const uint64_t* from, size_t fromBit, uint64_t* to, size_t toBit, size_t count) {
  if (count == 0 || (from == to && fromBit == toBit))
    return;
  // Only here would a low-to-high pass overwrite source bits that are still to be read.
  if (from == to && toBit > fromBit && toBit < fromBit + count) {
    // Moving 100 bits from 0 to 10 first copies bits 36 to 99 to 46 to 109, then bits 0 to 35 to
    // 10 to 45. Each write lands above the source bits still unread.
    for (size_t left = count; left > 0;) {
      const size_t chunk = std::min<size_t>(64, left);
      left -= chunk;
      writeBits(to, toBit + left, chunk, readBits(from, fromBit + left, chunk));
    }
    return;
  }
  // Also correct for an overlapping target below the source: a chunk is read whole before it is
  // written, and the write ends before the next unread source bit.
  for (size_t done = 0; done < count;) {
    const size_t chunk = std::min<size_t>(64, count - done);
    writeBits(to, toBit + done, chunk, readBits(from, fromBit + done, chunk));
    done += chunk;
  }
}

// Sets or clears [from, to): partial words masked, whole words filled.
static void fillBits(uint64_t* words, size_t from, size_t to, bool value) {
  if (from >= to)
    return;
  const uint64_t fill = value ? ~uint64_t(0) : 0;
  // For the range 60 to 130 the first word is 0 and the last is 2: bits 60 to 63 of word 0, all of
  // word 1 and bits 0 and 1 of word 2 are filled. Using to - 1 keeps an end on a word boundary,
  // such as 128, from touching the word after it.
  const size_t firstWord = from / 64, lastWord = (to - 1) / 64;
  const uint64_t head = ~uint64_t(0) << (from % 64);
  const uint64_t tail = lowBits(to - lastWord * 64);
  // With both ends in one word the two masks must be combined; applied one after the other they
  // would fill bits outside the range.
  if (firstWord == lastWord) {
    const uint64_t mask = head & tail;
    words[firstWord] = (words[firstWord] & ~mask) | (fill & mask);
    return;
  }
  words[firstWord] = (words[firstWord] & ~head) | (fill & head);
  for (size_t w = firstWord + 1; w < lastWord; ++w)
    words[w] = fill;
  words[lastWord] = (words[lastWord] & ~tail) | (fill & tail);
}

// The cast is unchecked: the caller must pass a column of this same class.
static const BitColumn& of(const PropertyData& source) {
  return static_cast<const BitColumn&>(source);
}

BitColumn::~PropertyDataBitVector() {
  freeWords(mWords);
}

// The new array is allocated before the old one is freed, so the column is unchanged if the
// allocation throws.
void BitColumn::reserveWords(size_t words) {
  if (words <= mWordCapacity)
    return;
  uint64_t* fresh = allocateWords(words);
  // Only words holding elements are copied, so mSize must still be the old size when this runs.
  // Words beyond them hold no defined value.
  const size_t used = wordsFor(mSize);
  if (used != 0)
    std::memcpy(fresh, mWords, used * sizeof(uint64_t));
  freeWords(mWords);
  mWords = fresh;
  mWordCapacity = words;
}

// Reserves before raising mSize, because reserveWords uses the size to decide what to copy. With
// size 100, position 10 and count 5, bits 10 to 99 move to 15 to 104. The gap keeps leftover bits
// until the caller writes it.
void BitColumn::openGap(size_t position, size_t count) {
  reserveWords(wordsFor(mSize + count));
  const size_t old = mSize;
  mSize += count;
  moveBits(mWords, position, mWords, position + count, old - position);
}

void BitColumn::reserve(size_t n) {
  reserveWords(wordsFor(n));
}

void BitColumn::resize(size_t n) {
  if (n > mSize) {
    reserveWords(wordsFor(n));
    // Bits past the old size can be leftovers of removed elements or never written, so they must
    // be filled even when no allocation was needed.
    fillBits(mWords, mSize, n, mDefault);
  }
  mSize = n;
}

void BitColumn::pushBackDefault() {
  reserveWords(wordsFor(mSize + 1));
  set(mSize++, mDefault);
}

void BitColumn::clear() {
  freeWords(mWords);
  mWords = nullptr;
  mWordCapacity = 0;
  mSize = 0;
}

void BitColumn::shrinkToFit() {
  const size_t needed = wordsFor(mSize);
  if (needed == mWordCapacity)
    return;
  // An empty column ends with a null array and no capacity, the same state as after clear.
  uint64_t* fresh = nullptr;
  if (needed != 0) {
    fresh = allocateWords(needed);
    std::memcpy(fresh, mWords, needed * sizeof(uint64_t));
  }
  freeWords(mWords);
  mWords = fresh;
  mWordCapacity = needed;
}

std::unique_ptr<PropertyData> BitColumn::cloneEmpty() const {
  return std::make_unique<BitColumn>(mDefault);
}

std::unique_ptr<PropertyData> BitColumn::clone() const {
  auto copy = std::make_unique<BitColumn>(mDefault);
  // The copy gets just the words its elements need, not the capacity of this column.
  copy->reserveWords(wordsFor(mSize));
  if (mSize != 0)
    std::memcpy(copy->mWords, mWords, wordsFor(mSize) * sizeof(uint64_t));
  copy->mSize = mSize;
  return copy;
}

void BitColumn::swapElements(size_t i, size_t j) {
  // Both values are read first, as the two elements may share a word or be the same one.
  const bool a = get(i), b = get(j);
  set(i, b);
  set(j, a);
}

void BitColumn::copyElement(const PropertyData& source, size_t from, size_t to) {
  set(to, of(source).get(from));
}
void BitColumn::copyElement(size_t from, size_t to) {
  set(to, get(from));
}
void BitColumn::moveElement(PropertyData& source, size_t from, size_t to) {
  copyElement(source, from, to);
}
void BitColumn::moveElement(size_t from, size_t to) {
  copyElement(from, to);
}
void BitColumn::eraseElement(size_t i) {
  eraseRange(i, i + 1);
}
void BitColumn::resetElement(size_t i) {
  set(i, mDefault);
}

void BitColumn::reverseRange(size_t first, size_t last) {
  // j is one past the upper partner, so an empty range ends at once without computing a position
  // below zero.
  for (size_t i = first, j = last; i + 1 < j; ++i, --j)
    swapElements(i, j - 1);
}

void BitColumn::rotateRange(size_t first, size_t middle, size_t last) {
  if (first == middle || middle == last)
    return;
  // Only the front part is buffered; the rest slides down over it. With first 0, middle 2 and last
  // 5, bits 2 to 4 go to 0 to 2 and the saved two bits go to 3 and 4.
  const size_t front = middle - first;
  std::vector<uint64_t> saved(wordsFor(front));
  moveBits(mWords, first, saved.data(), 0, front);
  moveBits(mWords, middle, mWords, first, last - middle);
  moveBits(saved.data(), 0, mWords, first + (last - middle), front);
}

void BitColumn::copySelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n,
                             size_t first, bool compact) {
  if (n == 0)
    return;
  const uint64_t* from = of(source).mWords;
  if (compact) {
    const size_t c = countSelected(mask, n);
    if (c == 0)
      return;
    // When everything is selected, compact and spread placement give the same result, so that case
    // continues below with its overlap handling.
    if (c < n) {
      size_t out = first;
      forEachSelectedRun(mask, n, [&](size_t s, size_t e) {
        moveBits(from, sourceFirst + s, mWords, out, e - s);
        out += e - s;
      });
      return;
    }
  }
  const bool self = &source == this;
  // Runs go to higher positions of the same array here, so a low run could land on a higher run
  // not yet copied. moveBits only guards against overlap within one run.
  if (self && first > sourceFirst && first < sourceFirst + n) {
    // Highest run first, so nothing is overwritten before it is read.
    std::vector<std::pair<size_t, size_t>> runs;
    forEachSelectedRun(mask, n, [&](size_t s, size_t e) { runs.emplace_back(s, e); });
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
      moveBits(from, sourceFirst + run->first, mWords, first + run->first, run->second - run->first);
    return;
  }
  forEachSelectedRun(mask, n, [&](size_t s, size_t e) { moveBits(from, sourceFirst + s, mWords, first + s, e - s); });
}

void BitColumn::copyRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t first) {
  moveBits(of(source).mWords, sourceFirst, mWords, first, sourceLast - sourceFirst);
}

void BitColumn::copySelected(size_t sourceFirst, const uint64_t* mask, size_t n, size_t first, bool compact) {
  copySelected(*this, sourceFirst, mask, n, first, compact);
}

void BitColumn::copyRange(size_t sourceFirst, size_t sourceLast, size_t first) {
  copyRange(*this, sourceFirst, sourceLast, first);
}

// Slides each kept run down over the erased ones, then cuts off the tail. For n = 8 with 1, 2 and
// 5 selected, elements 3 and 4 go to 1 and 2, 6 and 7 go to 3 and 4, and positions 5 to 7 are
// erased.
void BitColumn::eraseSelected(size_t first, const uint64_t* mask, size_t n) {
  size_t write = findNextSelected(mask, n, 0);
  // Nothing is selected, so there is nothing to erase.
  if (write == kNoPosition)
    return;
  size_t position = write;
  for (;;) {
    const size_t keptBegin = findNextUnselected(mask, n, position);
    if (keptBegin == kNoPosition)
      break;
    size_t keptEnd = findNextSelected(mask, n, keptBegin);
    if (keptEnd == kNoPosition)
      keptEnd = n;
    moveBits(mWords, first + keptBegin, mWords, first + write, keptEnd - keptBegin);
    write += keptEnd - keptBegin;
    position = keptEnd;
    if (keptEnd == n)
      break;
  }
  // Elements from first + n on are moved just once, here, after the kept runs are packed.
  eraseRange(first + write, first + n);
}

void BitColumn::eraseRange(size_t first, size_t last) {
  if (first == last)
    return;
  // Needs the old size to know how many bits follow the range. Capacity stays as it is.
  moveBits(mWords, last, mWords, first, mSize - last);
  mSize -= last - first;
}

void BitColumn::resetSelected(size_t first, const uint64_t* mask, size_t n) {
  forEachSelectedRun(mask, n, [&](size_t s, size_t e) { fillBits(mWords, first + s, first + e, mDefault); });
}

void BitColumn::resetRange(size_t first, size_t last) {
  fillBits(mWords, first, last, mDefault);
}

void BitColumn::pushBack(const PropertyData& source, size_t index) {
  // Read before growing, since the source may be this column and its array may be replaced.
  const bool value = of(source).get(index);
  reserveWords(wordsFor(mSize + 1));
  set(mSize++, value);
}

void BitColumn::insert(const PropertyData& source, size_t index, size_t position) {
  // Read before the gap opens: in this same column the element at index could be moved up by it.
  const bool value = of(source).get(index);
  openGap(position, 1);
  set(position, value);
}

void BitColumn::pushBack(PropertyData&& source, size_t index) {
  pushBack(static_cast<const PropertyData&>(source), index);
}

void BitColumn::insert(PropertyData&& source, size_t index, size_t position) {
  insert(static_cast<const PropertyData&>(source), index, position);
}

void BitColumn::moveSelected(PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n, size_t first,
                             bool compact) {
  copySelected(static_cast<const PropertyData&>(source), sourceFirst, mask, n, first, compact);
}

void BitColumn::moveRange(PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t first) {
  copyRange(static_cast<const PropertyData&>(source), sourceFirst, sourceLast, first);
}

void BitColumn::appendSelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n) {
  const size_t c = countSelected(mask, n);
  if (c == 0)
    return;
  // Reserving for the selected count up front keeps the array in place during the copying below.
  reserveWords(wordsFor(mSize + c));
  const uint64_t* from = of(source).mWords; // after the growth: the source may be this column
  size_t out = mSize;
  forEachSelectedRun(mask, n, [&](size_t s, size_t e) {
    moveBits(from, sourceFirst + s, mWords, out, e - s);
    out += e - s;
  });
  // The size is raised last, so a source that is this column is read by its old positions.
  mSize = out;
}

void BitColumn::appendRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast) {
  const size_t count = sourceLast - sourceFirst;
  reserveWords(wordsFor(mSize + count));
  // The source's words are looked up after the reservation, as it may have replaced this column's
  // own array. The target starts at the old end, so it cannot overlap the source range.
  moveBits(of(source).mWords, sourceFirst, mWords, mSize, count);
  mSize += count;
}

// After the gap is open, a source range of this column that lies at or after
// the gap is read from its moved place.
static void copyIntoGap(const uint64_t* from, bool self, size_t begin, size_t end, size_t position, size_t gap,
                        uint64_t* to, size_t& out) {
  // With position 4, gap 3 and the range 2 to 6 of this column, elements 2 and 3 are read in
  // place, while 4 and 5 are now found at 7 and 8. For another source the whole range is read
  // unshifted.
  if (self && begin < position) {
    const size_t below = std::min(end, position);
    moveBits(from, begin, to, out, below - begin);
    out += below - begin;
    begin = below;
  }
  if (begin < end) {
    moveBits(from, begin + (self ? gap : 0), to, out, end - begin);
    out += end - begin;
  }
}

void BitColumn::insertSelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n,
                               size_t position) {
  const size_t c = countSelected(mask, n);
  if (c == 0)
    return;
  const bool self = &source == this;
  // The gap is exactly as wide as the selection, so the runs copied below fill it completely.
  openGap(position, c);
  const uint64_t* from = of(source).mWords;
  size_t out = position;
  forEachSelectedRun(mask, n, [&](size_t s, size_t e) {
    // out is passed by reference and advances with each run, which keeps the selected elements
    // packed in order.
    copyIntoGap(from, self, sourceFirst + s, sourceFirst + e, position, c, mWords, out);
  });
}

void BitColumn::insertRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t position) {
  const size_t count = sourceLast - sourceFirst;
  if (count == 0)
    return;
  const bool self = &source == this;
  openGap(position, count);
  size_t out = position;
  copyIntoGap(of(source).mWords, self, sourceFirst, sourceLast, position, count, mWords, out);
}

void BitColumn::appendSelected(PropertyData&& source, size_t sourceFirst, const uint64_t* mask, size_t n) {
  appendSelected(static_cast<const PropertyData&>(source), sourceFirst, mask, n);
}

void BitColumn::appendRange(PropertyData&& source, size_t sourceFirst, size_t sourceLast) {
  appendRange(static_cast<const PropertyData&>(source), sourceFirst, sourceLast);
}

void BitColumn::insertSelected(PropertyData&& source, size_t sourceFirst, const uint64_t* mask, size_t n,
                               size_t position) {
  insertSelected(static_cast<const PropertyData&>(source), sourceFirst, mask, n, position);
}

void BitColumn::insertRange(PropertyData&& source, size_t sourceFirst, size_t sourceLast, size_t position) {
  insertRange(static_cast<const PropertyData&>(source), sourceFirst, sourceLast, position);
}

} // namespace poly2d
} // namespace util
