//===- util/mesh/DuplicateFaces.cpp - Faces repeating another's corner cycle ===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/meshrepair/PairwiseSearch.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace util {

namespace {

enum : uint32_t { kOppositeOrderBothGo = 0, kSameOrder = 1, kEitherOrder = 2 };

struct CycleMatch {
  bool mSame = false;
  bool mOpposite = false;
  uint32_t mStart = 0; ///< c's corner that meets d's first corner
};

// Whether d's corners run around c's in the same and in the opposite order,
// starting where c meets d's first corner.
CycleMatch matchCycles(const MeshFace& c, const MeshFace& d, bool testSame, bool testOpposite) {
  const uint32_t m = c.getCornerCount();
  uint32_t j = 0;
  while (j < m && c.mVertexIndices[j] != d.mVertexIndices[0])
    ++j;
  if (j == m)
    return {};
  CycleMatch match{testSame, testOpposite, j};
  for (uint32_t k = 0; k < m && (match.mSame || match.mOpposite); ++k) {
    const uint32_t v = d.mVertexIndices[k];
    if (match.mSame && c.mVertexIndices[(j + k) % m] != v)
      match.mSame = false;
    if (match.mOpposite && c.mVertexIndices[(j + m - k % m) % m] != v)
      match.mOpposite = false;
  }
  return match;
}

// Per face the id (below \p groupCount) of its group of faces with the same
// sorted corner list, counting only faces some vertex list holds; kNoIndex
// for a face alone in its group.
std::vector<uint32_t> groupFacesByCorners(const std::vector<MeshFace>& faces, const VertexRecordMap& facesOfVertex,
                                          uint32_t& groupCount) {
  std::vector<uint8_t> listed(faces.size(), 0);
  for (const IndexList& list : facesOfVertex)
    for (uint32_t f : list)
      listed[f] = 1;
  struct SortedCornersHash {
    size_t operator()(const std::vector<uint32_t>& corners) const {
      uint64_t h = 0xcbf29ce484222325ull;
      for (uint32_t v : corners)
        h = (h ^ v) * 0x100000001b3ull;
      return static_cast<size_t>(h);
    }
  };
  std::unordered_map<std::vector<uint32_t>, uint32_t, SortedCornersHash> ids;
  std::vector<uint32_t> group(faces.size(), kNoIndex), size;
  for (uint32_t f = 0; f < faces.size(); ++f) {
    if (!listed[f] || faces[f].mVertexIndices.empty())
      continue;
    std::vector<uint32_t> corners(faces[f].mVertexIndices.begin(), faces[f].mVertexIndices.end());
    std::sort(corners.begin(), corners.end());
    const auto inserted = ids.emplace(std::move(corners), static_cast<uint32_t>(size.size()));
    if (inserted.second)
      size.push_back(0);
    group[f] = inserted.first->second;
    ++size[group[f]];
  }
  // Renumber the groups that can hold a pair densely.
  std::vector<uint32_t> dense(size.size(), kNoIndex);
  groupCount = 0;
  for (uint32_t& g : group) {
    if (g == kNoIndex || size[g] < 2) {
      g = kNoIndex;
      continue;
    }
    if (dense[g] == kNoIndex)
      dense[g] = groupCount++;
    g = dense[g];
  }
  return group;
}

thread_local bool tPairwiseSearch = false;

} // namespace

void setPairwiseSearch(bool on) {
  tPairwiseSearch = on;
}

bool usesPairwiseSearch() {
  return tPairwiseSearch;
}

uint64_t Mesh::removeDuplicateFaces(uint32_t mode, bool compareAttributes, boost::dynamic_bitset<uint32_t>* selection) {
  if (mFaces.empty())
    return 0;
  const FaceHoleMap holes(mHoles);
  VertexRecordMap facesOfVertex;
  buildVertexRecordMap(facesOfVertex, &holes, selection);
  const bool testSame = mode == kSameOrder || mode == kEitherOrder;
  const bool testOpposite = mode == kOppositeOrderBothGo || mode == kEitherOrder;
  auto emptyWithHoles = [&](uint32_t face) {
    if (const IndexList* list = holes.getHoles(face))
      for (uint32_t h : *list)
        mFaces[h].clear();
    mFaces[face].clear();
  };
  uint64_t count = 0;
  // Compares c with the later face d; true when c itself is gone.
  auto visit = [&](uint32_t c, uint32_t d) {
    // A face passing a vertex twice is listed twice there; it is not its own
    // duplicate.
    if (c == d)
      return false;
    const MeshFace& fc = mFaces[c];
    const MeshFace& fd = mFaces[d];
    if (fc.mVertexIndices.empty() || fd.mVertexIndices.empty() || fc.getCornerCount() != fd.getCornerCount())
      return false;
    CycleMatch match = matchCycles(fc, fd, testSame, testOpposite);
    if (compareAttributes) {
      const uint32_t m = fc.getCornerCount();
      for (uint32_t k = 0; k < m && (match.mSame || match.mOpposite); ++k) {
        if (match.mSame && !haveMatchingMaterialAndUVs(c, d, (match.mStart + k) % m, k))
          match.mSame = false;
        if (match.mOpposite && !haveMatchingMaterialAndUVs(c, d, (match.mStart + m - k % m) % m, k))
          match.mOpposite = false;
      }
    }
    if (mode != kOppositeOrderBothGo && (match.mSame || match.mOpposite)) {
      mFaces[c].mTagSet = mTagSets.merge(fc.mTagSet, fd.mTagSet);
      emptyWithHoles(d);
      ++count;
    } else if (mode == kOppositeOrderBothGo && match.mOpposite) {
      emptyWithHoles(d);
      emptyWithHoles(c);
      count += 2;
      return true;
    }
    return false;
  };

  if (usesPairwiseSearch()) {
    for (const IndexList& list : facesOfVertex)
      for (size_t ci = 0; ci < list.size(); ++ci)
        for (size_t di = ci + 1; di < list.size(); ++di)
          if (visit(list[ci], list[di]))
            break;
  } else {
    // Only faces with the same corners as a multiset can match. The pairs of
    // each such group are visited in the order of the plain loops (vertex,
    // then position in its list, then the later position), so tag-set merges
    // append to the table in the same order.
    uint32_t groupCount = 0;
    const std::vector<uint32_t> group = groupFacesByCorners(mFaces, facesOfVertex, groupCount);
    std::vector<std::vector<uint32_t>> positions(groupCount); // per group: its positions at this vertex
    std::vector<uint32_t> touched, next;                      // next: per position, its index in the group's
    for (const IndexList& list : facesOfVertex) {
      for (uint32_t g : touched)
        positions[g].clear();
      touched.clear();
      next.assign(list.size(), 0);
      for (uint32_t i = 0; i < list.size(); ++i) {
        const uint32_t g = group[list[i]];
        if (g == kNoIndex)
          continue;
        if (positions[g].empty())
          touched.push_back(g);
        next[i] = static_cast<uint32_t>(positions[g].size()) + 1;
        positions[g].push_back(i);
      }
      for (uint32_t ci = 0; ci < list.size(); ++ci) {
        const uint32_t g = group[list[ci]];
        if (g == kNoIndex)
          continue;
        const std::vector<uint32_t>& at = positions[g];
        for (size_t k = next[ci]; k < at.size(); ++k)
          if (visit(list[ci], list[at[k]]))
            break;
      }
    }
  }
  if (count != 0) {
    removeEmptyFaces();
    removeUnusedVertices(selection);
    invalidateCaches();
  }
  return count;
}

} // namespace util
