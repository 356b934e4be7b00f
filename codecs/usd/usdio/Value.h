//===- codecs/usd/usdio/Value.h - Typed values of the scene description ---===//
//
// A value is a type from the value-type table (scalar or array) and its
// components in one flat vector: a float3 holds 3 floats, a point3f[] of n
// points 3n floats, a matrix4d 16 doubles in row order, a quaternion
// (real, i, j, k). Role types (point3f, color3f, texCoord2f, …) share their
// storage with the plain type and differ only in the name. Floats stay
// floats, so a float 0.1 is written as "0.1". Halves are kept as their 16
// bits.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_VALUE_H
#define VRD_CODECS_USD_USDIO_VALUE_H

#include "codecs/usd/usdio/Path.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace usdio {

/// What one component is stored as.
enum class Scalar {
  Bool,
  UChar,
  Int,
  UInt,
  Int64,
  UInt64,
  Half,
  Float,
  Double,
  TimeCode,
  String,
  Token,
  Asset,
  Dictionary
};

/// One row of the value-type table.
struct ValueType {
  const char* name;    ///< USDA spelling without "[]": "float3", "point3f", "matrix4d"
  Scalar scalar;       ///< storage of each component
  uint32_t components; ///< per element: 1 to 4, 4 for a quaternion, 4/9/16 for matrices
  bool quaternion;
  bool matrix;
};

/// The table row of \p name ("float3", "token"; without "[]"), null for an
/// unknown name.
const ValueType* findValueType(const std::string& name);
/// Every row, in the table's order.
const std::vector<ValueType>& valueTypes();
/// The bits of the half nearest to \p value, ties to even.
uint16_t floatToHalf(float value);

class Value;
using Dictionary = std::map<std::string, Value>;

struct AssetPath {
  std::string path;
  bool operator==(const AssetPath& other) const { return path == other.path; }
};

class Value {
public:
  using Storage = std::variant<std::monostate, std::vector<int64_t>, std::vector<uint64_t>, std::vector<uint16_t>,
                               std::vector<float>, std::vector<double>, std::vector<std::string>,
                               std::shared_ptr<const Dictionary>>;

  /// No value.
  Value() = default;

  /// A value of \p typeName ("float3", "int[]"); \p components must fit the
  /// type's storage and arity. Throws std::invalid_argument otherwise.
  static Value make(const std::string& typeName, Storage components);

  static Value fromBool(bool v);
  static Value fromInt(int32_t v);
  static Value fromFloat(float v);
  static Value fromDouble(double v);
  static Value fromString(std::string v);
  static Value fromToken(std::string v);
  static Value fromAsset(std::string path);
  static Value fromDictionary(Dictionary d);

  bool isEmpty() const { return mType == nullptr; }
  const ValueType* type() const { return mType; }
  bool isArray() const { return mArray; }
  /// The USDA type name, "[]" included.
  std::string typeName() const;
  /// Elements of an array; 1 for a scalar.
  size_t elementCount() const;
  const Storage& storage() const { return mStorage; }

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

private:
  const ValueType* mType = nullptr;
  bool mArray = false;
  Storage mStorage;
};

/// The value authored at each time; keys ascend.
using TimeSamples = std::map<double, Value>;

struct LayerOffset {
  double offset = 0.0;
  double scale = 1.0;
  bool isIdentity() const { return offset == 0.0 && scale == 1.0; }
  bool operator==(const LayerOffset& o) const { return offset == o.offset && scale == o.scale; }
};

/// An asset path (empty: this layer) and an optional prim path in it.
struct Reference {
  std::string assetPath;
  Path primPath;
  LayerOffset layerOffset;
  bool operator==(const Reference& o) const {
    return assetPath == o.assetPath && primPath == o.primPath && layerOffset == o.layerOffset;
  }
};

struct Payload {
  std::string assetPath;
  Path primPath;
  LayerOffset layerOffset;
  bool operator==(const Payload& o) const {
    return assetPath == o.assetPath && primPath == o.primPath && layerOffset == o.layerOffset;
  }
};

/// A list edit: either explicit items, or the deleted, added, prepended,
/// appended and reordered ones.
template <typename T> struct ListOp {
  bool isExplicit = false;
  std::vector<T> explicitItems;
  std::vector<T> addedItems;
  std::vector<T> prependedItems;
  std::vector<T> appendedItems;
  std::vector<T> deletedItems;
  std::vector<T> orderedItems;

  bool isEmpty() const {
    return !isExplicit && addedItems.empty() && prependedItems.empty() && appendedItems.empty() &&
           deletedItems.empty() && orderedItems.empty();
  }
  /// Replaces everything by the explicit list \p items.
  void setExplicit(std::vector<T> items) {
    *this = ListOp();
    isExplicit = true;
    explicitItems = std::move(items);
  }
  /// Prepends \p item unless it is there already.
  void prepend(const T& item) {
    for (const T& existing : prependedItems)
      if (existing == item)
        return;
    prependedItems.push_back(item);
  }
  bool operator==(const ListOp& o) const {
    return isExplicit == o.isExplicit && explicitItems == o.explicitItems && addedItems == o.addedItems &&
           prependedItems == o.prependedItems && appendedItems == o.appendedItems && deletedItems == o.deletedItems &&
           orderedItems == o.orderedItems;
  }
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_VALUE_H
