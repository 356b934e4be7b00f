//===- util/poly2d/PropertyData.h - One typed column of element values ---===//
//
// A property set grows, shrinks, reorders and merges all of its columns in one
// sweep without knowing their element types, so a column is polymorphic. No
// operation checks its positions: callers pass positions inside the column
// (ranges with first <= last). A source column has the same dynamic type as
// the target and may be the target itself, except for insertRange of a vector
// column. Masks are selections as in Selection.h. The moving forms may leave
// their source elements in any valid state; for every element type in use
// they copy.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_PROPERTYDATA_H
#define UTIL_POLY2D_PROPERTYDATA_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

namespace util {
namespace poly2d {

class PropertyData {
public:
  virtual ~PropertyData();

  /// Makes room for \p n elements without changing the size.
  virtual void reserve(size_t n) = 0;
  /// Shrinks to \p n elements or grows with default elements.
  virtual void resize(size_t n) = 0;
  virtual void pushBackDefault() = 0;
  /// Size 0; vector columns keep their storage, the bit column frees it.
  virtual void clear() = 0;
  virtual void shrinkToFit() = 0;
  virtual size_t size() const = 0;
  virtual size_t capacity() const = 0;
  virtual const std::type_info& elementType() const = 0;
  /// A new column of the same type and default without elements; the caller owns it.
  virtual std::unique_ptr<PropertyData> cloneEmpty() const = 0;
  /// A new column of the same type and default holding a copy of the elements.
  virtual std::unique_ptr<PropertyData> clone() const = 0;
  virtual void swapElements(size_t i, size_t j) = 0;
  virtual void copyElement(const PropertyData& source, size_t from, size_t to) = 0;
  virtual void copyElement(size_t from, size_t to) = 0;
  virtual void moveElement(PropertyData& source, size_t from, size_t to) = 0;
  virtual void moveElement(size_t from, size_t to) = 0;
  virtual void eraseElement(size_t i) = 0;
  virtual void resetElement(size_t i) = 0;
  virtual void reverseRange(size_t first, size_t last) = 0;
  /// Rotates [first, last) so that the element at \p middle comes to \p first.
  virtual void rotateRange(size_t first, size_t middle, size_t last) = 0;
  /// Element first + i becomes source element sourceFirst + i for each selected
  /// i; with \p compact the selected elements go to first, first + 1, ...
  virtual void copySelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n,
                            size_t first, bool compact) = 0;
  /// As a memory move when the source is this column.
  virtual void copyRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t first) = 0;
  virtual void copySelected(size_t sourceFirst, const uint64_t* mask, size_t n, size_t first, bool compact) = 0;
  virtual void copyRange(size_t sourceFirst, size_t sourceLast, size_t first) = 0;
  virtual void eraseSelected(size_t first, const uint64_t* mask, size_t n) = 0;
  virtual void eraseRange(size_t first, size_t last) = 0;
  virtual void resetSelected(size_t first, const uint64_t* mask, size_t n) = 0;
  virtual void resetRange(size_t first, size_t last) = 0;
  virtual void pushBack(const PropertyData& source, size_t index) = 0;
  /// Inserts before \p position (at the end when it equals the size).
  virtual void insert(const PropertyData& source, size_t index, size_t position) = 0;
  virtual void pushBack(PropertyData&& source, size_t index) = 0;
  virtual void insert(PropertyData&& source, size_t index, size_t position) = 0;
  virtual void moveSelected(PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n, size_t first,
                            bool compact) = 0;
  virtual void moveRange(PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t first) = 0;
  virtual void appendSelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n) = 0;
  virtual void appendRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast) = 0;
  /// A selected source element at or after \p position of this column is read
  /// from its moved place.
  virtual void insertSelected(const PropertyData& source, size_t sourceFirst, const uint64_t* mask, size_t n,
                              size_t position) = 0;
  virtual void insertRange(const PropertyData& source, size_t sourceFirst, size_t sourceLast, size_t position) = 0;
  virtual void appendSelected(PropertyData&& source, size_t sourceFirst, const uint64_t* mask, size_t n) = 0;
  virtual void appendRange(PropertyData&& source, size_t sourceFirst, size_t sourceLast) = 0;
  virtual void insertSelected(PropertyData&& source, size_t sourceFirst, const uint64_t* mask, size_t n,
                              size_t position) = 0;
  virtual void insertRange(PropertyData&& source, size_t sourceFirst, size_t sourceLast, size_t position) = 0;

protected:
  PropertyData() = default;
  PropertyData(const PropertyData&) = default;
  PropertyData& operator=(const PropertyData&) = default;
};

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_PROPERTYDATA_H
