//===- core/derivation/ShapeRecordGroup.h - Per-shape rule output ---------===//
#ifndef VRD_CORE_DERIVATION_SHAPERECORDGROUP_H
#define VRD_CORE_DERIVATION_SHAPERECORDGROUP_H

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class Shape;

template <typename Value> bool isEmptyRecord(const Value& value) {
  return value.empty();
}
template <typename T> bool isEmptyRecord(const std::shared_ptr<T>& value) {
  return value == nullptr;
}

/// One kind of rule output of the shapes of a tree: the ids of the shapes
/// that have a value, in ascending order, and the values keyed by the shape
/// record, so renumbering the ids leaves the values where they are. Values
/// live in map nodes: references to them stay valid until the entry goes.
/// Iterate by mIds only; the map's order is not defined.
template <typename Value> class ShapeRecordGroup {
public:
  /// Replaces the value of \p shape (entered under \p id); an empty value
  /// removes the entry, so a group never holds an empty value.
  void set(int32_t id, const Shape* shape, Value value) {
    if (isEmptyRecord(value)) {
      erase(id, shape);
      return;
    }
    mValues[shape] = std::move(value);
    mIds.insert(id);
  }

  void erase(int32_t id, const Shape* shape) {
    if (mIds.erase(id) != 0)
      mValues.erase(shape);
  }

  /// The value of the shape with \p id in \p table, or null when the id has
  /// no entry (any id, valid or not).
  const Value* find(int32_t id, const std::vector<Shape*>& table) const {
    if (mIds.count(id) == 0)
      return nullptr;
    return &mValues.at(table[static_cast<size_t>(id)]);
  }

  std::set<int32_t> mIds;
  std::unordered_map<const Shape*, Value> mValues;
};

#endif // VRD_CORE_DERIVATION_SHAPERECORDGROUP_H
