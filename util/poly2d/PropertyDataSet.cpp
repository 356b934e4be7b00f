//===- util/poly2d/PropertyDataSet.cpp - Columns grown and shrunk together ===//
#include "util/poly2d/PropertyDataSet.h"

#include <algorithm>
#include <typeinfo>

namespace util {
namespace poly2d {

// Keeps a group of typed columns at one common element count by applying each size change to all
// of them and then updating the count. Columns are found by id, and data passes between two sets
// only where id and dynamic type both agree; other columns receive defaults. Owned columns are
// deleted with the set, the rest are merely referenced.
PropertyDataSet::~PropertyDataSet() {
  for (Entry& entry : mEntries)
    if (entry.owned)
      delete entry.column;
}

// A linear search that returns the first match, so ids need to be unique within a set.
PropertyData* PropertyDataSet::column(uint32_t id) const {
  for (const Entry& entry : mEntries)
    if (entry.id == id)
      return entry.column;
  return nullptr;
}

PropertyData* PropertyDataSet::namesake(const PropertyDataSet& other, const Entry& entry) {
  PropertyData* found = other.column(entry.id);
  // A column of another class cannot exchange elements: treated as missing.
  if (found == nullptr || typeid(*found) != typeid(*entry.column))
    return nullptr;
  return found;
}

bool PropertyDataSet::addColumn(PropertyData* column, uint32_t id, const std::string& name, bool owned) {
  if (this->column(id) != nullptr)
    return false;
  mEntries.reserve(mEntries.size() + 1); // the push below cannot fail once the column is resized
  // Brings the new column to the common count; elements it already holds up to that count are
  // kept.
  column->resize(mCount);
  mEntries.push_back(Entry{name, id, owned, column});
  return true;
}

bool PropertyDataSet::addColumnsFrom(const PropertyDataSet& other, const std::vector<uint32_t>& skip, bool ownedOnly) {
  bool allMatch = true;
  for (const Entry& entry : other.mEntries) {
    if (std::find(skip.begin(), skip.end(), entry.id) != skip.end() || (ownedOnly && !entry.owned))
      continue;
    if (PropertyData* present = column(entry.id)) {
      // An id that is already present is never replaced; a type mismatch is only reported, and the
      // loop goes on with the remaining columns.
      if (typeid(*present) != typeid(*entry.column))
        allMatch = false;
      continue;
    }
    std::unique_ptr<PropertyData> fresh = entry.column->cloneEmpty();
    addColumn(fresh.get(), entry.id, entry.name, true);
    // Ownership is given up only after the set has registered the column, so a throwing addColumn
    // does not leak it.
    fresh.release();
  }
  return allMatch;
}

// Needs a set without columns: ids are not compared, and columns already here would not be resized
// to the new count.
void PropertyDataSet::addCopiesFrom(const PropertyDataSet& other) {
  for (const Entry& entry : other.mEntries) {
    std::unique_ptr<PropertyData> copy = entry.column->clone();
    mEntries.reserve(mEntries.size() + 1);
    mEntries.push_back(Entry{entry.name, entry.id, true, copy.release()});
  }
  mCount = other.mCount;
}

void PropertyDataSet::reserveElements(size_t n) {
  // Reserving no more than the current count is skipped, as the columns already hold that many
  // elements.
  if (mCount < n)
    for (Entry& entry : mEntries)
      entry.column->reserve(n);
}

void PropertyDataSet::resizeElements(size_t n) {
  if (n == mCount)
    return;
  for (Entry& entry : mEntries)
    entry.column->resize(n);
  mCount = n;
}

void PropertyDataSet::pushBackDefaultElement() {
  for (Entry& entry : mEntries)
    entry.column->pushBackDefault();
  ++mCount;
}

void PropertyDataSet::eraseElementRange(size_t a, size_t b) {
  if (a >= b)
    return;
  // The caller must keep b within the element count; only an empty or reversed range is caught
  // above.
  for (Entry& entry : mEntries)
    entry.column->eraseRange(a, b);
  mCount -= b - a;
}

void PropertyDataSet::appendElementRangeFrom(PropertyDataSet& other, size_t a, size_t b) {
  if (a >= b)
    return;
  // Computed once from the old count, so columns without a partner end at the same size as those
  // that append.
  const size_t grown = mCount + (b - a);
  for (Entry& entry : mEntries) {
    if (PropertyData* source = namesake(other, entry))
      entry.column->appendRange(std::move(*source), a, b);
    else
      entry.column->resize(grown);
  }
  mCount = grown;
}

void PropertyDataSet::appendElementRangeFrom(const PropertyDataSet& other, size_t a, size_t b) {
  if (a >= b)
    return;
  const size_t grown = mCount + (b - a);
  for (Entry& entry : mEntries) {
    // Binding the partner to a pointer to const selects the copying appendRange.
    if (const PropertyData* source = namesake(other, entry))
      entry.column->appendRange(*source, a, b);
    else
      entry.column->resize(grown);
  }
  mCount = grown;
}

void PropertyDataSet::insertElementRangeFrom(PropertyDataSet& other, size_t a, size_t b, size_t c) {
  if (a >= b)
    return;
  const size_t d = b - a;
  // mCount stays at the old value until every column has been changed.
  const size_t old = mCount;
  for (Entry& entry : mEntries) {
    if (PropertyData* source = namesake(other, entry)) {
      entry.column->insertRange(std::move(*source), a, b, c);
    } else {
      // Builds the gap by hand for a column without a partner. With 6 elements, c = 2 and d = 3,
      // it grows to 9, elements 2 to 5 are copied to 5 to 8, and 2 to 4 are reset to the default.
      // The copy must come before the reset, or the old values would be lost.
      entry.column->resize(old + d);
      entry.column->copyRange(c, old, c + d);
      entry.column->resetRange(c, c + d);
    }
  }
  mCount = old + d;
}

} // namespace poly2d
} // namespace util
