//===- core/derivation/EdgeAttributes.h - Values on initial-shape edges ---===//
//
// The per-edge values the host attached to an initial shape ("/edgeattr/"
// arrays): element i of an array is the value of edge i, edges numbered over
// the faces of the initial geometry in face order and within a face from
// corner j to corner j + 1. Filled while the derivation context is built
// and only read afterwards. The geometric look-up of a value for a derived
// shape is still to come.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_EDGEATTRIBUTES_H
#define VRD_CORE_DERIVATION_EDGEATTRIBUTES_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace util {
class Mesh;
}
class Shape;

class EdgeAttributes {
public:
  using BoolMap = std::unordered_map<std::wstring, std::vector<uint8_t>>;
  using FloatMap = std::unordered_map<std::wstring, std::vector<double>>;
  using StringMap = std::unordered_map<std::wstring, std::vector<std::wstring>>;

  /// \p root is the derivation's root shape (not owned); a map is null when
  /// the initial shape had no edge array of its type.
  EdgeAttributes(const Shape* root, std::unique_ptr<BoolMap> bools, std::unique_ptr<FloatMap> floats,
                 std::unique_ptr<StringMap> strings)
      : mRoot(root), mBools(std::move(bools)), mFloats(std::move(floats)), mStrings(std::move(strings)) {}

  /// The value of attribute \p name for \p shape. Each throws
  /// std::runtime_error "not implemented: EdgeAttributes::<member>".
  bool getBool(const Shape& shape, const std::wstring& name) const;
  double getFloat(const Shape& shape, const std::wstring& name) const;
  std::wstring getString(const Shape& shape, const std::wstring& name) const;
  const util::Mesh& getEdgeMesh() const;
  void getEdgeTags(std::vector<std::vector<std::wstring>>& tags) const;

  const Shape* mRoot;
  std::unique_ptr<BoolMap> mBools;
  std::unique_ptr<FloatMap> mFloats;
  std::unique_ptr<StringMap> mStrings;
};

/// Reorders \p values after a clean-up of the initial geometry: new element
/// i is old element edgeIndexMap[i] when that exists, else \p fill; the
/// result ends after the last element that had an old one.
template <typename T>
std::vector<T> reorderEdgeValues(const std::vector<T>& values, const std::vector<uint32_t>& edgeIndexMap,
                                 const T& fill) {
  size_t length = 0;
  for (size_t i = 0; i < edgeIndexMap.size(); ++i)
    if (edgeIndexMap[i] < values.size())
      length = i + 1;
  std::vector<T> result;
  result.reserve(length);
  for (size_t i = 0; i < length; ++i)
    result.push_back(edgeIndexMap[i] < values.size() ? values[edgeIndexMap[i]] : fill);
  return result;
}

#endif // VRD_CORE_DERIVATION_EDGEATTRIBUTES_H
