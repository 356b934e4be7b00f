//===- util/poly2d/PropertyDataSet.h - Columns grown and shrunk together -===//
//
// Every column of a set has the set's element count after every operation.
// Entries with the owned flag delete their column with the set; other columns
// belong to the object that embeds them (or to the caller) and must outlive
// the set's use of them.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_PROPERTYDATASET_H
#define UTIL_POLY2D_PROPERTYDATASET_H

#include "util/poly2d/PropertyData.h"

#include <string>
#include <vector>

namespace util {
namespace poly2d {

class PropertyDataSet {
public:
  struct Entry {
    std::string name;
    uint32_t id;
    bool owned;
    PropertyData* column;
  };

  PropertyDataSet() = default;
  PropertyDataSet(const PropertyDataSet&) = delete;
  PropertyDataSet& operator=(const PropertyDataSet&) = delete;
  ~PropertyDataSet();

  /// Registers \p column under \p id, resized to the element count. Answers
  /// false and does nothing when the id is present: the caller keeps the column.
  bool addColumn(PropertyData* column, uint32_t id, const std::string& name, bool owned);
  /// Adds an owned empty column like each of \p other's (ids in \p skip, and
  /// unowned ones when \p ownedOnly, excepted). Answers false when an id present
  /// here holds a column of another type; that column is left alone.
  bool addColumnsFrom(const PropertyDataSet& other, const std::vector<uint32_t>& skip = {}, bool ownedOnly = false);
  /// Appends an owned full copy of each of \p other's columns, with its count.
  void addCopiesFrom(const PropertyDataSet& other);

  void reserveElements(size_t n);
  void resizeElements(size_t n);
  /// Appends one default element to every column.
  void pushBackDefaultElement();
  void eraseElementRange(size_t a, size_t b);
  /// Appends elements [a, b) of \p other's columns of the same id; columns
  /// \p other lacks grow with defaults.
  void appendElementRangeFrom(PropertyDataSet& other, size_t a, size_t b);
  /// As above, copying: \p other stays as it is.
  void appendElementRangeFrom(const PropertyDataSet& other, size_t a, size_t b);
  /// Inserts elements [a, b) of \p other's columns of the same id before \p c;
  /// columns \p other lacks get defaults there.
  void insertElementRangeFrom(PropertyDataSet& other, size_t a, size_t b, size_t c);

  size_t elementCount() const { return mCount; }
  const std::vector<Entry>& entries() const { return mEntries; }
  /// The column registered under \p id, or null.
  PropertyData* column(uint32_t id) const;

private:
  // The column of \p other paired with \p column by id and dynamic type, or null.
  static PropertyData* namesake(const PropertyDataSet& other, const Entry& entry);

  std::vector<Entry> mEntries;
  size_t mCount = 0;
};

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_PROPERTYDATASET_H
