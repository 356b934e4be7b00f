//===- util/poly2d/PropertyDataVector.h - Column of plain values ---------===//
//
// Elements are plain values copied as bytes: runs of a selection move as one
// block each. The array grows with std::vector's amortised growth; resizing
// down and clear keep the storage.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_PROPERTYDATAVECTOR_H
#define UTIL_POLY2D_PROPERTYDATAVECTOR_H

#include "util/poly2d/PropertyData.h"
#include "util/poly2d/Selection.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace util {
namespace poly2d {

// Keeps one column of values in a std::vector and carries out the element, range and mask
// operations of PropertyData on it. Mask operations work run by run, and the move overloads end up
// in the copying ones. Other columns arrive as PropertyData and are cast to this type unchecked,
// so both sides must hold the same T. Indices are not checked either; bit k of a mask stands for
// the element k places after the given first index. Pointers into this column are fetched only
// after a step that may reallocate it.
template <typename T> class PropertyDataVector : public PropertyData {
  static_assert(std::is_trivially_copyable<T>::value, "columns copy their elements as bytes");

public:
  explicit PropertyDataVector(const T& defaultValue) : mDefault(defaultValue) {}

  ~PropertyDataVector() override = default;
  void reserve(size_t n) override { mData.reserve(n); }
  void resize(size_t n) override { mData.resize(n, mDefault); }
  void pushBackDefault() override { mData.push_back(mDefault); }
  void clear() override { mData.clear(); }
  void shrinkToFit() override {}
  size_t size() const override { return mData.size(); }
  size_t capacity() const override { return mData.capacity(); }
  const std::type_info& elementType() const override { return typeid(T); }
  std::unique_ptr<PropertyData> cloneEmpty() const override { return std::make_unique<PropertyDataVector>(mDefault); }
  std::unique_ptr<PropertyData> clone() const override {
    auto copy = std::make_unique<PropertyDataVector>(mDefault);
    copy->mData.reserve(mData.size());
    copy->mData.assign(mData.begin(), mData.end());
    return copy;
  }
  void swapElements(size_t i, size_t j) override { std::swap(mData[i], mData[j]); }
  void copyElement(const PropertyData& source, size_t from, size_t to) override { mData[to] = of(source)[from]; }
  void copyElement(size_t from, size_t to) override { mData[to] = mData[from]; }
  // A trivially copyable value has nothing to hand over, so moving is copying and the source
  // element keeps its value.
  void moveElement(PropertyData& source, size_t from, size_t to) override { copyElement(source, from, to); }
  void moveElement(size_t from, size_t to) override { copyElement(from, to); }
  void eraseElement(size_t i) override { mData.erase(mData.begin() + static_cast<std::ptrdiff_t>(i)); }
  void resetElement(size_t i) override { mData[i] = mDefault; }
  void reverseRange(size_t first, size_t last) override { std::reverse(at(first), at(last)); }
  // Three in-place reversals bring the element at middle to first without a buffer. With first 0,
  // middle 2 and last 5, a b c d e becomes b a e d c after the first two and c d e a b after the
  // third.
  void rotateRange(size_t first, size_t middle, size_t last) override {
    std::reverse(at(first), at(middle));
    std::reverse(at(middle), at(last));
    std::reverse(at(first), at(last));
  }

  // With compact the selected elements land side by side from first on; without it each keeps its
  // offset within the n positions, and the gaps in the target stay untouched. For mask positions 1
  // and 3 and first 10, compact writes 10 and 11, otherwise 11 and 13. The target room must exist
  // already, since nothing here resizes.
  void copySelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n, size_t first,
                    bool compact) override {
    if (n == 0)
      return;
    const T* from = of(source).data();
    if (compact) {
      const size_t c = countSelected(mask, n);
      if (c == 0)
        return;
      if (c < n) {
        size_t out = first;
        forEachSelectedRun(mask, n, [&](size_t s, size_t e) {
          move(mData.data() + out, from + sourceFirst + s, e - s);
          out += e - s;
        });
        return;
      }
    }
    const bool self = &source == this;
    if (self && first == sourceFirst)
      return;
    // Ascending order would spoil a shift upwards inside one column: going from 0 to 2, run [0, 2)
    // writes elements 2 and 3 before run [3, 5) has read element 3. The overlap within a single
    // run is left to memmove.
    if (self && first > sourceFirst && first < sourceFirst + n) {
      // Highest run first, so nothing is overwritten before it is read.
      std::vector<std::pair<size_t, size_t>> runs;
      forEachSelectedRun(mask, n, [&](size_t s, size_t e) { runs.emplace_back(s, e); });
      for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        move(mData.data() + first + run->first, from + sourceFirst + run->first, run->second - run->first);
      return;
    }
    forEachSelectedRun(mask, n,
                       [&](size_t s, size_t e) { move(mData.data() + first + s, from + sourceFirst + s, e - s); });
  }
  void copyRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t first) override {
    move(mData.data() + first, of(source).data() + sourceFirst, sourceLast - sourceFirst);
  }
  void copySelected(size_t sourceFirst, const uint64_t* mask, size_t n, size_t first, bool compact) override {
    copySelected(*this, sourceFirst, mask, n, first, compact);
  }
  void copyRange(size_t sourceFirst, size_t sourceLast, size_t first) override {
    copyRange(*this, sourceFirst, sourceLast, first);
  }
  // Closes the gaps in one pass by sliding each kept run down to write, then cuts the tail once.
  // With n 7 and positions 1, 2 and 5 selected, elements 3 and 4 go to 1 and 2, element 6 goes to
  // 3, and [4, 7) is erased. Kept elements hold their order, and those from first + n on move down
  // only in the final erase.
  void eraseSelected(size_t first, const uint64_t* mask, size_t n) override {
    size_t write = findNextSelected(mask, n, 0);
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
      move(mData.data() + first + write, mData.data() + first + keptBegin, keptEnd - keptBegin);
      write += keptEnd - keptBegin;
      position = keptEnd;
      if (keptEnd == n)
        break;
    }
    mData.erase(at(first + write), at(first + n));
  }
  void eraseRange(size_t first, size_t last) override { mData.erase(at(first), at(last)); }
  void resetSelected(size_t first, const uint64_t* mask, size_t n) override {
    forEachSelectedRun(mask, n, [&](size_t s, size_t e) { std::fill(at(first + s), at(first + e), mDefault); });
  }
  void resetRange(size_t first, size_t last) override { std::fill(at(first), at(last), mDefault); }
  void pushBack(const PropertyData& source, size_t index) override {
    const T value = of(source)[index]; // copied first: the source may be this column
    mData.push_back(value);
  }
  void insert(const PropertyData& source, size_t index, size_t position) override {
    // Read before the insertion shifts anything, so index means the position before the call even
    // when source is this column.
    const T value = of(source)[index];
    mData.insert(at(position), value);
  }
  void pushBack(PropertyData&& source, size_t index) override {
    pushBack(static_cast<const PropertyData&>(source), index);
  }
  void insert(PropertyData&& source, size_t index, size_t position) override {
    insert(static_cast<const PropertyData&>(source), index, position);
  }
  void moveSelected(PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n, size_t first,
                    bool compact) override {
    copySelected(static_cast<const PropertyData&>(source), sourceFirst, mask, n, first, compact);
  }
  void moveRange(PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t first) override {
    copyRange(static_cast<const PropertyData&>(source), sourceFirst, sourceLast, first);
  }
  void appendSelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n) override {
    const size_t c = countSelected(mask, n);
    if (c == 0)
      return;
    const size_t old = mData.size();
    // Makes room for all runs at once, so the inserts below do not reallocate between runs.
    mData.reserve(old + c);
    if (&source != this) { // appended in place, without first filling the new room
      const T* from = of(source).data();
      forEachSelectedRun(mask, n, [&](size_t s, size_t e) {
        mData.insert(mData.end(), from + sourceFirst + s, from + sourceFirst + e);
      });
      return;
    }
    // Here the column appends from itself. A range insert may not read from the vector it changes,
    // so the room is made first and data() is asked again after the possible reallocation.
    mData.resize(old + c);
    size_t out = old;
    forEachSelectedRun(mask, n, [&](size_t s, size_t e) {
      move(mData.data() + out, mData.data() + sourceFirst + s, e - s);
      out += e - s;
    });
  }
  void appendRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast) override {
    if (&source != this) {
      const T* from = of(source).data();
      mData.insert(mData.end(), from + sourceFirst, from + sourceLast);
      return;
    }
    const size_t old = mData.size();
    mData.resize(old + (sourceLast - sourceFirst));
    move(mData.data() + old, mData.data() + sourceFirst, sourceLast - sourceFirst);
  }
  // Opens a gap of c defaults at position and fills it run by run. When the column inserts from
  // itself, the elements from position on have moved up by c, so a run across position is split.
  // In A B C D with position 2 and elements 1 and 2 selected, the gap gives A B x x C D; B is read
  // at 1, C at 2 + 2, and the result is A B B C C D.
  void insertSelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n,
                      size_t position) override {
    const size_t c = countSelected(mask, n);
    if (c == 0)
      return;
    const bool self = &source == this;
    mData.insert(at(position), c, mDefault);
    // Taken after the insert, which may have reallocated this column's storage.
    const T* from = of(source).data();
    size_t out = position;
    forEachSelectedRun(mask, n, [&](size_t s, size_t e) {
      size_t begin = sourceFirst + s;
      const size_t end = sourceFirst + e;
      if (self && begin < position) { // the part below the insertion point did not move
        const size_t below = std::min(end, position);
        move(mData.data() + out, from + begin, below - begin);
        out += below - begin;
        begin = below;
      }
      if (begin < end) {
        move(mData.data() + out, from + begin + (self ? c : 0), end - begin);
        out += end - begin;
      }
    });
  }
  void insertRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t position) override {
    if (&source == this) { // outside the interface; kept in bounds through a copy
      const std::vector<T> copy(at(sourceFirst), at(sourceLast));
      mData.insert(at(position), copy.begin(), copy.end());
      return;
    }
    const T* from = of(source).data();
    mData.insert(at(position), from + sourceFirst, from + sourceLast);
  }
  void appendSelected(PropertyData&& source, size_t sourceFirst, const uint64_t* mask, size_t n) override {
    appendSelected(static_cast<const PropertyData&>(source), sourceFirst, mask, n);
  }
  void appendRange(PropertyData&& source, size_t sourceFirst, size_t sourceLast) override {
    appendRange(static_cast<const PropertyData&>(source), sourceFirst, sourceLast);
  }
  void insertSelected(PropertyData&& source, size_t sourceFirst, const uint64_t* mask, size_t n,
                      size_t position) override {
    insertSelected(static_cast<const PropertyData&>(source), sourceFirst, mask, n, position);
  }
  void insertRange(PropertyData&& source, size_t sourceFirst, size_t sourceLast, size_t position) override {
    insertRange(static_cast<const PropertyData&>(source), sourceFirst, sourceLast, position);
  }

  T& operator[](size_t i) { return mData[i]; }
  const T& operator[](size_t i) const { return mData[i]; }

  /// The value new and reset elements take.
  T mDefault;
  /// The elements; algorithms read and write them directly.
  std::vector<T> mData;

private:
  // The cast is unchecked: a column of another element type would be read as if it held T. Callers
  // must match the types beforehand; elementType() lets them compare.
  static const std::vector<T>& of(const PropertyData& source) {
    return static_cast<const PropertyDataVector&>(source).mData;
  }
  typename std::vector<T>::iterator at(size_t i) { return mData.begin() + static_cast<std::ptrdiff_t>(i); }
  // Source and target may overlap, which rules out memcpy. The count test also keeps the possibly
  // null data() of an empty vector away from memmove, where null is undefined even for length
  // zero.
  static void move(T* to, const T* from, size_t count) {
    if (count != 0 && to != from)
      std::memmove(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
  }
};

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_PROPERTYDATAVECTOR_H
