//===- util/cutting/AlongUVInsertion.h - An asset laid along uv cells ------===//
//
// The kernel of insertAlongUV: an asset whose footprint fills the unit
// square of its x and z axes is repeated once per integer cell of a uv set
// of the target, clipped to every face's uv polygon and bent onto the face,
// its height along y or along the surface's vertex normals. uv (u, v) is
// read as the point (u, -v): the asset's x runs along u, its z along -v.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_ALONGUVINSERTION_H
#define UTIL_CUTTING_ALONGUVINSERTION_H

#include "util/Matrix.h"
#include "util/Mesh.h"

#include <cstdint>
#include <memory>

namespace util {

/// Bits of the flags insertMeshAlongUV adds to; each marks faces or cells
/// that were skipped.
enum AlongUVFlag : uint8_t {
  kAlongUVNoPolygon = 1,     ///< a face without a usable uv polygon
  kAlongUVTooLarge = 2,      ///< a uv polygon too large (area or cell count)
  kAlongUVNotTriOrQuad = 4,  ///< a face neither a triangle nor a quad
  kAlongUVUnmappable = 8,    ///< a point that could not be mapped
};

/// The most cells a face's uv bounding box may span (four times the
/// largest twice-area a uv polygon may have): the cell walks stay bounded
/// for thin slivers of small area.
constexpr double kAlongUVMaxCells = 80000.0;

/// What one call did, for tests and benchmarks.
struct AlongUVCounters {
  /// Cells whose box was tested against an edge or whose centre was tested.
  uint64_t mCellVisits = 0;
  /// Cells that received an asset copy.
  uint64_t mCellsFilled = 0;
};

/// Lays \p asset (placed in its unit cell by \p assetTransform) over every
/// uv cell of set \p uvSet (0-9) of \p target's faces (coordinates under
/// \p targetTransform), heights times \p heightFactor along y or, with
/// \p normalHeights, along the interpolated vertex normals. Adds the bits of
/// what it skipped to \p flags. Answers the new mesh, named as the asset, or
/// null when nothing was produced.
std::unique_ptr<Mesh> insertMeshAlongUV(const Mesh& asset, const Matrix<double>& assetTransform, uint32_t uvSet,
                                        const Mesh& target, const Matrix<double>& targetTransform,
                                        double heightFactor, bool normalHeights, uint8_t& flags,
                                        AlongUVCounters* counters = nullptr);

} // namespace util

#endif // UTIL_CUTTING_ALONGUVINSERTION_H
