//===- support/NaiveTagSetTable.h - Tag-set table by in-order scans -------===//
//
// A model of util::TagSetTable that does literally what the table promises:
// every look-up scans the sets in index order and takes the first that
// satisfies the set test written out element by element. Tests compare the
// real table with it; the benchmark uses it as the quadratic baseline.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_NAIVETAGSETTABLE_H
#define VRD_TESTS_SUPPORT_NAIVETAGSETTABLE_H

#include "util/TagSetTable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vrdtest {

// Keeps distinct tag sets in one vector and names each by its position, with kNoTagSet standing
// for the empty set. The operations that build a set first look for an equal one already stored
// and append only when there is none, so equal results share an index. The walks, binary search
// and std set algorithms rely on each set being sorted. Appending leaves earlier indices valid,
// but removeTags compacts the vector, so indices held from before it must be translated through
// the map it fills.
class NaiveTagSetTable {
public:
  std::vector<util::TagSet> mSets;

  uint32_t addTag(uint32_t n, const util::Tag& t) {
    const util::TagSet base = n == util::kNoTagSet ? util::TagSet() : mSets[n];
    if (std::find(base.begin(), base.end(), t) != base.end())
      return n;
    // Compares each candidate with base plus t without building that set. With base {1, 3} and t =
    // 2, candidate {1, 2, 3} matches 1, takes 2 as the extra, then matches 3, ending with b == 2.
    for (uint32_t i = 0; i < mSets.size(); ++i) {
      if (i == n || mSets[i].size() != base.size() + 1)
        continue;
      // Walk both sets; the one extra element allowed is t.
      size_t b = 0;
      bool extraSeen = false, equal = true;
      for (const util::Tag& tag : mSets[i]) {
        if (b < base.size() && base[b] == tag)
          ++b;
        else if (!extraSeen && tag == t)
          extraSeen = true;
        else {
          equal = false;
          break;
        }
      }
      if (equal && extraSeen && b == base.size())
        return i;
    }
    util::TagSet added = base;
    // Inserting at the lower bound keeps the new set sorted.
    added.insert(std::lower_bound(added.begin(), added.end(), t), t);
    return append(added);
  }

  uint32_t merge(uint32_t a, uint32_t b) {
    if (a == b || a == util::kNoTagSet)
      return b;
    if (b == util::kNoTagSet)
      return a;
    const util::TagSet &A = mSets[a], &B = mSets[b];
    for (uint32_t c = 0; c < mSets.size(); ++c) {
      const util::TagSet& C = mSets[c];
      // A union is at least as large as either input and at most as large as both together. Sets a
      // and b are candidates too, so merging a set with its subset finds an existing index.
      if (C.size() < A.size() || C.size() < B.size() || C.size() > A.size() + B.size())
        continue;
      // One merged walk of the three sets.
      size_t i = 0, j = 0, k = 0;
      bool ok = true;
      while (ok && (i < A.size() || j < B.size())) {
        const util::Tag* next = nullptr;
        if (i < A.size() && (j == B.size() || A[i] <= B[j]))
          next = &A[i];
        else
          next = &B[j];
        if (k == C.size() || C[k] != *next)
          ok = false;
        else {
          // An element in both inputs advances both cursors but uses up one element of C: for {1,
          // 3} and {2, 3} against {1, 2, 3}, the 3 moves i, j and k together.
          if (i < A.size() && A[i] == *next)
            ++i;
          if (j < B.size() && B[j] == *next)
            ++j;
          ++k;
        }
      }
      if (ok && k == C.size())
        return c;
    }
    util::TagSet both;
    std::set_union(A.begin(), A.end(), B.begin(), B.end(), std::back_inserter(both));
    return append(both);
  }

  uint32_t intersect(uint32_t a, uint32_t b) {
    if (a == b)
      return a;
    if (a == util::kNoTagSet || b == util::kNoTagSet)
      return util::kNoTagSet;
    util::TagSet common;
    std::set_intersection(mSets[a].begin(), mSets[a].end(), mSets[b].begin(), mSets[b].end(),
                          std::back_inserter(common));
    if (common.empty())
      return util::kNoTagSet;
    return findOrAdd(common);
  }

  uint32_t findOrAdd(const util::TagSet& s) {
    if (s.empty())
      return util::kNoTagSet;
    // The size test must come first, because this form of std::equal reads s.size() elements from
    // the stored set.
    for (uint32_t i = 0; i < mSets.size(); ++i)
      if (mSets[i].size() == s.size() && std::equal(s.begin(), s.end(), mSets[i].begin()))
        return i;
    return append(s);
  }

  bool matches(uint32_t n, const util::TagQuery& q) const {
    if (n == util::kNoTagSet)
      return false;
    for (const util::Tag& tag : mSets[n])
      if (util::tagMatchesQuery(tag, q))
        return true;
    return false;
  }

  uint32_t removeTagsFromSet(uint32_t n, const util::TagQuery& q) {
    if (n == util::kNoTagSet)
      return util::kNoTagSet;
    const util::TagSet set = mSets[n];
    util::TagSet removed;
    for (const util::Tag& tag : set)
      if (util::tagMatchesQuery(tag, q))
        removed.push_back(tag);
    if (removed.empty())
      return n;
    if (removed.size() == set.size())
      return util::kNoTagSet;
    for (uint32_t i = 0; i < mSets.size(); ++i) {
      if (i == n || mSets[i].size() != set.size() - removed.size())
        continue;
      // Each tag must be the next removed one or the candidate's next. The two sizes add up to
      // set.size(), so a walk that never fails has used up both, and no end check is needed.
      size_t c = 0, r = 0;
      bool ok = true;
      for (const util::Tag& tag : set) {
        if (r < removed.size() && removed[r] == tag)
          ++r;
        else if (c < mSets[i].size() && mSets[i][c] == tag)
          ++c;
        else {
          ok = false;
          break;
        }
      }
      if (ok)
        return i;
    }
    util::TagSet rest;
    std::set_difference(set.begin(), set.end(), removed.begin(), removed.end(), std::back_inserter(rest));
    return append(rest);
  }

  uint64_t removeTags(const util::TagQuery& q, std::vector<uint32_t>& map) {
    const size_t m = mSets.size();
    map.assign(m, util::kNoTagSet);
    if (m == 0)
      return 0;
    std::vector<bool> changed(m);
    bool any = false;
    for (size_t i = 0; i < m; ++i) {
      // This call may append reduced sets past m. They hold no matching tag, so the loop need not
      // visit them.
      map[i] = removeTagsFromSet(static_cast<uint32_t>(i), q);
      changed[i] = map[i] != i;
      any = any || changed[i];
    }
    if (!any)
      return 0;
    std::vector<util::TagSet> kept;
    std::vector<uint32_t> newIndex(mSets.size(), util::kNoTagSet);
    for (size_t n = 0; n < mSets.size(); ++n) {
      // Only the first m sets have a changed flag; sets appended above are kept.
      if (n < m && changed[n])
        continue;
      newIndex[n] = static_cast<uint32_t>(kept.size());
      kept.push_back(mSets[n]);
    }
    // Counts the changed sets, not the net shrinkage. Removing x from {x}, {x, y} appends {y} at
    // 2, keeps only that, and returns 2 although the table went from two sets to one.
    const uint64_t dropped = mSets.size() - kept.size();
    mSets = kept;
    for (uint32_t& e : map)
      if (e != util::kNoTagSet)
        e = newIndex[e];
    return dropped;
  }

private:
  uint32_t append(const util::TagSet& s) {
    mSets.push_back(s);
    return static_cast<uint32_t>(mSets.size() - 1);
  }
};

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_NAIVETAGSETTABLE_H
