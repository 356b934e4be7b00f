//===- codecs/obj/CoordinateList.h - Coordinates of an OBJ file in blocks --===//
//
// The positions, uvs and normals of an OBJ file are read before anyone knows
// how many there will be. One growing array would copy everything read so
// far each time it grows; fixed blocks never move what they hold.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_OBJ_COORDINATELIST_H
#define VRD_CODECS_OBJ_COORDINATELIST_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace obj {

/// Entries of \p width doubles each, in the order appended.
class CoordinateList {
public:
  explicit CoordinateList(size_t width) : mWidth(width) {}

  size_t count() const { return mCount; }

  void append(const double* values) {
    if ((mCount & ENTRY_MASK) == 0)
      mBlocks.emplace_back(new double[ENTRIES_PER_BLOCK * mWidth]);
    double* entry = mBlocks.back().get() + (mCount & ENTRY_MASK) * mWidth;
    for (size_t i = 0; i < mWidth; ++i)
      entry[i] = values[i];
    ++mCount;
  }

  /// The values of entry \p index (below count()).
  const double* at(size_t index) const {
    return mBlocks[index / ENTRIES_PER_BLOCK].get() + (index & ENTRY_MASK) * mWidth;
  }

  /// The entries \p indices name, one after the other.
  std::vector<double> gather(const std::vector<uint32_t>& indices) const {
    std::vector<double> values;
    values.reserve(indices.size() * mWidth);
    for (uint32_t index : indices) {
      const double* entry = at(index);
      values.insert(values.end(), entry, entry + mWidth);
    }
    return values;
  }

private:
  static constexpr size_t ENTRIES_PER_BLOCK = size_t(1) << 14;
  static constexpr size_t ENTRY_MASK = ENTRIES_PER_BLOCK - 1;

  size_t mWidth;
  size_t mCount = 0;
  std::vector<std::unique_ptr<double[]>> mBlocks;
};

} // namespace obj

#endif // VRD_CODECS_OBJ_COORDINATELIST_H
