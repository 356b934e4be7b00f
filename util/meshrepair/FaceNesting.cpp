//===- util/meshrepair/FaceNesting.cpp - Which new faces contain which ----===//
#include "util/meshrepair/FaceNesting.h"

#include "util/FaceMeasures.h"
#include "util/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace util {

namespace {

/// Whether face \p outer contains face \p inner by the three tests.
bool faceContains(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces, uint32_t outer,
                  uint32_t inner) {
  return !Mesh::isFaceOutside(coords, faces, inner, outer) &&
         !Mesh::facesShareVertexPosition(coords, faces[outer], faces[inner]) &&
         !Mesh::faceEdgesIntersect(coords, faces[outer], faces[inner]);
}

/// Step 2's decision for one pair a < b; \p aMayContain and \p bMayContain
/// skip a direction whose tests cannot pass.
void decidePair(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces, uint32_t a, uint32_t b,
                bool aMayContain, bool bMayContain, FaceContainment& out) {
  if (aMayContain && faceContains(coords, faces, a, b))
    out[a].insert(b);
  else if (bMayContain && faceContains(coords, faces, b, a))
    out[b].insert(a);
}

struct FaceBox {
  Vector3<double> mMin{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::infinity()};
  Vector3<double> mMax{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()};
};

double boxMargin(double x) {
  return 1e-9 * (1.0 + std::fabs(x));
}

/// The minimum corners (u, w) of face boxes in a uniform grid of about one
/// box per cell. Boxes without corners (an infinite minimum) are left out:
/// no range reaches them. Non-finite corners put every box in one cell.
class MinimumCornerGrid {
public:
  MinimumCornerGrid(const std::vector<FaceBox>& boxes, int u, int w) {
    const uint32_t count = static_cast<uint32_t>(boxes.size());
    bool finite = true;
    for (const FaceBox& box : boxes)
      if (box.mMin[u] <= box.mMax[u]) { // has corners
        finite = finite && std::isfinite(box.mMin[u]) && std::isfinite(box.mMin[w]);
        mLoU = std::min(mLoU, box.mMin[u]);
        mHiU = std::max(mHiU, box.mMin[u]);
        mLoW = std::min(mLoW, box.mMin[w]);
        mHiW = std::max(mHiW, box.mMin[w]);
      }
    mSide = finite ? std::max<uint32_t>(1, static_cast<uint32_t>(std::sqrt(double(count)))) : 1;
    mStart.assign(size_t(mSide) * mSide + 1, 0);
    std::vector<uint32_t> cellOf(count, kNoIndex);
    for (uint32_t i = 0; i < count; ++i)
      if (boxes[i].mMin[u] <= boxes[i].mMax[u]) {
        cellOf[i] = cell(column(boxes[i].mMin[u], mLoU, mHiU), column(boxes[i].mMin[w], mLoW, mHiW));
        ++mStart[cellOf[i] + 1];
      }
    for (size_t c = 1; c < mStart.size(); ++c)
      mStart[c] += mStart[c - 1];
    mItems.resize(mStart.back());
    std::vector<uint32_t> fill(mStart.begin(), mStart.end() - 1);
    for (uint32_t i = 0; i < count; ++i)
      if (cellOf[i] != kNoIndex)
        mItems[fill[cellOf[i]]++] = i;
  }

  /// Calls \p visit for every box whose minimum corner may lie in the range
  /// (a superset: the caller tests exactly).
  template <typename Visit> void forEachIn(double minU, double maxU, double minW, double maxW, Visit visit) const {
    if (mSide > 1 && !(maxU >= mLoU && minU <= mHiU && maxW >= mLoW && minW <= mHiW))
      return;
    const uint32_t u0 = column(minU, mLoU, mHiU), u1 = column(maxU, mLoU, mHiU);
    const uint32_t w0 = column(minW, mLoW, mHiW), w1 = column(maxW, mLoW, mHiW);
    for (uint32_t cu = u0; cu <= u1; ++cu)
      for (uint32_t cw = w0; cw <= w1; ++cw) {
        const uint32_t c = cell(cu, cw);
        for (uint32_t k = mStart[c]; k < mStart[c + 1]; ++k)
          visit(mItems[k]);
      }
  }

private:
  uint32_t column(double x, double lo, double hi) const {
    if (mSide == 1 || !(hi > lo))
      return 0;
    const double position = (x - lo) / (hi - lo) * mSide;
    if (!(position > 0))
      return 0;
    return position >= mSide ? mSide - 1 : static_cast<uint32_t>(position);
  }
  uint32_t cell(uint32_t cu, uint32_t cw) const { return cu * mSide + cw; }

  double mLoU = std::numeric_limits<double>::infinity(), mHiU = -std::numeric_limits<double>::infinity();
  double mLoW = std::numeric_limits<double>::infinity(), mHiW = -std::numeric_limits<double>::infinity();
  uint32_t mSide = 1;
  std::vector<uint32_t> mStart;
  std::vector<uint32_t> mItems;
};

} // namespace

void buildFaceContainmentAllPairs(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
                                  uint32_t first, FaceContainment& out) {
  out.clear();
  const uint32_t n = static_cast<uint32_t>(faces.size());
  for (uint32_t a = first; a < n; ++a)
    for (uint32_t b = a + 1; b < n; ++b)
      decidePair(coords, faces, a, b, true, true, out);
}

void buildFaceContainment(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
                          uint32_t first, FaceContainment& out) {
  out.clear();
  const uint32_t n = static_cast<uint32_t>(faces.size());
  if (first >= n)
    return;
  const uint32_t count = n - first;
  std::vector<FaceBox> boxes(count);
  std::vector<int> axes(count);
  for (uint32_t i = 0; i < count; ++i) {
    const MeshFace& face = faces[first + i];
    axes[i] = dominantAxis(face.mNormal);
    for (const uint32_t v : face.mVertexIndices)
      for (int c = 0; c < 3; ++c) {
        boxes[i].mMin[c] = std::min(boxes[i].mMin[c], coords[v][c]);
        boxes[i].mMax[c] = std::max(boxes[i].mMax[c], coords[v][c]);
      }
  }
  // Candidate pairs (lower, higher) with the directions that may hold.
  struct Candidate {
    uint32_t mLow, mHigh;
    bool mLowContains, mHighContains;
  };
  std::vector<Candidate> candidates;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::find(axes.begin(), axes.end(), axis) == axes.end())
      continue;
    // Along the dropped axis the box keeps coordinates u and w; a container
    // holds a face only when the face's (u, w) box lies within its own. The
    // faces' minimum corners (u, w) go into a grid of about one face per
    // cell, so a container visits only the cells its box covers.
    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
    const MinimumCornerGrid grid(boxes, u, w);
    for (uint32_t a = 0; a < count; ++a) {
      if (axes[a] != axis)
        continue;
      // Widened by a margin far above rounding: a crossing-number test may
      // place a point an ulp beyond its outline's box, and a wider box only
      // adds pairs that the full tests then decide.
      const FaceBox& outer = boxes[a];
      const double minU = outer.mMin[u] - boxMargin(outer.mMin[u]), maxU = outer.mMax[u] + boxMargin(outer.mMax[u]);
      const double minW = outer.mMin[w] - boxMargin(outer.mMin[w]), maxW = outer.mMax[w] + boxMargin(outer.mMax[w]);
      grid.forEachIn(minU, maxU, minW, maxW, [&](uint32_t b) {
        const FaceBox& inner = boxes[b];
        if (b == a || !(inner.mMin[u] >= minU && inner.mMin[u] <= maxU && inner.mMax[u] <= maxU &&
                        inner.mMin[w] >= minW && inner.mMax[w] <= maxW))
          return;
        if (a < b)
          candidates.push_back({a, b, true, false});
        else
          candidates.push_back({b, a, false, true});
      });
    }
  }
  // A face without corners has no corner outside anything and passes as
  // contained (and as containing another such face): pair it with all.
  for (uint32_t e = 0; e < count; ++e)
    if (faces[first + e].mVertexIndices.empty())
      for (uint32_t x = 0; x < count; ++x)
        if (x != e)
          candidates.push_back({std::min(e, x), std::max(e, x), true, true});
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    return x.mLow < y.mLow || (x.mLow == y.mLow && x.mHigh < y.mHigh);
  });
  for (size_t i = 0; i < candidates.size();) {
    Candidate pair = candidates[i];
    for (++i; i < candidates.size() && candidates[i].mLow == pair.mLow && candidates[i].mHigh == pair.mHigh; ++i) {
      pair.mLowContains |= candidates[i].mLowContains;
      pair.mHighContains |= candidates[i].mHighContains;
    }
    decidePair(coords, faces, first + pair.mLow, first + pair.mHigh, pair.mLowContains, pair.mHighContains, out);
  }
}

std::vector<uint32_t> orderContainersByCount(const FaceContainment& containment) {
  std::vector<uint32_t> out;
  for (const auto& entry : containment)
    if (!entry.second.empty())
      out.push_back(entry.first);
  std::stable_sort(out.begin(), out.end(),
                   [&](uint32_t x, uint32_t y) { return containment.at(x).size() > containment.at(y).size(); });
  return out;
}

void reduceContainmentToChildren(FaceContainment& containment) {
  std::vector<uint32_t> drop;
  for (auto& entry : containment) {
    drop.clear();
    for (const uint32_t inner : entry.second) {
      const auto found = containment.find(inner);
      if (found != containment.end())
        drop.insert(drop.end(), found->second.begin(), found->second.end());
    }
    for (const uint32_t face : drop)
      entry.second.erase(face);
  }
}

} // namespace util
