//===- tests/util/poly2d/PropertyColumnsTest.cpp - Typed and bit columns -===//
#include "util/poly2d/EdgeGraph.h"
#include "util/poly2d/InputSpaceVertices.h"
#include "util/poly2d/PropertyDataBitVector.h"
#include "util/poly2d/PropertyDataVector.h"
#include "util/poly2d/Selection.h"

#include "util/Vector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using util::poly2d::kNoPosition;
using util::poly2d::PropertyData;
using util::poly2d::PropertyDataBitVector;
using util::poly2d::PropertyDataVector;
using BitColumn = PropertyDataBitVector<uint64_t>;

// Element access that hides the difference between vector and bit columns.
template <typename T> struct Access {
  using Column = PropertyDataVector<T>;
  using Model = std::vector<T>;
  // The default passed here stays with the column and is what resize and pushBackDefault are
  // expected to fill in later.
  static std::unique_ptr<Column> make(const T& d) { return std::make_unique<Column>(d); }
  static T get(const Column& c, size_t i) { return c[i]; }
  static void set(Column& c, size_t i, const T& v) { c[i] = v; }
  // Builds the value from raw bytes, which works for trivially copyable types without knowing
  // their fields. Each byte is 0 to 4, so a double never comes out as a NaN.
  static T random(std::mt19937_64& rng) {
    T value;
    unsigned char bytes[sizeof(T)];
    for (auto& b : bytes)
      b = static_cast<unsigned char>(rng() % 5); // few distinct values, so copies show
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }
  // Compares object bytes, matching the way random() builds values, so the element types need no
  // operator== here.
  static bool same(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
  // Prints the bytes as decimal numbers without separators. Values from random() have one digit
  // per byte, so bytes 1, 0, 4 read "104".
  static std::string text(const T& v) {
    std::string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof(T); ++i)
      out += std::to_string(bytes[i]);
    return out;
  }
};

// A packed bit has no address, so access goes through get and set instead of a reference from
// c[i]. random() takes one bit of the generator because arbitrary byte patterns are not valid bool
// values.
template <> struct Access<bool> {
  using Column = BitColumn;
  using Model = std::vector<bool>;
  static std::unique_ptr<Column> make(bool d) { return std::make_unique<Column>(d); }
  static bool get(const Column& c, size_t i) { return c.get(i); }
  static void set(Column& c, size_t i, bool v) { c.set(i, v); }
  static bool random(std::mt19937_64& rng) { return (rng() & 1) != 0; }
  static bool same(bool a, bool b) { return a == b; }
  static std::string text(bool v) { return v ? "1" : "0"; }
};

// A mask of exactly ceil(n / 64) words, so ASan sees a read past bit n - 1's word.
struct Mask {
  // Null when n is 0, so the operations also meet an empty mask without storage.
  std::unique_ptr<uint64_t[]> words;
  // The expected reading of the mask, one entry per position below n. Bits set beyond n in the
  // last word do not appear here.
  std::vector<bool> selected;
  size_t n = 0;
  const uint64_t* get() const { return words.get(); }
};

// Runs of every length, with bits set at and beyond n in the last word.
Mask randomMask(std::mt19937_64& rng, size_t n) {
  Mask mask;
  mask.n = n;
  // Rounds up to whole words: 0 gives 0, 64 gives 1 and 65 gives 2.
  const size_t wordCount = (n + 63) / 64;
  mask.words.reset(wordCount == 0 ? nullptr : new uint64_t[wordCount]);
  for (size_t w = 0; w < wordCount; ++w)
    mask.words[w] = 0;
  mask.selected.assign(n, false);
  // Style 0 makes runs of 1 to 3 bits, style 1 runs of up to 140 that can cover whole words, style
  // 2 a single run over the full mask, and style 3 runs of up to 70.
  const int style = static_cast<int>(rng() % 4);
  bool on = (rng() & 1) != 0;
  for (size_t i = 0; i < n;) {
    size_t run = style == 0 ? 1 + rng() % 3 : style == 1 ? 1 + rng() % 140 : style == 2 ? n : 1 + rng() % 70;
    if (style == 2 && (rng() & 1))
      on = !on; // everything or nothing selected
    // The inner loop advances i itself and stops at n, so a run longer than the rest is cut off. A
    // run is at least 1 long, which guarantees that the outer loop ends.
    for (size_t k = 0; k < run && i < n; ++k, ++i)
      if (on) {
        mask.selected[i] = true;
        mask.words[i / 64] |= uint64_t(1) << (i % 64);
      }
    on = !on;
  }
  // With n a multiple of 64, words[n / 64] would lie past the array, hence the guard. For n = 70
  // the shift by 6 leaves bits 0 to 5 of word 1 alone and puts noise above them, which a column
  // must not act on.
  if (n % 64 != 0)
    mask.words[n / 64] |= rng() << (n % 64); // ignored bits
  return mask;
}

// Positions worth hitting: word boundaries and the end.
size_t pickPosition(std::mt19937_64& rng, size_t limit) {
  static const size_t special[] = {0, 63, 64, 65, 127, 128};
  // About a third of the draws try a boundary or the limit itself. A boundary above the limit
  // falls through to the uniform draw, so with limit 100 a pick of 127 becomes some value from 0
  // to 100.
  if (rng() % 3 == 0) {
    const size_t pick = rng() % 7;
    if (pick == 6)
      return limit;
    if (special[pick] <= limit)
      return special[pick];
  }
  // The limit is included. Callers pass the size for insert positions and range ends, but size - 1
  // for an element index, and must then rule out an empty column first.
  return rng() % (limit + 1);
}

template <typename T> class PropertyColumnsTyped : public ::testing::Test {};

using ElementTypes =
    ::testing::Types<util::Vector3<double>, util::Vector2<double>, util::poly2d::EdgeGraph::HalfEdgeConnectivity,
                     util::poly2d::EdgeGraph::PointConnectivity, unsigned int,
                     util::poly2d::InputSpaceVertices::InterpolatedVertexDesc,
                     util::poly2d::MultiPolygonVertexIdentifier, bool>;
// The suite runs once per element type. bool selects the bit column through Access<bool>, the
// others use PropertyDataVector.
TYPED_TEST_SUITE(PropertyColumnsTyped, ElementTypes);

// Random sequences of every operation against a plain vector model, with
// sources in another column and in the column itself.
TYPED_TEST(PropertyColumnsTyped, MatchesVectorModel) {
  using T = TypeParam;
  using A = Access<T>;
  using Model = typename A::Model;
  // Only the range insertion below needs this, because bit and vector columns differ there in what
  // they accept as a source.
  constexpr bool kBits = std::is_same<T, bool>::value;
  // Fixed seeds make a failure repeatable. The failure messages give op and step but not the seed.
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    std::mt19937_64 rng(seed);
    const T defaultValue = A::random(rng);
    auto column = A::make(defaultValue);
    auto other = A::make(defaultValue);
    Model model, otherModel;
    // Gives the second column 0 to 259 fresh elements, so sources range from empty to five mask
    // words. Column and model must be filled together, since later expectations are read from
    // otherModel.
    auto refillOther = [&]() {
      const size_t size = rng() % 260;
      other->resize(0);
      other->resize(size);
      otherModel.assign(size, defaultValue);
      for (size_t i = 0; i < size; ++i) {
        const T v = A::random(rng);
        A::set(*other, i, v);
        otherModel[i] = v;
      }
    };
    refillOther();
    // An ASSERT in a lambda leaves only the lambda, so the step loop has to test for a fatal
    // failure itself after calling this.
    auto check = [&](int op, int step) {
      ASSERT_EQ(column->size(), model.size()) << "op " << op << " step " << step;
      for (size_t i = 0; i < model.size(); ++i)
        ASSERT_TRUE(A::same(A::get(*column, i), model[i]))
            << "op " << op << " step " << step << " element " << i << ": " << A::text(A::get(*column, i)) << " vs "
            << A::text(model[i]);
      // Only the size of the other column is compared here. Its contents are tested indirectly
      // when later steps copy from it and expect the values in otherModel.
      ASSERT_EQ(other->size(), otherModel.size());
      ASSERT_GE(column->capacity(), column->size());
    };
    for (int step = 0; step < 400; ++step) {
      // The modulus must match the case labels 0 to 40. A new operation needs both a label and a
      // larger modulus, or it is never drawn.
      const int op = static_cast<int>(rng() % 41);
      const bool fromSelf = rng() % 3 == 0;
      // Passing the source as the base type exercises the PropertyData overloads, and one step in
      // three on average makes it the column itself, so aliasing is covered too.
      PropertyData& source = fromSelf ? static_cast<PropertyData&>(*column) : *other;
      const Model sourceModel = fromSelf ? model : otherModel; // a snapshot: reads happen before writes
      const size_t size = model.size(), sourceSize = sourceModel.size();
      switch (op) {
      // The model is left alone, so check() afterwards proves that a possible reallocation kept
      // the contents.
      case 0: {
        const size_t n = rng() % 400;
        column->reserve(n);
        ASSERT_GE(column->capacity(), n);
        break;
      }
      case 1: {
        // The limit lies 140 above the current size, enough to grow across two word boundaries in
        // one call. Smaller draws shrink the column instead.
        const size_t n = pickPosition(rng, size + 140);
        column->resize(n);
        model.resize(n, defaultValue);
        break;
      }
      case 2:
        column->pushBackDefault();
        model.push_back(defaultValue);
        break;
      case 3:
        column->clear();
        model.clear();
        break;
      case 4: column->shrinkToFit(); break;
      case 5: ASSERT_EQ(column->size(), size); break;
      case 6: ASSERT_GE(column->capacity(), size); break;
      case 7: ASSERT_TRUE(column->elementType() == typeid(T)); break;
      case 8: {
        auto empty = column->cloneEmpty();
        ASSERT_EQ(empty->size(), 0u);
        // The clone has no elements to compare, so appending one default shows that the default
        // value was carried over.
        empty->pushBackDefault();
        ASSERT_TRUE(A::same(A::get(static_cast<typename A::Column&>(*empty), 0), defaultValue));
        break;
      }
      case 9: {
        auto copy = column->clone();
        ASSERT_EQ(copy->size(), size);
        for (size_t i = 0; i < size; ++i)
          ASSERT_TRUE(A::same(A::get(static_cast<typename A::Column&>(*copy), i), model[i]));
        break;
      }
      case 10:
        if (size > 0) {
          const size_t i = rng() % size, j = rng() % size;
          column->swapElements(i, j);
          // The explicit T makes a real copy. With std::vector<bool>, auto would hold a proxy that
          // changes when model[i] is overwritten.
          const T a = model[i];
          model[i] = model[j];
          model[j] = a;
        }
        break;
      case 11:
      case 13:
        if (size > 0 && sourceSize > 0) {
          const size_t from = rng() % sourceSize, to = rng() % size;
          if (op == 11)
            column->copyElement(static_cast<const PropertyData&>(source), from, to);
          else
            column->moveElement(source, from, to);
          // The source model is not changed for moveElement either, so the test expects a
          // moved-from element of these types to keep its value.
          model[to] = sourceModel[from];
        }
        break;
      case 12:
      case 14:
        if (size > 0) {
          const size_t from = rng() % size, to = rng() % size;
          if (op == 12)
            column->copyElement(from, to);
          else
            column->moveElement(from, to);
          // The conversion to T turns the std::vector<bool> proxy into a plain value before it is
          // assigned.
          model[to] = T(model[from]);
        }
        break;
      case 15:
        if (size > 0) {
          // The limit is the last valid index, which the size check above keeps from wrapping on
          // an empty column.
          const size_t i = pickPosition(rng, size - 1);
          column->eraseElement(i);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
      case 16:
        if (size > 0) {
          const size_t i = rng() % size;
          column->resetElement(i);
          model[i] = defaultValue;
        }
        break;
      case 17: {
        const size_t a = pickPosition(rng, size), b = pickPosition(rng, size);
        // Ordering the two draws gives a valid half-open range. Equal draws give an empty one,
        // which must change nothing.
        const size_t first = std::min(a, b), last = std::max(a, b);
        column->reverseRange(first, last);
        std::reverse(model.begin() + static_cast<std::ptrdiff_t>(first),
                     model.begin() + static_cast<std::ptrdiff_t>(last));
        break;
      }
      case 18: {
        size_t p[3] = {pickPosition(rng, size), pickPosition(rng, size), pickPosition(rng, size)};
        // rotateRange takes first, middle and last in that order, as std::rotate does, and the
        // element at the middle moves to the front. Sorting also allows empty halves on either
        // side.
        std::sort(p, p + 3);
        column->rotateRange(p[0], p[1], p[2]);
        std::rotate(model.begin() + static_cast<std::ptrdiff_t>(p[0]),
                    model.begin() + static_cast<std::ptrdiff_t>(p[1]),
                    model.begin() + static_cast<std::ptrdiff_t>(p[2]));
        break;
      }
      case 19:
      case 21:
      case 31: {
        // Op 21 calls the overload without a source argument, so it works on the column itself
        // whatever fromSelf says. Ops 19 and 31 pass a source, which may still be the same column.
        const bool self = op == 21 || fromSelf;
        const Model& from = self ? model : otherModel;
        // Source and destination windows may overlap within one column. The expectation reads from
        // this copy, so the column must act as if all reads came before the writes.
        const Model snapshot = from;
        if (snapshot.empty() || size == 0)
          break;
        // n is bounded by both sizes so that each window fits. With 10 source elements and n = 4,
        // sourceFirst is drawn from 0 to 6.
        const size_t n = pickPosition(rng, std::min(snapshot.size(), size));
        const size_t sourceFirst = rng() % (snapshot.size() - n + 1), first = rng() % (size - n + 1);
        bool compact = (rng() & 1) != 0;
        if (self && compact && first > sourceFirst)
          compact = false; // left open by the interface
        const Mask mask = randomMask(rng, n);
        if (op == 21)
          column->copySelected(sourceFirst, mask.get(), n, first, compact);
        else if (op == 19)
          column->copySelected(static_cast<const PropertyData&>(self ? *column : source), sourceFirst, mask.get(), n,
                               first, compact);
        else
          column->moveSelected(self ? *column : source, sourceFirst, mask.get(), n, first, compact);
        size_t count = 0;
        for (bool s : mask.selected)
          count += s;
        // Compact mode packs the selected elements from first onward, while positional mode keeps
        // their offsets. With bits 1 and 3 of four selected and first = 2, compact writes slots 2
        // and 3, positional writes 3 and 5. With everything selected both give the same result.
        size_t out = first;
        for (size_t i = 0; i < n; ++i)
          if (mask.selected[i]) {
            if (compact && count < n)
              model[out++] = snapshot[sourceFirst + i];
            else
              model[first + i] = snapshot[sourceFirst + i];
          }
        break;
      }
      case 20:
      case 22:
      case 32: {
        // Op 22 uses the overload without a source. Here the destination may lie before or after
        // an overlapping source window, so the copy has to cope with both directions.
        const bool self = op == 22 || fromSelf;
        const Model snapshot = self ? model : otherModel;
        if (snapshot.empty() || size == 0)
          break;
        const size_t count = pickPosition(rng, std::min(snapshot.size(), size));
        const size_t sourceFirst = rng() % (snapshot.size() - count + 1), first = rng() % (size - count + 1);
        // The first two positions form a half-open source range, and the last argument is the
        // destination start.
        if (op == 22)
          column->copyRange(sourceFirst, sourceFirst + count, first);
        else if (op == 20)
          column->copyRange(static_cast<const PropertyData&>(self ? *column : source), sourceFirst, sourceFirst + count,
                            first);
        else
          column->moveRange(self ? *column : source, sourceFirst, sourceFirst + count, first);
        for (size_t k = 0; k < count; ++k)
          model[first + k] = snapshot[sourceFirst + k];
        break;
      }
      case 23:
      case 25: {
        const size_t n = pickPosition(rng, size);
        const size_t first = rng() % (size - n + 1);
        const Mask mask = randomMask(rng, n);
        if (op == 23) {
          column->eraseSelected(first, mask.get(), n);
          // The expected result is the untouched prefix, then the unselected part of the window,
          // then the tail. Mask bit i refers to element first + i, not to element i.
          Model kept(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(first));
          for (size_t i = 0; i < n; ++i)
            if (!mask.selected[i])
              kept.push_back(model[first + i]);
          kept.insert(kept.end(), model.begin() + static_cast<std::ptrdiff_t>(first + n), model.end());
          model = kept;
        } else {
          // Resetting keeps the size and writes the default only where the mask selects, so
          // unselected neighbours in the same word must survive.
          column->resetSelected(first, mask.get(), n);
          for (size_t i = 0; i < n; ++i)
            if (mask.selected[i])
              model[first + i] = defaultValue;
        }
        break;
      }
      case 24:
      case 26: {
        const size_t a = pickPosition(rng, size), b = pickPosition(rng, size);
        const size_t first = std::min(a, b), last = std::max(a, b);
        // Erasing closes the gap and shrinks the column, while resetting fills the same range with
        // the default and keeps the size.
        if (op == 24) {
          column->eraseRange(first, last);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(first),
                      model.begin() + static_cast<std::ptrdiff_t>(last));
        } else {
          column->resetRange(first, last);
          std::fill(model.begin() + static_cast<std::ptrdiff_t>(first),
                    model.begin() + static_cast<std::ptrdiff_t>(last), defaultValue);
        }
        break;
      }
      case 27:
      case 28:
      case 29:
      case 30: {
        if (sourceSize == 0)
          break;
        // When the source is the column itself, growth may move the storage that holds this
        // element. The expected value comes from the snapshot, so it must be read before it is
        // lost.
        const size_t index = rng() % sourceSize;
        // A position equal to the size is valid and makes insert behave like an append.
        const size_t position = pickPosition(rng, size);
        if (op == 27)
          column->pushBack(static_cast<const PropertyData&>(source), index);
        else if (op == 29)
          column->pushBack(std::move(source), index);
        else if (op == 28)
          column->insert(static_cast<const PropertyData&>(source), index, position);
        else
          column->insert(std::move(source), index, position);
        if (op == 27 || op == 29)
          model.push_back(sourceModel[index]);
        else
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(position), sourceModel[index]);
        break;
      }
      case 33:
      case 35:
      case 37:
      case 39: {
        const size_t n = pickPosition(rng, sourceSize);
        // Mask bit i stands for source element sourceFirst + i. If n is 0 the mask pointer is null
        // and nothing is picked, which must leave the column as it was.
        const size_t sourceFirst = rng() % (sourceSize - n + 1);
        const size_t position = pickPosition(rng, size);
        const Mask mask = randomMask(rng, n);
        Model picked;
        for (size_t i = 0; i < n; ++i)
          if (mask.selected[i])
            picked.push_back(sourceModel[sourceFirst + i]);
        if (op == 33)
          column->appendSelected(static_cast<const PropertyData&>(source), sourceFirst, mask.get(), n);
        else if (op == 37)
          column->appendSelected(std::move(source), sourceFirst, mask.get(), n);
        else if (op == 35)
          column->insertSelected(static_cast<const PropertyData&>(source), sourceFirst, mask.get(), n, position);
        else
          column->insertSelected(std::move(source), sourceFirst, mask.get(), n, position);
        // The picked elements go in as one block in source order, either at the end or before the
        // element at position.
        model.insert(op == 33 || op == 37 ? model.end() : model.begin() + static_cast<std::ptrdiff_t>(position),
                     picked.begin(), picked.end());
        break;
      }
      case 34:
      case 36:
      case 38:
      case 40: {
        // Ops 34 and 38 append and may use the column's own range for any element type. Ops 36 and
        // 40 insert, and only bit columns do that from themselves.
        const bool insertion = op == 36 || op == 40;
        if (insertion && fromSelf && !kBits)
          break; // a vector column's own range is outside the interface
        const size_t a = pickPosition(rng, sourceSize), b = pickPosition(rng, sourceSize);
        const size_t sourceFirst = std::min(a, b), sourceLast = std::max(a, b);
        const size_t position = pickPosition(rng, size);
        if (op == 34)
          column->appendRange(static_cast<const PropertyData&>(source), sourceFirst, sourceLast);
        else if (op == 38)
          column->appendRange(std::move(source), sourceFirst, sourceLast);
        else if (op == 36)
          column->insertRange(static_cast<const PropertyData&>(source), sourceFirst, sourceLast, position);
        else
          column->insertRange(std::move(source), sourceFirst, sourceLast, position);
        model.insert(insertion ? model.begin() + static_cast<std::ptrdiff_t>(position) : model.end(),
                     sourceModel.begin() + static_cast<std::ptrdiff_t>(sourceFirst),
                     sourceModel.begin() + static_cast<std::ptrdiff_t>(sourceLast));
        break;
      }
      }
      check(op, step);
      // Stops once column and model have diverged, since each further step would only report
      // consequences of the first mismatch.
      if (this->HasFatalFailure())
        return;
      if (model.size() > 600) { // keep sizes near the word boundaries that matter
        // Both sides must be cut to the same length. This only shrinks, so no default elements are
        // added.
        column->resize(200);
        model.resize(200);
      }
      // Replaces the source about once in 25 steps, so several operations in a row share the same
      // source contents.
      if (rng() % 25 == 0)
        refillOther();
    }
  }
}

// Exactly sized masks: nothing past the word of bit n - 1 is read.
TEST(PropertyColumnsSelection, CountAndFind) {
  // The lengths sit on and next to word boundaries, where a partial last word begins or ends.
  for (size_t n : {size_t(1), size_t(63), size_t(64), size_t(65), size_t(127), size_t(128), size_t(200)}) {
    std::unique_ptr<uint64_t[]> words(new uint64_t[(n + 63) / 64]);
    for (size_t w = 0; w < (n + 63) / 64; ++w)
      words[w] = ~uint64_t(0); // everything, bits beyond n included
    EXPECT_EQ(util::poly2d::countSelected(words.get(), n), n);
    // The start position is inclusive, so a search from n - 1 can still find the last bit. A start
    // at n has nothing left and yields kNoPosition.
    EXPECT_EQ(util::poly2d::findNextSelected(words.get(), n, n - 1), n - 1);
    EXPECT_EQ(util::poly2d::findNextSelected(words.get(), n, n), kNoPosition);
    EXPECT_EQ(util::poly2d::findNextUnselected(words.get(), n, 0), kNoPosition) << n;
    for (size_t w = 0; w < (n + 63) / 64; ++w)
      words[w] = 0;
    // For n = 65 this keeps bit 64 clear and sets bits 65 to 127. Counting or finding any of those
    // would show that the last word is not cut at n.
    if (n % 64 != 0)
      words[n / 64] = ~uint64_t(0) << (n % 64); // only ignored bits set
    EXPECT_EQ(util::poly2d::countSelected(words.get(), n), 0u);
    EXPECT_EQ(util::poly2d::findNextSelected(words.get(), n, 0), kNoPosition) << n;
    EXPECT_EQ(util::poly2d::findNextUnselected(words.get(), n, n - 1), n - 1);
    EXPECT_EQ(util::poly2d::findNextUnselected(words.get(), n, n + 5), kNoPosition);
  }
  // Bits 63 and 64 are set, adjacent but in different words, so a search has to carry on from one
  // word into the next.
  const uint64_t two[2] = {uint64_t(1) << 63, 1};
  EXPECT_EQ(util::poly2d::findNextSelected(two, 65, 0), 63u);
  EXPECT_EQ(util::poly2d::findNextSelected(two, 65, 64), 64u);
  EXPECT_EQ(util::poly2d::findNextUnselected(two, 65, 63), kNoPosition);
  // Bit 64 is set, but with n = 64 it lies outside the mask and must not be found.
  EXPECT_EQ(util::poly2d::findNextSelected(two, 64, 64), kNoPosition);
}

// Letters as unsigned values, for the documented examples.
std::string letters(const PropertyDataVector<unsigned>& c) {
  std::string out;
  for (unsigned v : c.mData)
    out += static_cast<char>(v);
  return out;
}

PropertyDataVector<unsigned> lettersColumn(const std::string& text) {
  // The default '-' occurs in none of the expected strings, so a slot wrongly filled with the
  // default stands out.
  PropertyDataVector<unsigned> c('-');
  for (char ch : text)
    c.mData.push_back(static_cast<unsigned>(ch));
  return c;
}

TEST(PropertyColumnsExamples, DocumentedResults) {
  const uint64_t mask02 = 0b101, mask13 = 0b1010;
  auto erase = lettersColumn("ABCDE");
  // The mask is relative to the window start. The window holds B, C and D, bits 0 and 2 remove B
  // and D, and A and E lie outside it.
  erase.eraseSelected(1, &mask02, 3);
  EXPECT_EQ(letters(erase), "ACE");
  auto insert = lettersColumn("ABCD");
  // Source and destination are the same column. Bits 1 and 3 pick B and D, which go in before C,
  // giving AB, BD, CD.
  insert.insertSelected(insert, 0, &mask13, 4, 2);
  EXPECT_EQ(letters(insert), "ABBDCD");
  auto rotate = lettersColumn("ABC");
  // The element at index 1 becomes the first, so B and C move forward and A goes to the end.
  rotate.rotateRange(0, 1, 3);
  EXPECT_EQ(letters(rotate), "BCA");
  auto reverse = lettersColumn("ABC");
  reverse.reverseRange(0, 3);
  EXPECT_EQ(letters(reverse), "CBA");

  const uint64_t all = ~uint64_t(0), none = 0;
  auto compact = lettersColumn("ABCDEFG");
  auto positional = lettersColumn("ABCDEFG");
  const auto source = lettersColumn("abcdefg");
  // Takes b, c, d and e from source index 1 and writes them over indices 2 to 5, leaving A, B and
  // G. The full mask makes both modes agree.
  compact.copySelected(source, 1, &all, 4, 2, true);
  positional.copySelected(source, 1, &all, 4, 2, false);
  EXPECT_EQ(letters(compact), letters(positional));
  EXPECT_EQ(letters(compact), "ABbcdeG");
  for (bool c : {false, true}) {
    auto unchanged = lettersColumn("ABCD");
    // An empty selection must write nothing in either mode.
    unchanged.copySelected(source, 0, &none, 4, 0, c);
    EXPECT_EQ(letters(unchanged), "ABCD");
  }
  auto shift = lettersColumn("ABCDE");
  // The windows overlap with the destination one higher. Copying front to back would overwrite C
  // before reading it and end in ABBBB.
  shift.copySelected(1, &all, 3, 2, false);
  EXPECT_EQ(letters(shift), "ABBCD"); // no smearing of B over the window
  auto everything = lettersColumn("ABCDE");
  auto ranged = lettersColumn("ABCDE");
  everything.eraseSelected(1, &all, 3);
  ranged.eraseRange(1, 4);
  EXPECT_EQ(letters(everything), letters(ranged));
}

TEST(PropertyColumnsExamples, BitColumnShiftsAcrossWords) {
  BitColumn bits(false);
  bits.resize(200);
  for (size_t i = 0; i < 200; ++i)
    bits.set(i, i % 3 == 0);
  const uint64_t all[4] = {~uint64_t(0), ~uint64_t(0), ~uint64_t(0), ~uint64_t(0)};
  // Moves 150 bits up by one, so bit 63 has to carry into bit 64 of the next word. The move ends
  // inside the third word.
  bits.copySelected(0, all, 150, 1, false);
  EXPECT_TRUE(bits.get(0));
  for (size_t i = 1; i <= 150; ++i)
    EXPECT_EQ(bits.get(i), (i - 1) % 3 == 0) << i;
  // Bits 151 to 191 share a word with the last copied bits and must keep their old values.
  for (size_t i = 151; i < 200; ++i)
    EXPECT_EQ(bits.get(i), i % 3 == 0) << i;
}

TEST(PropertyColumnsStorage, VectorColumn) {
  PropertyDataVector<util::Vector2<double>> column({0, 0});
  column.resize(100);
  const size_t capacity = column.capacity();
  column.resize(0);
  EXPECT_EQ(column.capacity(), capacity);
  column.resize(37);
  column.shrinkToFit();
  // For the vector column, shrinkToFit leaves the capacity reached at 100 elements, even though
  // only 37 remain. A clone is the way to get storage that fits.
  EXPECT_EQ(column.capacity(), capacity);
  auto copy = column.clone();
  EXPECT_EQ(copy->capacity(), 37u);
  column.clear();
  // clear() also keeps the allocation here, unlike the bit column.
  EXPECT_EQ(column.capacity(), capacity);

  column.resize(3);
  // The vector refuses a length above max_size() before it allocates, and the failed calls must
  // leave the three elements in place.
  EXPECT_THROW(column.resize(column.mData.max_size() + 1), std::length_error);
  EXPECT_THROW(column.reserve(column.mData.max_size() + 1), std::length_error);
  EXPECT_EQ(column.size(), 3u);
}

TEST(PropertyColumnsStorage, BitColumnWords) {
  BitColumn bits(true);
  // No storage is allocated before the first element.
  EXPECT_EQ(bits.words(), nullptr);
  for (int i = 0; i < 65; ++i)
    bits.pushBackDefault();
  // capacity() counts bits and wordCapacity() counts words. The 65th element needs a second word,
  // hence 128.
  EXPECT_EQ(bits.capacity(), 128u);
  bits.reserve(257);
  EXPECT_EQ(bits.wordCapacity(), 5u); // exactly ceil(257 / 64)
  // A smaller request must not give storage back.
  bits.reserve(100);
  EXPECT_EQ(bits.wordCapacity(), 5u);
  auto copy = bits.clone();
  // The clone is sized for its 65 elements, not for the five words reserved in the original.
  EXPECT_EQ(static_cast<BitColumn&>(*copy).wordCapacity(), 2u);
  EXPECT_EQ(copy->size(), 65u);
  EXPECT_TRUE(static_cast<BitColumn&>(*copy).get(64));

  BitColumn shrink(false);
  shrink.reserve(256);
  shrink.resize(65);
  EXPECT_EQ(shrink.wordCapacity(), 4u);
  // Drops from four words to the two that 65 bits need. With no elements left, the next call
  // releases the block and words() becomes null.
  shrink.shrinkToFit();
  EXPECT_EQ(shrink.wordCapacity(), 2u);
  shrink.resize(0);
  shrink.shrinkToFit();
  EXPECT_EQ(shrink.words(), nullptr);
  EXPECT_EQ(shrink.capacity(), 0u);

  // For bit columns clear() frees the words as well, and cloning the empty column allocates none.
  bits.clear();
  EXPECT_EQ(bits.words(), nullptr);
  EXPECT_EQ(bits.capacity(), 0u);
  EXPECT_EQ(bits.size(), 0u);
  EXPECT_EQ(bits.clone()->capacity(), 0u);
}

} // namespace
