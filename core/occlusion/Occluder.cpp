//===- core/occlusion/Occluder.cpp - Occlusion queries of rules -----------===//
#include "core/occlusion/Occluder.h"

#include "util/TriangleMesh.h"

#include <cmath>
#include <cstring>

namespace {

// Supplies what an occluder stores for each mesh: the shared triangles and, for a closed surface,
// directions for moving its vertices in or out. makeMeshPair takes the triangles from the given
// cache and passes them to getOffsetDirections, which computes only when mOffsetDirections has no
// entry for that mesh and its scale ratios. The hash functions serve that map.
uint64_t fnv1a(uint64_t bits) {
  uint64_t hash = 14695981039346656037ull;
  for (int i = 0; i < 8; ++i) {
    hash ^= (bits >> (8 * i)) & 0xFFu;
    hash *= 1099511628211ull;
  }
  return hash;
}

// OffsetKey compares its ratios with ==, which calls -0 and +0 equal, so both must yield the same
// bits or equal keys would hash apart.
uint64_t bitsOf(double value) {
  // -0 and +0 are one key.
  const double positive = value == 0.0 ? 0.0 : value;
  uint64_t bits = 0;
  std::memcpy(&bits, &positive, sizeof bits);
  return bits;
}

/// Below this a scale component gives no usable ratio.
constexpr double kSmallestScale = 1e-12;

} // namespace

Occluder::~Occluder() = default;

util::TriangleMeshWithOffsets Occluder::makeMeshPair(TriangleMeshCache& cache, const util::Mesh& mesh,
                                                     const util::Vector3<double>& scale) {
  std::shared_ptr<const util::TriangleMesh> triangles = cache.get(mesh);
  std::shared_ptr<const util::OffsetDirectionList> directions;
  if (mesh.isClosedSurface())
    directions = getOffsetDirections(scale, triangles);
  return {std::move(triangles), std::move(directions)};
}

const Occluder::Label& Occluder::emptyLabel() {
  static const Label empty = std::make_shared<const std::wstring>();
  return empty;
}

uint64_t Occluder::hashOffsetKey(uint64_t meshAddress, double ratioXY, double ratioXZ) {
  return (fnv1a(bitsOf(ratioXY)) & ~(uint64_t(1) << 63)) ^ (fnv1a(meshAddress) >> 1) ^ (fnv1a(bitsOf(ratioXZ)) << 1);
}

size_t Occluder::OffsetKeyHash::operator()(const OffsetKey& key) const {
  return static_cast<size_t>(hashOffsetKey(reinterpret_cast<uintptr_t>(key.mMesh.get()), key.mRatioXY, key.mRatioXZ));
}

std::shared_ptr<const util::OffsetDirectionList>
Occluder::getOffsetDirections(const util::Vector3<double>& scale,
                              const std::shared_ptr<const util::TriangleMesh>& mesh) {
  if (!mesh || !mesh->mPositions || !mesh->mIndices)
    return nullptr;
  // The negated form also turns away a NaN component, for which every comparison is false.
  if (!(scale.x >= kSmallestScale && scale.y >= kSmallestScale && scale.z >= kSmallestScale))
    return nullptr;
  // Only proportions count: the scales (2, 4, 1) and (4, 8, 2) both give the ratios 50000 and
  // 200000 and share one entry.
  OffsetKey key{mesh, std::nearbyint(scale.x * 100000.0 / scale.y), std::nearbyint(scale.x * 100000.0 / scale.z)};
  const auto found = mOffsetDirections.find(key);
  if (found != mOffsetDirections.end())
    return found->second;
  // Works on a scaled copy, since the triangle mesh is shared with shapes of other scales.
  std::vector<util::Vector3<double>> scaled(*mesh->mPositions);
  for (util::Vector3<double>& p : scaled)
    p = util::Vector3<double>(p.x * scale.x, p.y * scale.y, p.z * scale.z);
  auto directions = std::make_shared<util::OffsetDirectionList>();
  util::OffsetDirectionFaces faces;
  util::computeOffsetDirections(scaled, *mesh->mIndices, *directions, faces);
  util::refineOffsetDirections(scaled, *mesh->mIndices, faces, *directions);
  mOffsetDirections.max_load_factor(1.0f);
  // Stored only after both steps are done, so an exception leaves no half-made list to be found
  // later.
  mOffsetDirections.emplace(std::move(key), directions);
  return directions;
}
