//===- util/triangulation/UVUnwarper.h - Surface length per uv unit -------===//
//
// Texture coordinates need not follow distances on the surface. The
// unwarper measures, for one coordinate (u or v) of one uv set, how much
// surface length one unit of it stands for, interval by interval, and
// turns that into a monotone map from the coordinate to a length along the
// surface ("unwarped"). Built once for one query or operation, read-only
// afterwards.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_TRIANGULATION_UVUNWARPER_H
#define UTIL_TRIANGULATION_UVUNWARPER_H

#include "util/Vector.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <cstdint>
#include <map>

namespace util {

class Mesh;
class Triangulator;

class UVUnwarper {
public:
  /// +-FLT_MAX, the bounds before anything is collected.
  static constexpr double kEmptyLow = 3.4028234663852886e38;
  static constexpr double kEmptyHigh = -3.4028234663852886e38;

  /// One interval of the coordinate with the summed stretch of the
  /// triangles covering it.
  struct Range {
    double mStart = kEmptyLow;
    double mEnd = kEmptyHigh;
    double mValueSum = 0.0;
    int32_t mCount = 0;
    double mUnwarpedStart = kEmptyLow;
    double mUnwarpedEnd = kEmptyHigh;

    /// Surface length per unit of the coordinate.
    double mean() const { return mCount > 0 ? mValueSum / mCount : 0.0; }
  };

  /// Non-overlapping ranges by start, and the unwarped bounds.
  class RangeCollector {
  public:
    virtual ~RangeCollector();
    /// Adds [\p start, \p end] with \p value and a count of 1, taking
    /// apart what it overlaps. A value not above 1e-12 stands for no
    /// length at all and is not added.
    void add(double start, double end, double value);

    std::map<double, Range> mRanges;
    double mUnwarpedStart = kEmptyLow;
    double mUnwarpedEnd = kEmptyHigh;
  };

  /// Measures coordinate \p axis (0 u, 1 v) of uv set \p uvSet (0-9) over
  /// \p proxy's meshes placed in a scope of size \p scopeSize.
  UVUnwarper(const GeometryAssetProxy& proxy, const Vector3<double>& scopeSize, uint32_t uvSet, int axis);
  UVUnwarper(const UVUnwarper&) = delete;
  UVUnwarper& operator=(const UVUnwarper&) = delete;
  virtual ~UVUnwarper();

  bool hasRanges() const { return !mCollector.mRanges.empty(); }
  double unwarpedStart() const { return mCollector.mUnwarpedStart; }
  double unwarpedEnd() const { return mCollector.mUnwarpedEnd; }
  /// The coordinate at unwarped length \p x, clamped to the unwarped range;
  /// the last range's end when no range holds it. \pre hasRanges()
  double toUV(double x) const;
  const std::map<double, Range>& ranges() const { return mCollector.mRanges; }

  /// The stretch of one triangle along the line of constant other
  /// coordinate: |unit direction of that line · \p gradient|.
  static double isoLineStretch(int axis, const Vector2<double> uv[3], const Vector3<double> p[3],
                               const Vector3<double>& gradient);

private:
  void collectMesh(Triangulator& triangulator, const Mesh& mesh, uint32_t uvSet, int axis);

  RangeCollector mCollector;
};

} // namespace util

#endif // UTIL_TRIANGULATION_UVUNWARPER_H
