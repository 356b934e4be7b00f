//===- core/values/Array.h - Rule values: strings and arrays --------------===//
#ifndef VRD_CORE_VALUES_ARRAY_H
#define VRD_CORE_VALUES_ARRAY_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace GC {

/// A rule string: shared, never changed after it is made.
using StringPtr = std::shared_ptr<std::wstring>;

/// An immutable rule array: a shared element vector in row-major order and a
/// row count. Only ever held through std::shared_ptr; handing it on copies
/// the pointer. The one mutable member is the cached text, filled once under
/// the array's own mutex, so an array may be read by any number of threads.
/// T is double (FloatArray), unsigned char 0/1 (BoolArray) or StringPtr
/// (StringArray).
template <typename T> class Array {
public:
  using value_type = T;
  using Elements = std::vector<T>;

  /// An empty array with an element vector of its own and row count 0.
  Array() : mElements(std::make_shared<Elements>()), mRows(0) {}

  /// Shares elements (never copied; a null pointer counts as empty). The row
  /// count is 0 for an empty vector; a non-empty vector whose given row count
  /// is 0 or does not divide its size gets 1 row, so rows × columns always
  /// equals the size.
  Array(std::shared_ptr<Elements> elements, std::uint64_t rows)
      : mElements(elements ? std::move(elements) : std::make_shared<Elements>()),
        mRows(normalizedRows(mElements->size(), rows)) {}

  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;

  std::uint64_t size() const { return mElements->size(); }
  std::uint64_t rows() const { return mRows; }
  std::uint64_t columns() const { return mRows == 0 ? 0 : size() / mRows; }
  bool empty() const { return mElements->empty(); }

  /// Element i of the row-major vector; i must be below size().
  const T& operator[](std::size_t i) const { return (*mElements)[i]; }
  /// Element at row r, column c; both must be in range.
  const T& at(std::uint64_t r, std::uint64_t c) const { return (*mElements)[r * columns() + c]; }

  const Elements& elements() const { return *mElements; }
  /// The shared element vector, for building another array over it.
  const std::shared_ptr<Elements>& sharedElements() const { return mElements; }

  /// The text form ("(3)[1,2,3]", the matrix form for two or more rows,
  /// elided past 10000 characters). Made on the first call and then the same
  /// shared object on every call; every empty array of one element type
  /// answers one shared "(0)[]". Callers must not change the string.
  StringPtr toString() const;

private:
  static std::uint64_t normalizedRows(std::uint64_t size, std::uint64_t rows) {
    if (size == 0)
      return 0;
    if (rows == 0 || size % rows != 0)
      return 1;
    return rows;
  }

  std::shared_ptr<Elements> mElements;
  std::uint64_t mRows;
  mutable std::mutex mTextMutex;
  mutable StringPtr mText;
};

using FloatArray = Array<double>;
using BoolArray = Array<unsigned char>;
using StringArray = Array<StringPtr>;
using FloatArrayPtr = std::shared_ptr<FloatArray>;
using BoolArrayPtr = std::shared_ptr<BoolArray>;
using StringArrayPtr = std::shared_ptr<StringArray>;

extern template class Array<double>;
extern template class Array<unsigned char>;
extern template class Array<StringPtr>;

/// Makes a shared array over elements (shared, not copied) with the row count
/// rules of the constructor.
template <typename T>
std::shared_ptr<Array<T>> makeArray(std::shared_ptr<std::vector<T>> elements, std::uint64_t rows) {
  return std::make_shared<Array<T>>(std::move(elements), rows);
}

/// Throws std::runtime_error "Array size <count> exceeds maximum size <limit>"
/// when count > limit. Call it before allocating an array of count elements.
void checkArraySize(std::uint64_t count, std::uint64_t limit);

/// The limit for checkArraySize from the setting maxArraySize: the setting
/// when it is positive, else 0.
std::uint64_t arraySizeLimit(std::int32_t maxArraySize);

/// Throws std::runtime_error "Array dimensions do not match: (RxC) vs. (RxC)"
/// unless a and b have the same row and column counts.
void throwDimensionMismatch(std::uint64_t rowsA, std::uint64_t columnsA, std::uint64_t rowsB, std::uint64_t columnsB);

/// Checks that two arrays of any element types have one shape (see
/// throwDimensionMismatch). Elementwise operators call it before allocating.
template <typename A, typename B> void checkDimensions(const Array<A>& a, const Array<B>& b) {
  if (a.rows() != b.rows() || a.columns() != b.columns())
    throwDimensionMismatch(a.rows(), a.columns(), b.rows(), b.columns());
}

} // namespace GC

#endif // VRD_CORE_VALUES_ARRAY_H
