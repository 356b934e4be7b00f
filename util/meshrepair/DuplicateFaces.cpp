//===- util/mesh/DuplicateFaces.cpp - Faces repeating another's corner cycle ===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"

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

} // namespace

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
  for (const IndexList& list : facesOfVertex) {
    for (size_t ci = 0; ci < list.size(); ++ci) {
      const uint32_t c = list[ci];
      for (size_t di = ci + 1; di < list.size(); ++di) {
        const uint32_t d = list[di];
        const MeshFace& fc = mFaces[c];
        const MeshFace& fd = mFaces[d];
        if (fc.mVertexIndices.empty() || fd.mVertexIndices.empty() || fc.getCornerCount() != fd.getCornerCount())
          continue;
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
          break;
        }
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
