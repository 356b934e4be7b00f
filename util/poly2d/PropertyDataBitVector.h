//===- util/poly2d/PropertyDataBitVector.h - Column of packed flags ------===//
//
// Element i is bit (i mod 64) of word (i div 64). Every growth allocates
// exactly the words asked for (so appending bit by bit reallocates once every
// 64 bits); bits of the last word at or beyond the size are never read as
// elements.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_PROPERTYDATABITVECTOR_H
#define UTIL_POLY2D_PROPERTYDATABITVECTOR_H

#include "util/poly2d/PropertyData.h"

namespace util {
namespace poly2d {

// Declares a column that packs 64 flags into each word and can stand wherever a PropertyData is
// expected. Only the uint64_t form is defined, so another word type cannot be instantiated.
// Callers use the inherited interface for whole-column changes and the inline accessors for single
// flags or raw words, after the column has been sized.
template <typename Word> class PropertyDataBitVector;

// Owns one word array through a raw pointer. After each operation the array has room for at least
// mSize bits.
template <> class PropertyDataBitVector<uint64_t> : public PropertyData {
public:
  // Allocates nothing; the first growth creates the array.
  explicit PropertyDataBitVector(bool defaultValue) : mDefault(defaultValue) {}
  // A memberwise copy would share the array and free it twice. Use clone for a copy.
  PropertyDataBitVector(const PropertyDataBitVector&) = delete;
  PropertyDataBitVector& operator=(const PropertyDataBitVector&) = delete;

  ~PropertyDataBitVector() override;
  void reserve(size_t n) override;
  void resize(size_t n) override;
  void pushBackDefault() override;
  void clear() override;
  void shrinkToFit() override;
  size_t size() const override { return mSize; }
  // Counted in elements, so it is a multiple of 64: a column resized from empty to 65 flags
  // reports 128.
  size_t capacity() const override { return 64 * mWordCapacity; }
  // Names the logical element type, not the word that stores it.
  const std::type_info& elementType() const override { return typeid(bool); }
  std::unique_ptr<PropertyData> cloneEmpty() const override;
  std::unique_ptr<PropertyData> clone() const override;
  void swapElements(size_t i, size_t j) override;
  void copyElement(const PropertyData& source, size_t from, size_t to) override;
  void copyElement(size_t from, size_t to) override;
  void moveElement(PropertyData& source, size_t from, size_t to) override;
  void moveElement(size_t from, size_t to) override;
  void eraseElement(size_t i) override;
  void resetElement(size_t i) override;
  void reverseRange(size_t first, size_t last) override;
  void rotateRange(size_t first, size_t middle, size_t last) override;
  void copySelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n, size_t first,
                    bool compact) override;
  void copyRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t first) override;
  void copySelected(size_t sourceFirst, const uint64_t* mask, size_t n, size_t first, bool compact) override;
  void copyRange(size_t sourceFirst, size_t sourceLast, size_t first) override;
  // Bit i of the mask stands for element first + i; elements after the n covered ones move down
  // too.
  void eraseSelected(size_t first, const uint64_t* mask, size_t n) override;
  void eraseRange(size_t first, size_t last) override;
  void resetSelected(size_t first, const uint64_t* mask, size_t n) override;
  void resetRange(size_t first, size_t last) override;
  void pushBack(const PropertyData& source, size_t index) override;
  void insert(const PropertyData& source, size_t index, size_t position) override;
  void pushBack(PropertyData&& source, size_t index) override;
  void insert(PropertyData&& source, size_t index, size_t position) override;
  void moveSelected(PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n, size_t first,
                    bool compact) override;
  void moveRange(PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t first) override;
  void appendSelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n) override;
  void appendRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast) override;
  void insertSelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n,
                      size_t position) override;
  // The source may be this column itself, even when the range spans the insertion position.
  void insertRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t position) override;
  void appendSelected(PropertyData&& source, size_t sourceFirst, const uint64_t* mask, size_t n) override;
  void appendRange(PropertyData&& source, size_t sourceFirst, size_t sourceLast) override;
  void insertSelected(PropertyData&& source, size_t sourceFirst, const uint64_t* mask, size_t n,
                      size_t position) override;
  void insertRange(PropertyData&& source, size_t sourceFirst, size_t sourceLast, size_t position) override;

  // Position 70 is bit 6 of word 1. There is no range check, and a column without storage must not
  // be read.
  bool get(size_t i) const { return (mWords[i / 64] >> (i % 64)) & 1u; }
  // Does not grow the column or change its size: the word must already be allocated. The other 63
  // bits of the word are kept.
  void set(size_t i, bool value) {
    const uint64_t bit = uint64_t(1) << (i % 64);
    if (value)
      mWords[i / 64] |= bit;
    else
      mWords[i / 64] &= ~bit;
  }
  /// Number of words held (capacity / 64).
  size_t wordCapacity() const { return mWordCapacity; }
  // May be null when the column is empty. The pointer becomes invalid when the array is replaced
  // or freed, as by growth, shrinkToFit or clear.
  const uint64_t* words() const { return mWords; }
  // Writes through this pointer bypass the size, so bits at or beyond it do not become elements.
  uint64_t* words() { return mWords; }

  // Used by growth and by the reset operations, and passed on to clones. Changing it leaves
  // existing elements as they are.
  bool mDefault;

private:
  // Grows the word array to exactly \p words words when it holds fewer.
  void reserveWords(size_t words);
  // Grows by \p count bits at \p position, moving the bits above up.
  void openGap(size_t position, size_t count);

  // Null until the first growth, and again after clear or after shrinking an empty column.
  uint64_t* mWords = nullptr;
  // Counted in words, not bits.
  size_t mWordCapacity = 0;
  // Counted in elements; it can fall without any storage being released.
  size_t mSize = 0;
};

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_PROPERTYDATABITVECTOR_H
