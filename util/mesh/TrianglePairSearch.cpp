//===- util/mesh/TrianglePairSearch.cpp - Meeting triangles of two lists --===//
#include "util/mesh/TrianglePairSearch.h"

#include "util/GeometryUtils.h"
#include "util/TriangleMesh.h"
#include "util/math/MathTolerances.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace util {

namespace {

using P3 = Vector3<double>;

/// Triangles per leaf of the box tree.
constexpr size_t kLeafTriangles = 4;

/// The relative room left for the rounding of N·U + d: the computed value
/// and the box bound below each err by at most about 4.4e-16 of the sum of
/// the magnitudes of their terms.
constexpr double kRoundingRoom = 1e-14;

struct TreeNode {
  BoundingBox box;
  uint32_t first, count; // a leaf's triangles in the order list
  uint32_t left, right;  // children, 0 for a leaf
};

class TriangleBoxTree {
public:
  TriangleBoxTree(const std::vector<P3>& us, const IndexList& js) : mUs(us), mJs(js) {
    const size_t n = js.size() / 3;
    mOrder.resize(n);
    std::iota(mOrder.begin(), mOrder.end(), 0u);
    mCentroids.resize(n);
    for (size_t k = 0; k < n; ++k)
      mCentroids[k] = corner(k, 0) + corner(k, 1) + corner(k, 2);
    mNodes.reserve(2 * n / kLeafTriangles + 2);
    build(0, uint32_t(n));
  }

  /// Whether some triangle not pruned by the plane (n, d) meets (v0, v1, v2).
  bool meets(const P3& v0, const P3& v1, const P3& v2, const P3& n, double d) const {
    uint32_t stack[128];
    size_t top = 0;
    stack[top++] = 0;
    while (top != 0) {
      const TreeNode& node = mNodes[stack[--top]];
      if (onOneSide(node.box, n, d))
        continue;
      if (node.left == 0 || top + 2 > 128) {
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
          const uint32_t k = mOrder[i];
          if (intersectTriangles(v0, v1, v2, corner(k, 0), corner(k, 1), corner(k, 2)))
            return true;
        }
        continue;
      }
      stack[top++] = node.right;
      stack[top++] = node.left;
    }
    return false;
  }

private:
  const P3& corner(size_t k, int c) const { return mUs[mJs[3 * k + c]]; }

  uint32_t build(uint32_t first, uint32_t count) {
    const uint32_t index = uint32_t(mNodes.size());
    mNodes.push_back(TreeNode{{}, first, count, 0, 0});
    BoundingBox box{HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    BoundingBox centres = box;
    for (uint32_t i = first; i < first + count; ++i)
      for (int c = 0; c < 3; ++c) {
        const P3& p = corner(mOrder[i], c);
        const P3& m = mCentroids[mOrder[i]];
        for (int a = 0; a < 3; ++a) {
          // NaN corners make the box NaN, which never prunes.
          box[a] = p[a] < box[a] || std::isnan(p[a]) ? p[a] : box[a];
          box[a + 3] = p[a] > box[a + 3] || std::isnan(p[a]) ? p[a] : box[a + 3];
          centres[a] = std::min(centres[a], m[a]);
          centres[a + 3] = std::max(centres[a + 3], m[a]);
        }
      }
    mNodes[index].box = box;
    if (count <= kLeafTriangles)
      return index;
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (centres[a + 3] - centres[a] > centres[axis + 3] - centres[axis])
        axis = a;
    const uint32_t half = count / 2;
    std::nth_element(mOrder.begin() + first, mOrder.begin() + first + half, mOrder.begin() + first + count,
                     [&](uint32_t x, uint32_t y) { return mCentroids[x][axis] < mCentroids[y][axis]; });
    const uint32_t left = build(first, half);
    const uint32_t right = build(first + half, count - half);
    mNodes[index].left = left;
    mNodes[index].right = right;
    return index;
  }

  /// True when every point of the box lies at least 1e-7 (plus rounding
  /// room) on one side of N·x + d = 0.
  static bool onOneSide(const BoundingBox& box, const P3& n, double d) {
    double low = d, high = d, magnitude = std::fabs(d);
    for (int a = 0; a < 3; ++a) {
      const double p = n[a] * box[a], q = n[a] * box[a + 3];
      low += std::min(p, q);
      high += std::max(p, q);
      magnitude += std::max(std::fabs(p), std::fabs(q));
    }
    const double room = kTrianglePlaneZeroDistance + kRoundingRoom * magnitude;
    return low - room >= 0.0 || high + room <= 0.0;
  }

  const std::vector<P3>& mUs;
  const IndexList& mJs;
  std::vector<uint32_t> mOrder;
  std::vector<P3> mCentroids;
  std::vector<TreeNode> mNodes;
};

} // namespace

bool anyTrianglePairMeetsPlain(const std::vector<P3>& vs, const IndexList& is, const std::vector<P3>& us,
                               const IndexList& js) {
  for (size_t k = 0; k + 2 < is.size(); k += 3)
    for (size_t j = 0; j + 2 < js.size(); j += 3)
      if (intersectTriangles(vs[is[k]], vs[is[k + 1]], vs[is[k + 2]], us[js[j]], us[js[j + 1]], us[js[j + 2]]))
        return true;
  return false;
}

bool anyTrianglePairMeetsPruned(const std::vector<P3>& vs, const IndexList& is, const std::vector<P3>& us,
                                const IndexList& js) {
  if (js.size() < 3)
    return false;
  const TriangleBoxTree tree(us, js);
  for (size_t k = 0; k + 2 < is.size(); k += 3) {
    const P3 &v0 = vs[is[k]], &v1 = vs[is[k + 1]], &v2 = vs[is[k + 2]];
    // The plane exactly as the triangle test forms it.
    const P3 n = (v1 - v0).cross(v2 - v0);
    if (tree.meets(v0, v1, v2, n, -n.dot(v0)))
      return true;
  }
  return false;
}

} // namespace util
