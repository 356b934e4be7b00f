//===- util/meshrepair/OcclusionWelding.cpp - Welded meshes of occluders --===//
#include "util/Mesh.h"

namespace {

// Below this many vertices the pairwise test is cheaper than a weld that
// usually changes nothing.
constexpr size_t kPairwiseTestVertexLimit = 100;
constexpr double kOcclusionWeldDistance = 1e-8;
constexpr double kOcclusionWeldDistanceSquared = 1e-16;
constexpr double kOcclusionMinFaceArea = 1e-6;

bool hasClosePair(const std::vector<util::Vector3<double>>& coords) {
  for (size_t i = 1; i < coords.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      const util::Vector3<double> d = coords[i] - coords[j];
      if (d.x * d.x + d.y * d.y + d.z * d.z < kOcclusionWeldDistanceSquared)
        return true;
    }
  return false;
}

} // namespace

namespace util {

const Mesh* Mesh::getWeldedForOcclusion(std::unordered_map<const Mesh*, const Mesh*>& cache,
                                        std::vector<std::unique_ptr<Mesh>>& owned) const {
  const auto cached = cache.find(this);
  if (cached != cache.end())
    return cached->second;
  if (mFaces.empty())
    return this;
  const Mesh* result = this;
  if (mVertexCoords.size() >= kPairwiseTestVertexLimit || hasClosePair(mVertexCoords)) {
    owned.push_back(std::make_unique<Mesh>(*this));
    Mesh& copy = *owned.back();
    copy.clearTags();
    copy.mergeVertices(kOcclusionWeldDistance, 0, 0, false, nullptr, false, nullptr);
    copy.removeSmallFaces(kOcclusionMinFaceArea, false);
    result = &copy;
  }
  cache.emplace(this, result);
  return result;
}

} // namespace util
