//===- util/mesh/MeshMaterials.cpp - Material runs, transfer and split ----===//
#include "util/MaterialRuns.h"
#include "util/Mesh.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace util {

namespace {

// Works on materials stored as runs: mMaterialStarts[k] is the first face of material k, and the
// run lasts until the next start or the last face. Transfer looks up the material of each origin
// face and compresses the answers into new runs for the target. Splitting collects the face ranges
// of equal materials and builds one mesh per distinct material, renumbering faces and holes. Hole
// lists are a sequence of groups, each an outer face, its holes and a kNoIndex terminator.
constexpr const char* kIllegalHoleIndex = "illegal hole index.";

/// The position of the first hole group of every face (kNoIndex when it has
/// none), so that a face's group is found without rescanning the list.
IndexList firstHoleGroups(const IndexList& holes, size_t faceCount) {
  IndexList first(faceCount, kNoIndex);
  // Walks group by group. For 2, 5, 6, kNoIndex, 3, 7, kNoIndex it sets first[2] = 0 and first[3]
  // = 4. The end of the list also ends a group.
  for (size_t k = 0; k < holes.size();) {
    const uint32_t outer = holes[k];
    if (outer < faceCount && first[outer] == kNoIndex)
      first[outer] = static_cast<uint32_t>(k);
    size_t j = k + 1;
    while (j < holes.size() && holes[j] != kNoIndex)
      ++j;
    k = j + 1;
  }
  return first;
}

/// The material index of face \p s: the last start at most \p s, 0 when the
/// first is already greater. Ascending starts allow a binary search; others
/// are scanned from the front, stopping at the first greater start.
class MaterialLookup {
public:
  // Keeps a reference to starts, which must outlive the lookup and hold at least runs entries.
  MaterialLookup(const IndexList& starts, size_t runs)
      : mStarts(starts), mRuns(runs), mAscending(std::is_sorted(starts.begin(), starts.begin() + runs)) {}

  uint32_t operator()(uint32_t s) const {
    if (mAscending) {
      // For starts 0, 4, 9 and face 5 the search stops at 9, and one step back gives run 1. Of
      // equal starts the last one wins, as in the scan below.
      const auto it = std::upper_bound(mStarts.begin(), mStarts.begin() + mRuns, s);
      return it == mStarts.begin() ? 0 : static_cast<uint32_t>(it - mStarts.begin() - 1);
    }
    uint32_t k = 0;
    for (size_t j = 0; j < mRuns && mStarts[j] <= s; ++j)
      k = static_cast<uint32_t>(j);
    return k;
  }

private:
  const IndexList& mStarts;
  size_t mRuns;
  bool mAscending;
};

// Materials with equal values count as one map key, so their runs end up in the same mesh.
struct OwnValuesLess {
  bool operator()(const Material& a, const Material& b) const { return a.getValues() < b.getValues(); }
};

using FaceRange = std::pair<uint64_t, uint64_t>;

/// The faces of one output mesh: ranges of source faces in material order.
class RangeSet {
public:
  // The offset of a range is the number of faces in the ranges before it. The ranges are held by
  // reference and must outlive this object.
  explicit RangeSet(const std::vector<FaceRange>& ranges) : mRanges(ranges) {
    uint64_t total = 0;
    for (const FaceRange& r : ranges) {
      mOffsets.push_back(total);
      total += r.second - r.first;
    }
    mTotal = total;
  }

  uint64_t total() const { return mTotal; }

  /// The new index of source face \p f, or kNoIndex when no range holds it.
  /// The ranges ascend: they come from ascending material starts.
  uint32_t newIndex(uint32_t f) const {
    // With ranges [2, 5) and [8, 10) the offsets are 0 and 3: face 9 becomes 3 + 1 = 4, while face
    // 6 lies past the end of the first range and gives kNoIndex.
    const auto it = std::upper_bound(mRanges.begin(), mRanges.end(), uint64_t(f),
                                     [](uint64_t v, const FaceRange& r) { return v < r.first; });
    if (it == mRanges.begin())
      return kNoIndex;
    const size_t r = static_cast<size_t>(it - mRanges.begin() - 1);
    if (f >= mRanges[r].second)
      return kNoIndex;
    return static_cast<uint32_t>(mOffsets[r] + (f - mRanges[r].first));
  }

private:
  const std::vector<FaceRange>& mRanges;
  std::vector<uint64_t> mOffsets;
  uint64_t mTotal = 0;
};

} // namespace

// The outputs are cleared before the inputs are read, so they must be separate objects. Each entry
// of faceMaterials has to be a valid index into materials.
void buildMaterialRuns(const std::vector<Material>& materials, const IndexList& faceMaterials,
                       std::vector<Material>& outMaterials, IndexList& outStarts) {
  outMaterials.clear();
  outStarts.clear();
  outMaterials.reserve(materials.size());
  for (size_t i = 0; i < faceMaterials.size(); ++i) {
    const uint32_t index = faceMaterials[i];
    if (!outStarts.empty() && faceMaterials[outStarts.back()] == index)
      continue;
    // A different index with equal values continues the run too. If materials 1 and 2 are equal,
    // face indices 0, 0, 2, 1 give the starts 0 and 2.
    if (!outMaterials.empty() && materials[index].getValues() == outMaterials.back().getValues())
      continue;
    outMaterials.push_back(materials[index]);
    outStarts.push_back(static_cast<uint32_t>(i));
  }
}

uint32_t Mesh::getCornerCountWithHoles(uint32_t face) const {
  const MeshFace& outer = mFaces[face];
  uint32_t count = outer.getCornerCount();
  for (size_t k = 0; k < mHoles.size();) {
    size_t j = k + 1;
    while (j < mHoles.size() && mHoles[j] != kNoIndex)
      ++j;
    // Only the first group of the face counts. A square with one triangular hole gives 4 + 3 = 7.
    if (mHoles[k] == face) {
      for (size_t h = k + 1; h < j; ++h) {
        if (mHoles[h] >= mFaces.size())
          throw std::runtime_error(kIllegalHoleIndex);
        count += mFaces[mHoles[h]].getCornerCount();
      }
      return count;
    }
    k = j + 1;
  }
  return count;
}

// Entry i of faceOrigins names the face of this mesh that face i of the target came from. Without
// runs here the target keeps its materials.
void Mesh::transferFaceMaterials(Mesh& target, const IndexList& faceOrigins) const {
  const size_t runs = std::min(mMaterials.size(), mMaterialStarts.size());
  if (runs == 0)
    return;
  const MaterialLookup lookup(mMaterialStarts, runs);
  IndexList indices;
  indices.reserve(faceOrigins.size());
  for (uint32_t s : faceOrigins)
    indices.push_back(lookup(s));
  std::vector<Material> materials;
  IndexList starts;
  buildMaterialRuns(mMaterials, indices, materials, starts);
  if (materials.size() == 1) {
    target.setMaterial(materials[0]);
  } else {
    target.mMaterials = std::move(materials);
    target.mMaterialStarts = std::move(starts);
  }
}

void Mesh::splitByMaterial(std::vector<std::unique_ptr<Mesh>>& out) const {
  const uint64_t faceCount = mFaces.size();
  const size_t runs = std::min(mMaterials.size(), mMaterialStarts.size());
  std::map<Material, std::vector<FaceRange>, OwnValuesLess> byMaterial;
  for (size_t k = 0; k < runs; ++k) {
    const uint64_t first = mMaterialStarts[k];
    // For 10 faces and starts 0, 4 the ranges are [0, 4) and [4, 10).
    const uint64_t end = std::min<uint64_t>(k + 1 < runs ? mMaterialStarts[k + 1] : faceCount, faceCount);
    // The map entry is made before the range is tested, so a material without faces still produces
    // a mesh.
    std::vector<FaceRange>& ranges = byMaterial[mMaterials[k]];
    if (first < end)
      ranges.emplace_back(first, end);
  }
  out.reserve(out.size() + byMaterial.size());

  const IndexList firstGroup = mHoles.empty() ? IndexList() : firstHoleGroups(mHoles, mFaces.size());
  for (const auto& entry : byMaterial) {
    const RangeSet ranges(entry.second);
    std::vector<MeshFace> faces;
    faces.reserve(ranges.total());
    IndexList holes;
    for (const FaceRange& range : entry.second) {
      for (uint64_t f = range.first; f < range.second; ++f) {
        faces.push_back(mFaces[f]);
        if (firstGroup.empty() || firstGroup[f] == kNoIndex)
          continue;
        const size_t group = firstGroup[f];
        size_t end = group + 1;
        while (end < mHoles.size() && mHoles[end] != kNoIndex)
          ++end;
        if (end == group + 1)
          continue;
        // The outer face was just pushed, so its new index is the last one.
        holes.push_back(static_cast<uint32_t>(faces.size() - 1));
        for (size_t h = group + 1; h < end; ++h) {
          // Computed from the ranges because the hole may not have been pushed yet. A hole of
          // another material is left out of the group.
          const uint32_t hole = ranges.newIndex(mHoles[h]);
          if (hole != kNoIndex)
            holes.push_back(hole);
        }
        holes.push_back(kNoIndex);
      }
    }
    std::string name = mName;
    // Numbering continues from what out already holds: with two meshes in it, the next suffix is
    // _3.
    if (byMaterial.size() > 1)
      name += "_" + std::to_string(out.size() + 1);
    // The copied faces still index the full lists, so each mesh starts with complete copies and is
    // trimmed below.
    std::vector<Vector3<double>> coords = mVertexCoords;
    std::vector<Vector3<double>> normals = mVertexNormals;
    std::vector<std::vector<Vector2<double>>> uvSets = mUVSets;
    out.push_back(Mesh::createBySwapping(name, coords, normals, uvSets, faces, entry.first, holes));
    Mesh& mesh = *out.back();
    // The faces keep their tag-set indices, so they keep the table they index.
    mesh.mTagSets = mTagSets;
    mesh.removeUnusedVertices(nullptr);
    mesh.removeUnusedNormals();
    for (uint32_t k = 0; k < kUVSetCount; ++k)
      mesh.removeUnusedUVs(k);
  }
}

} // namespace util
