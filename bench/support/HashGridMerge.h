//===- bench/support/HashGridMerge.h - The floor of point merging ---------===//
//
// A plain hash grid of cell size t with a 27-cell search: each point whose
// turn it is takes every later point within t that nothing took yet. The
// floor that the kernel's point merging and welding are measured against.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_SUPPORT_HASHGRIDMERGE_H
#define VRD_BENCH_SUPPORT_HASHGRIDMERGE_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vrdbench {

struct Cell {
  int64_t x, y, z;
  bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash {
  size_t operator()(const Cell& c) const {
    uint64_t h = uint64_t(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(c.y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= uint64_t(c.z) * 0x165667B19E3779F9ull + (h >> 32);
    return size_t(h ^ (h >> 31));
  }
};

/// remap[i] = the new index of point i; answers how many points went.
inline uint64_t mergeWithHashGrid(const std::vector<util::Vector3<double>>& points, double tolerance,
                                  std::vector<uint32_t>& remap) {
  using V = util::Vector3<double>;
  const uint32_t n = static_cast<uint32_t>(points.size());
  auto cellOf = [tolerance](const V& p) {
    return Cell{int64_t(std::floor(p.x / tolerance)), int64_t(std::floor(p.y / tolerance)),
                int64_t(std::floor(p.z / tolerance))};
  };
  // Each cell's points as a linked list through `link`, ascending.
  std::unordered_map<Cell, uint32_t, CellHash> head;
  head.reserve(n);
  std::vector<uint32_t> link(n, util::kNoIndex);
  std::unordered_map<Cell, uint32_t, CellHash> last;
  last.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const Cell c = cellOf(points[i]);
    auto inserted = last.emplace(c, i);
    if (inserted.second)
      head.emplace(c, i);
    else {
      link[inserted.first->second] = i;
      inserted.first->second = i;
    }
  }
  const double t2 = tolerance * tolerance;
  remap.assign(n, 0);
  std::vector<bool> done(n);
  uint32_t next = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (done[i])
      continue;
    remap[i] = next++;
    done[i] = true;
    const V& p = points[i];
    const Cell c = cellOf(p);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          const auto found = head.find(Cell{c.x + dx, c.y + dy, c.z + dz});
          if (found == head.end())
            continue;
          for (uint32_t k = found->second; k != util::kNoIndex; k = link[k]) {
            if (done[k])
              continue;
            const V& q = points[k];
            const double ex = q.x - p.x, ey = q.y - p.y, ez = q.z - p.z;
            if (ex * ex + ey * ey + ez * ez <= t2) {
              remap[k] = remap[i];
              done[k] = true;
            }
          }
        }
  }
  return n - next;
}

} // namespace vrdbench

#endif // VRD_BENCH_SUPPORT_HASHGRIDMERGE_H
