//===- util/mesh/FaceReplacements.cpp - Faces that took the place of others ===//
#include "util/mesh/FaceReplacements.h"

#include <unordered_set>
#include <vector>

namespace util {

// Follows replacement records to the faces that now stand for a given one, using an explicit stack
// and a cache of finished answers. A face without a record answers for itself; otherwise its
// replacements are worked through in order, and each finished list is cached and then appended to
// its parent's. With 1 -> {2, 3} and 2 -> {4, 5}, face 1 gives 4, 5, 3.
const IndexList* FaceReplacementResolver::recordOf(uint32_t face) const {
  const auto it = mReplacements.find(face);
  if (it == mReplacements.end() || (it->second.size() == 1 && it->second[0] == face))
    return nullptr;
  return &it->second;
}

void FaceReplacementResolver::resolve(uint32_t face, IndexList& out) {
  ++mSteps;
  if (recordOf(face) == nullptr) {
    out.push_back(face);
    return;
  }
  if (const auto known = mResolved.find(face); known != mResolved.end()) {
    out.insert(out.end(), known->second.begin(), known->second.end());
    return;
  }
  // Depth first without recursion: chains run as long as the merges that
  // made them.
  struct Pending {
    uint32_t mFace;
    const IndexList* mRecord;
    size_t mNext;
    IndexList mFaces;
  };
  std::vector<Pending> chain;
  std::unordered_set<uint32_t> onChain;
  chain.push_back({face, recordOf(face), 0, {}});
  onChain.insert(face);
  while (true) {
    Pending& top = chain.back();
    if (top.mNext < top.mRecord->size()) {
      // Advance before anything is pushed: growing the chain can move its elements and leave top
      // dangling, which is why each round fetches it again.
      const uint32_t next = (*top.mRecord)[top.mNext++];
      ++mSteps;
      const IndexList* record = recordOf(next);
      if (record == nullptr) {
        top.mFaces.push_back(next);
      } else if (const auto known = mResolved.find(next); known != mResolved.end()) {
        top.mFaces.insert(top.mFaces.end(), known->second.begin(), known->second.end());
      } else if (onChain.insert(next).second) {
        chain.push_back({next, record, 0, {}});
      }
      continue;
    }
    // References into an unordered_map survive rehashing, so resolved stays usable after the chain
    // entry is popped.
    IndexList& resolved = mResolved[top.mFace];
    resolved = std::move(top.mFaces);
    onChain.erase(top.mFace);
    chain.pop_back();
    if (chain.empty()) {
      out.insert(out.end(), resolved.begin(), resolved.end());
      return;
    }
    chain.back().mFaces.insert(chain.back().mFaces.end(), resolved.begin(), resolved.end());
  }
}

} // namespace util
