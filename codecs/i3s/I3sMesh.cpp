//===- codecs/i3s/I3sMesh.cpp - The geometry of one material group of a node
#include "codecs/i3s/I3sMesh.h"

#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/TreeNode.h"

#include "vrdx/Mesh.h"

#include <stdexcept>

namespace i3s {

namespace {

// Null meshes count as no faces, which keeps face ranges and layout in step with the other walks
// that skip them.
uint64_t facesOf(const I3sMesh::Groups& groups) {
  uint64_t faces = 0;
  for (const auto& [key, pairs] : groups)
    for (const MeshMaterialPair& pair : pairs)
      if (pair.first != nullptr)
        faces += pair.first->getFaceCount();
  return faces;
}

} // namespace

// Features that repeat an id are united, and parts with the same group key append their pairs in
// input order. The layout stays unset until getLayout is first called.
I3sMesh::I3sMesh(const std::vector<FeatureGroup>& features, std::set<uint64_t> shapeIndices, Store& store)
    : mShapeIndices(std::move(shapeIndices)), mCoordinateSystem(store.coordinateSystem) {
  for (const FeatureGroup& feature : features) {
    Groups& groups = mFeatures[feature.featureId];
    for (const MeshPart& part : feature.parts) {
      std::vector<MeshMaterialPair>& pairs = groups[part.groupKey];
      pairs.insert(pairs.end(), part.pairs.begin(), part.pairs.end());
    }
  }
  indexGroups();
}

// The copy points to the same owner and shares the meshes behind the pairs, while the layout is
// duplicated because a unique_ptr cannot be shared.
I3sMesh::I3sMesh(const I3sMesh& other)
    : mOwner(other.mOwner), mBoundingBox(other.mBoundingBox), mFeatures(other.mFeatures),
      mCoordinateSystem(other.mCoordinateSystem),
      mLayout(other.mLayout != nullptr ? std::make_unique<GeometryLayout>(*other.mLayout) : nullptr),
      mGroupFeatures(other.mGroupFeatures) {}

// Rebuilds the index from mFeatures. It must run after every bulk change of the features, because
// removeGroup trusts the index without checking it; removeGroup itself updates the index step by
// step.
void I3sMesh::indexGroups() {
  mGroupFeatures.clear();
  for (const auto& [id, groups] : mFeatures)
    for (const auto& [key, pairs] : groups)
      mGroupFeatures[key].insert(id);
}

// Features with a new id are copied whole. For a known id, pairs under the same key go after the
// existing ones, so a group of 2 pairs merged with one of 3 holds 5.
void I3sMesh::mergeFrom(const I3sMesh& other) {
  if (!mFeatures.empty()) {
    for (const auto& [id, groups] : other.mFeatures) {
      const auto found = mFeatures.find(id);
      if (found == mFeatures.end()) {
        mFeatures.emplace(id, groups);
        continue;
      }
      for (const auto& [key, pairs] : groups) {
        std::vector<MeshMaterialPair>& mine = found->second[key];
        mine.insert(mine.end(), pairs.begin(), pairs.end());
      }
    }
    // Face counts and the number of features may have changed, so the cached offsets no longer
    // hold.
    mLayout.reset();
  } else if (&other != this) {
    // An empty mesh becomes an exact copy of the other's features, so the other's layout is valid
    // here too and need not be computed again.
    mFeatures = other.mFeatures;
    mLayout = other.mLayout != nullptr ? std::make_unique<GeometryLayout>(*other.mLayout) : nullptr;
  }
  indexGroups();
  mBoundingBox.reset();
}

// The ids come out ascending, as the map is ordered by them; lastFaces in the layout follows the
// same order.
std::vector<uint64_t> I3sMesh::getFeatureIds() const {
  std::vector<uint64_t> ids;
  ids.reserve(mFeatures.size());
  for (const auto& [id, groups] : mFeatures)
    ids.push_back(id);
  return ids;
}

void I3sMesh::collectVertexCoords(std::vector<double>& coords) const {
  for (const auto& [id, groups] : mFeatures)
    for (const auto& [key, pairs] : groups)
      for (const MeshMaterialPair& pair : pairs)
        if (pair.first != nullptr) {
          const std::vector<double>& xyz = pair.first->getVertexCoords();
          coords.insert(coords.end(), xyz.begin(), xyz.end());
        }
}

vrdx::BoundingBox I3sMesh::getFeatureBox(uint64_t featureId) const {
  vrdx::BoundingBox box;
  const auto found = mFeatures.find(featureId);
  if (found == mFeatures.end())
    return box;
  for (const auto& [key, pairs] : found->second)
    for (const MeshMaterialPair& pair : pairs)
      if (pair.first != nullptr)
        box.add(pair.first->getBoundingBox());
  return box;
}

vrdx::BoundingBox I3sMesh::getSceneFeatureBox(uint64_t featureId) const {
  const vrdx::BoundingBox local = getFeatureBox(featureId);
  const std::vector<double>& lo = local.getMin();
  const std::vector<double>& hi = local.getMax();
  const Vector3 a = mCoordinateSystem->toScenePosition({lo[0], lo[1], lo[2]});
  const Vector3 b = mCoordinateSystem->toScenePosition({hi[0], hi[1], hi[2]});
  vrdx::BoundingBox scene;
  scene.add(a[0], a[1], a[2]);
  scene.add(b[0], b[1], b[2]);
  return scene;
}

// Faces are numbered through the features in ascending id order. With 2 faces in feature 3 and 4
// faces in feature 7, the ranges are 0 to 1 and 2 to 5. The subtraction is signed so that a first
// feature without faces gives 0 and -1. An unknown id throws.
std::pair<int32_t, int32_t> I3sMesh::getFaceRange(uint64_t featureId) const {
  uint64_t first = 0;
  for (const auto& [id, groups] : mFeatures) {
    const uint64_t faces = facesOf(groups);
    if (id == featureId)
      return {static_cast<int32_t>(first), static_cast<int32_t>(static_cast<int64_t>(first + faces) - 1)};
    first += faces;
  }
  throw std::out_of_range("I3sMesh::getFaceRange: not a feature of the mesh");
}

// Computed on first use and kept in the mutable mLayout. The reference is valid until mergeFrom or
// removeGroup drops the layout, so it must not be held across those calls.
const GeometryLayout& I3sMesh::getLayout() const {
  if (mLayout != nullptr)
    return *mLayout;
  auto layout = std::make_unique<GeometryLayout>();
  uint64_t faces = 0;
  for (const auto& [id, groups] : mFeatures) {
    faces += facesOf(groups);
    layout->lastFaces.push_back(faces - 1);
  }
  const uint64_t n = mFeatures.size();
  layout->faceCount = faces;
  // The parts follow each other without gaps, each offset being the previous offset plus the
  // previous size. For 2 faces and 1 feature: positions at 8, normals at 80, uv0 at 152, colours
  // at 200, regions at 224, feature ids at 272, face ranges at 280, and 288 bytes in total.
  // Changing the size of one part means moving all offsets after it.
  layout->positionOffset = 8;
  layout->positionBytes = 36 * faces;
  layout->normalOffset = 8 + 36 * faces;
  layout->normalBytes = 36 * faces;
  layout->uv0Offset = 8 + 72 * faces;
  layout->uv0Bytes = 24 * faces;
  layout->colorOffset = 8 + 96 * faces;
  layout->colorBytes = 12 * faces;
  layout->regionOffset = 8 + 108 * faces;
  layout->regionBytes = 24 * faces;
  layout->featureIdOffset = 8 + 132 * faces;
  layout->featureIdBytes = 8 * n;
  layout->faceRangeOffset = 8 + 132 * faces + 8 * n;
  layout->faceRangeBytes = 8 * n;
  mLayout = std::move(layout);
  return *mLayout;
}

// Gives one record per feature and key, so a key held by three features appears three times, in
// ascending feature id order. That is also the order in which repeated removeGroup calls take them
// away.
std::vector<GroupSize> I3sMesh::getGroupSizes() const {
  std::vector<GroupSize> sizes;
  for (const auto& [id, groups] : mFeatures)
    for (const auto& [key, pairs] : groups) {
      GroupSize size;
      size.groupKey = key;
      for (const MeshMaterialPair& pair : pairs)
        if (pair.first != nullptr) {
          // A mesh of 10 faces counts 10 * 132 + 16 = 1336 bytes. A group of null meshes keeps its
          // record with 0 bytes.
          size.bytes += pair.first->getFaceCount() * ESTIMATED_BYTES_PER_FACE + ESTIMATED_BYTES_PER_MESH;
          size.box.add(pair.first->getBoundingBox());
        }
      sizes.push_back(std::move(size));
    }
  return sizes;
}

// Each call removes the key from one feature, the one with the lowest id that holds it. If
// features 2 and 9 hold the key, two calls are needed to remove both. An unknown key changes no
// feature.
void I3sMesh::removeGroup(uint64_t groupKey) {
  const auto holders = mGroupFeatures.find(groupKey);
  if (holders != mGroupFeatures.end() && !holders->second.empty()) {
    // The id is copied out before the erase, which invalidates the iterator it is read through.
    const uint64_t id = *holders->second.begin();
    holders->second.erase(holders->second.begin());
    if (holders->second.empty())
      mGroupFeatures.erase(holders);
    // The result is used unchecked because the index lists just those features that hold the key.
    const auto feature = mFeatures.find(id);
    feature->second.erase(groupKey);
    if (feature->second.empty()) {
      // The attributes go only with the feature's last group, and a mesh without an owner or
      // storage has none to remove.
      if (mOwner != nullptr && mOwner->attributes != nullptr)
        mOwner->attributes->remove(id);
      mFeatures.erase(feature);
    }
  }
  mLayout.reset();
  mBoundingBox.reset();
}

// The horizontal and vertical sizes of each mesh enter the mean as separate samples, each mesh
// weighing the same whatever its face count. Without a usable sample the result is 0.
double I3sMesh::getTexelSize(const std::vector<common::TextureAtlas::RegionMapping>& regions,
                             const common::TextureAtlas::MaterialComparator& comparator, uint32_t atlasWidth,
                             uint32_t atlasHeight) const {
  double sum = 0.0;
  uint64_t count = 0;
  for (const auto& [id, groups] : mFeatures)
    for (const auto& [key, pairs] : groups)
      for (const auto& [mesh, material] : pairs) {
        if (mesh == nullptr || mesh->getUVSetsCount() == 0 || mesh->getUVCoords(0).empty())
          continue;
        const common::TextureAtlas::RegionMapping* region = nullptr;
        // Two materials are the same when neither orders before the other, the equivalence an
        // ordering comparator defines. The first matching region wins.
        for (const common::TextureAtlas::RegionMapping& candidate : regions)
          if (!comparator(candidate.material, material) && !comparator(material, candidate.material)) {
            region = &candidate;
            break;
          }
        // A material without a region record has no texels to measure.
        if (region == nullptr)
          continue;
        const std::array<double, 2> scales = common::TextureAtlas::computeUVScale(*mesh);
        // Turns the scale per mesh UV unit into one per atlas UV unit; dividing by the atlas size
        // then gives the length of one texel. With a scale of 8, a region from 0.25 to 0.75 and
        // scaleU 2, u is 8 / (0.5 * 2) = 8, or 0.0078125 per texel in an atlas 1024 wide.
        const double u = scales[0] / ((region->uMax - region->uMin) * region->scaleU);
        const double v = scales[1] / ((region->vMax - region->vMin) * region->scaleV);
        if (u > 0.0) {
          sum += u / atlasWidth;
          ++count;
        }
        if (v > 0.0) {
          sum += v / atlasHeight;
          ++count;
        }
      }
  return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

std::wstring I3sMesh::getGeometryPath() const {
  if (mOwner == nullptr)
    throw std::logic_error("I3sMesh::getGeometryPath: the mesh has no node yet");
  return mOwner->getPath() + L"geometries/";
}

} // namespace i3s
