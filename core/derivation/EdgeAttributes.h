//===- core/derivation/EdgeAttributes.h - Values on initial-shape edges ---===//
//
// The per-edge values the host attached to an initial shape ("/edgeattr/"
// arrays): element i of an array is the value of edge i, edges numbered over
// the faces of the initial geometry in face order and within a face from
// corner j to corner j + 1. Filled while the derivation context is built
// and only read afterwards.
//
// A derived shape has no edges of its own: its value is found geometrically.
// The shape is placed in the plane of the initial geometry's face it stands
// on (or lies in), the initial edges in front of it across its width are cut
// into pieces, and the value covering most of its width wins.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_EDGEATTRIBUTES_H
#define VRD_CORE_DERIVATION_EDGEATTRIBUTES_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace util {
class Mesh;
}
class Shape;

/// One piece of an initial edge in a shape's plane frame: x across the
/// plane (positive where the shape faces), y along the shape's width, with
/// y1 > y0.
struct EdgePiece {
  uint64_t mEdge;
  double mX0, mY0, mX1, mY1;
};

/// The pieces of the edges in front of one shape, one per start y (compared
/// exactly), visited in ascending start y.
class EdgeValueTable {
public:
  std::map<double, EdgePiece> mPieces;

  /// The value of \p values that covers the largest part of the width; none
  /// for an empty table, or when the pieces without a value cover more. Of
  /// equal totals the value met first wins.
  std::optional<uint8_t> selectBool(const std::vector<uint8_t>& values) const;
  std::optional<double> selectFloat(const std::vector<double>& values) const;
  std::optional<std::wstring> selectString(const std::vector<std::wstring>& values) const;
};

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

  ~EdgeAttributes();

  /// The value of attribute \p name for \p shape: false, 0 or "" without an
  /// attribute of that type and name or without a value found.
  bool getBool(const Shape& shape, const std::wstring& name) const;
  double getFloat(const Shape& shape, const std::wstring& name) const;
  std::wstring getString(const Shape& shape, const std::wstring& name) const;
  /// Fills \p table (emptied first) with the pieces of the edges in front of
  /// \p shape. Depends only on the shape and the initial geometry.
  void computeEdgeValues(const Shape& shape, EdgeValueTable& table) const;
  /// The initial geometry in one mesh, placed in the object frame, without
  /// normals and texture coordinates. Built by the first caller (any
  /// thread), then shared.
  const util::Mesh& getEdgeMesh() const;
  /// One list per edge of the edge mesh: "edgeattr.<name>.<value>" for every
  /// string attribute in ascending name order, the value left out where the
  /// array has none. Empty without string attributes.
  void getEdgeTags(std::vector<std::vector<std::wstring>>& tags) const;

  const Shape* mRoot;
  std::unique_ptr<BoolMap> mBools;
  std::unique_ptr<FloatMap> mFloats;
  std::unique_ptr<StringMap> mStrings;

private:
  mutable std::mutex mEdgeMeshMutex;
  mutable std::unique_ptr<util::Mesh> mEdgeMesh;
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
