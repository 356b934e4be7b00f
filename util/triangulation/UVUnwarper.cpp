//===- util/triangulation/UVUnwarper.cpp - Surface length per uv unit -----===//
//
// Per triangle, the gradient of position along the chosen coordinate and
// its component along the triangle's line of constant other coordinate
// give the surface length per unit over the triangle's interval of the
// coordinate. Overlapping intervals are averaged: the collector keeps the
// coordinate axis cut into non-overlapping ranges, each with the sum and
// count of the stretches that cover it.
//
//===----------------------------------------------------------------------===//
#include "util/triangulation/UVUnwarper.h"

#include "util/Mesh.h"
#include "util/Triangulator.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

namespace util {

namespace {

/// Interval pieces this short are dropped, so ranges never overlap.
constexpr double kSliver = 1e-8;
/// A stretch not above this means no length per unit: such a range would
/// divide by a zero mean when mapped back.
constexpr double kNoStretch = 1e-12;

} // namespace

UVUnwarper::RangeCollector::~RangeCollector() = default;

void UVUnwarper::RangeCollector::add(double start, double end, double value) {
  if (!(value > kNoStretch))
    return;
  std::deque<Range> pending;
  Range first;
  first.mStart = start;
  first.mEnd = end;
  first.mValueSum = value;
  first.mCount = 1;
  pending.push_back(first);
  const auto make = [](double s, double e, double sum, int32_t count) {
    Range r;
    r.mStart = s;
    r.mEnd = e;
    r.mValueSum = sum;
    r.mCount = count;
    return r;
  };
  const auto store = [this](const Range& r) { mRanges[r.mStart] = r; };
  while (!pending.empty()) {
    const Range p = pending.front();
    pending.pop_front();
    // The stored ranges do not overlap, so their ends rise with their
    // starts: the first range ending after p's start is the one holding
    // that start, else the one after it.
    auto it = mRanges.upper_bound(p.mStart);
    if (it != mRanges.begin() && std::prev(it)->second.mEnd > p.mStart)
      --it;
    while (it != mRanges.end() && !(it->second.mEnd > p.mStart))
      ++it;
    if (it == mRanges.end()) {
      store(p);
      continue;
    }
    const Range b = it->second;
    mRanges.erase(it);
    const double f = b.mStart, e = b.mEnd, l = p.mStart, r = p.mEnd;
    const double sum = b.mValueSum + p.mValueSum;
    const int32_t count = b.mCount + p.mCount;
    if (l == f && r == e) {
      store(make(l, r, sum, count));
    } else if (f >= r) {
      store(p);
      store(b);
    } else if (f >= l && e >= r) {
      if (f - l > kSliver)
        store(make(l, f, p.mValueSum, p.mCount));
      if (r - f > kSliver)
        pending.push_back(make(f, r, sum, count));
      if (e - r > kSliver)
        pending.push_back(make(r, e, b.mValueSum, b.mCount));
    } else if (f >= l) {
      if (f - l > kSliver)
        store(make(l, f, p.mValueSum, p.mCount));
      pending.push_back(make(f, e, sum, count));
      if (r - e > kSliver)
        pending.push_back(make(e, r, p.mValueSum, p.mCount));
    } else if (e <= r) {
      if (l - f > kSliver)
        store(make(f, l, b.mValueSum, b.mCount));
      if (e - l > kSliver)
        pending.push_back(make(l, e, sum, count));
      if (r - e > kSliver)
        pending.push_back(make(e, r, p.mValueSum, p.mCount));
    } else {
      if (l - f > kSliver)
        store(make(f, l, b.mValueSum, b.mCount));
      pending.push_back(make(l, r, sum, count));
      if (e - r > kSliver)
        pending.push_back(make(r, e, b.mValueSum, b.mCount));
    }
  }
}

UVUnwarper::UVUnwarper(const GeometryAssetProxy& proxy, const Vector3<double>& scopeSize, uint32_t uvSet, int axis) {
  const std::unique_ptr<GeometryAssetProxy> placed =
      GeometryAssetProxy::transformedCopy(proxy, proxy.computeScopeTransform(scopeSize));
  Triangulator triangulator;
  for (const Mesh* mesh : placed->mMeshes)
    if (mesh != nullptr)
      collectMesh(triangulator, *mesh, uvSet, axis);
  if (mCollector.mRanges.empty())
    return;
  double s = 0.0;
  mCollector.mUnwarpedStart = 0.0;
  for (auto& [start, range] : mCollector.mRanges) {
    range.mUnwarpedStart = s;
    s += range.mValueSum / range.mCount * (range.mEnd - range.mStart);
    range.mUnwarpedEnd = s;
  }
  mCollector.mUnwarpedEnd = s;
}

UVUnwarper::~UVUnwarper() = default;

void UVUnwarper::collectMesh(Triangulator& triangulator, const Mesh& mesh, uint32_t uvSet, int axis) {
  if (mesh.mFaces.empty() || uvSet >= mesh.mUVSets.size())
    return;
  const std::unique_ptr<Mesh> triangles = triangulator.triangulateMesh(mesh, nullptr, false);
  const std::vector<Vector2<double>>& uvs = triangles->mUVSets[uvSet];
  const std::vector<Vector3<double>>& coords = triangles->mVertexCoords;
  for (const MeshFace& face : triangles->mFaces) {
    if (face.getCornerCount() != 3 || !face.mIndexLayers.hasLayer(uvSet))
      continue;
    Vector2<double> uv[3];
    Vector3<double> p[3];
    bool usable = true;
    for (uint32_t k = 0; k < 3 && usable; ++k) {
      const uint32_t t = face.mIndexLayers.at(uvSet, k);
      const uint32_t v = face.mVertexIndices[k];
      usable = t < uvs.size() && v < coords.size();
      if (usable) {
        uv[k] = uvs[t];
        p[k] = coords[v];
      }
    }
    if (!usable)
      continue;
    const double u0 = uv[0].x, u1 = uv[1].x, u2 = uv[2].x;
    const double v0 = uv[0].y, v1 = uv[1].y, v2 = uv[2].y;
    const double d = (v2 - v0) * (u1 - u0) - (v1 - v0) * (u2 - u0);
    Vector3<double> gradient(0.0, 0.0, 0.0);
    if (!(std::abs(d / 2.0) < 1e-8)) {
      if (axis == 0)
        gradient = (p[0] * (v1 - v2) + p[1] * (v2 - v0) + p[2] * (v0 - v1)) * (1.0 / d);
      else
        gradient = (p[0] * (u2 - u1) + p[1] * (u0 - u2) + p[2] * (u1 - u0)) * (1.0 / d);
    }
    if (gradient.dot(gradient) < 1e-8)
      continue;
    const double c0 = uv[0][axis], c1 = uv[1][axis], c2 = uv[2][axis];
    const double low = std::min({c0, c1, c2}), high = std::max({c0, c1, c2});
    if (low < high - kSliver)
      mCollector.add(low, high, isoLineStretch(axis, uv, p, gradient));
  }
}

double UVUnwarper::isoLineStretch(int axis, const Vector2<double> uv[3], const Vector3<double> p[3],
                                  const Vector3<double>& gradient) {
  const int other = axis == 0 ? 1 : 0;
  const double w0 = uv[0][other], w1 = uv[1][other], w2 = uv[2][other];
  Vector3<double> d(0.0, 0.0, 0.0);
  if (std::abs(w0 - w1) < 1e-5) {
    d = p[1] - p[0];
  } else if (std::abs(w2 - w1) < 1e-5) {
    d = p[2] - p[1];
  } else if (std::abs(w0 - w2) < 1e-5) {
    d = p[0] - p[2];
  } else {
    const double o = (w0 + w1 + w2) / 3.0;
    Vector3<double> points[2];
    int n = 0;
    if (w0 == o)
      points[n++] = p[0];
    if (w1 == o)
      points[n++] = p[1];
    if (w2 == o && n < 2)
      points[n++] = p[2];
    const auto between = [](double x, double a, double b) { return (a < x && x < b) || (b < x && x < a); };
    if (n < 2 && between(o, w0, w1))
      points[n++] = p[0] + (p[1] - p[0]) * (std::abs(o - w0) / std::abs(w0 - w1));
    if (n < 2 && between(o, w1, w2))
      points[n++] = p[1] + (p[2] - p[1]) * (std::abs(o - w1) / std::abs(w1 - w2));
    if (n < 2 && between(o, w0, w2))
      points[n++] = p[0] + (p[2] - p[0]) * (std::abs(o - w0) / std::abs(w0 - w2));
    if (n == 2)
      d = points[0] - points[1];
  }
  const double length = d.length();
  const Vector3<double> unit = length > 1e-25 ? d * (1.0 / length) : Vector3<double>(0.0, 1.0, 0.0);
  return std::abs(unit.dot(gradient));
}

double UVUnwarper::toUV(double x) const {
  const auto& ranges = mCollector.mRanges;
  if (ranges.empty())
    return x;
  x = std::clamp(x, mCollector.mUnwarpedStart, mCollector.mUnwarpedEnd);
  for (const auto& [start, range] : ranges)
    if (range.mUnwarpedStart <= x && x <= range.mUnwarpedEnd) {
      const double mean = range.mValueSum / range.mCount;
      // A zero mean has no length to divide: its whole interval sits at
      // one unwarped position, which stands for the interval's start.
      return mean > 0.0 ? start + (x - range.mUnwarpedStart) / mean : start;
    }
  return ranges.rbegin()->second.mEnd;
}

} // namespace util
