//===- util/mesh/DuplicateFaces.cpp - Faces repeating another's corner cycle ===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/meshrepair/PairwiseSearch.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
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

// Renumbers the groups that can hold a pair densely, in face order; the
// others become kNoIndex.
void keepPairGroups(std::vector<uint32_t>& group, const std::vector<uint32_t>& size, uint32_t& groupCount) {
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
}

// Per face the id (below \p groupCount) of its group of faces with the same
// sorted corner list, counting only the non-empty faces \p listed marks;
// kNoIndex for a face alone in its group. The sorted lists lie in one array
// and the groups in an open-addressing table of face numbers, so nothing is
// allocated per face.
std::vector<uint32_t> groupFacesByCorners(const std::vector<MeshFace>& faces, const std::vector<uint8_t>& listed,
                                          uint32_t& groupCount) {
  const uint32_t n = static_cast<uint32_t>(faces.size());
  std::vector<uint64_t> start(size_t(n) + 1, 0);
  size_t members = 0;
  for (uint32_t f = 0; f < n; ++f) {
    const bool member = listed[f] && !faces[f].mVertexIndices.empty();
    start[f + 1] = start[f] + (member ? faces[f].mVertexIndices.size() : 0);
    members += member;
  }
  std::vector<uint32_t> sorted(start[n]);
  std::vector<uint64_t> hash(n, 0);
  for (uint32_t f = 0; f < n; ++f) {
    uint32_t* corners = sorted.data() + start[f];
    const size_t m = start[f + 1] - start[f];
    if (m == 0)
      continue;
    std::copy(faces[f].mVertexIndices.begin(), faces[f].mVertexIndices.end(), corners);
    std::sort(corners, corners + m);
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t k = 0; k < m; ++k)
      h = (h ^ corners[k]) * 0x100000001b3ull;
    hash[f] = h ^ (h >> 29);
  }
  auto sameCorners = [&](uint32_t a, uint32_t b) {
    const size_t m = start[a + 1] - start[a];
    return m == start[b + 1] - start[b] &&
           std::equal(sorted.begin() + start[a], sorted.begin() + start[a] + m, sorted.begin() + start[b]);
  };
  size_t slots = 16;
  while (slots < 2 * members)
    slots *= 2;
  std::vector<uint32_t> slotFace(slots, kNoIndex);
  std::vector<uint32_t> group(n, kNoIndex), size;
  for (uint32_t f = 0; f < n; ++f) {
    if (start[f + 1] == start[f])
      continue;
    size_t slot = hash[f] & (slots - 1);
    while (slotFace[slot] != kNoIndex && !(hash[slotFace[slot]] == hash[f] && sameCorners(slotFace[slot], f)))
      slot = (slot + 1) & (slots - 1);
    if (slotFace[slot] == kNoIndex) {
      slotFace[slot] = f;
      group[f] = static_cast<uint32_t>(size.size());
      size.push_back(0);
    } else {
      group[f] = group[slotFace[slot]];
    }
    ++size[group[f]];
  }
  keepPairGroups(group, size, groupCount);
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

  // The plain loops visit the pairs of each vertex's list of the records
  // that are not holes (faces, or the mesh's points or lines when it has
  // some), in record order.
  const bool plain = usesPairwiseSearch() || !mPoints.empty() || !mLines.empty();
  VertexRecordMap facesOfVertex;
  if (plain)
    buildVertexRecordMap(facesOfVertex, &holes, selection);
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
    // append to the table in the same order. The per-vertex lists hold only
    // faces of such groups: the others are never compared.
    const uint32_t vertexCount = static_cast<uint32_t>(mVertexCoords.size());
    auto selected = [&](uint32_t v) {
      return v < vertexCount && (selection == nullptr || (v < selection->size() && selection->test(v)));
    };
    std::vector<uint8_t> listed(mFaces.size(), 0);
    if (plain) {
      for (const IndexList& list : facesOfVertex)
        for (uint32_t f : list)
          if (f < listed.size())
            listed[f] = 1;
    } else {
      for (uint32_t f = 0; f < mFaces.size(); ++f)
        if (!holes.isHole(f))
          listed[f] = std::any_of(mFaces[f].mVertexIndices.begin(), mFaces[f].mVertexIndices.end(), selected);
    }
    uint32_t groupCount = 0;
    const std::vector<uint32_t> group = groupFacesByCorners(mFaces, listed, groupCount);
    if (!plain) {
      facesOfVertex.assign(vertexCount, IndexList());
      for (uint32_t f = 0; f < mFaces.size(); ++f)
        if (group[f] != kNoIndex)
          for (uint32_t v : mFaces[f].mVertexIndices)
            if (selected(v))
              facesOfVertex[v].push_back(f);
    }
    // Per vertex the positions of each group's faces lie in one array, a
    // run per group in order of first appearance (a counting pass), so no
    // group needs a list of its own. next: per position, the slot after its
    // own in its group's run.
    std::vector<uint32_t> seen(groupCount, 0), runEnd(groupCount);
    std::vector<uint32_t> touched, next, slots;
    for (const IndexList& list : facesOfVertex) {
      if (list.size() < 2)
        continue;
      touched.clear();
      for (uint32_t i = 0; i < list.size(); ++i) {
        const uint32_t g = group[list[i]];
        if (g == kNoIndex)
          continue;
        if (seen[g]++ == 0)
          touched.push_back(g);
      }
      uint32_t filled = 0;
      for (uint32_t g : touched) {
        runEnd[g] = filled;
        filled += seen[g];
        seen[g] = 0;
      }
      slots.resize(filled);
      next.assign(list.size(), 0);
      for (uint32_t i = 0; i < list.size(); ++i) {
        const uint32_t g = group[list[i]];
        if (g == kNoIndex)
          continue;
        slots[runEnd[g]] = i;
        next[i] = ++runEnd[g];
      }
      for (uint32_t ci = 0; ci < list.size(); ++ci) {
        const uint32_t g = group[list[ci]];
        if (g == kNoIndex)
          continue;
        for (uint32_t k = next[ci]; k < runEnd[g]; ++k)
          if (visit(list[ci], list[slots[k]]))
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
