//===- util/mesh/TagSetTable.cpp - Tag queries and the tag-set table ------===//
#include "util/TagSetTable.h"

#include "util/HashCombine.h"

#include <algorithm>
#include <iterator>

namespace util {

// Stores each distinct tag set once under an index, and matches tags against wildcard queries. The
// set operations build a sorted, duplicate-free result and pass it to findOrAppend, which returns
// the index of an equal set or appends a new one. Lookup goes through a map from hash to first set
// and a chain of later sets with that hash, both of which must stay in step with mSets.
bool tagMatchesQuery(const Tag& tag, const TagQuery& query) {
  const size_t nT = tag.size();
  const size_t nQ = query.size();
  // Each query element takes at least one tag element, so a longer query cannot match.
  if (nT < nQ)
    return false;
  size_t i = 0, j = 0;
  size_t bi = 0, bj = nT; // backtrack point: the last run wildcard and where its run ended
  for (;;) {
    // A used-up query matches whatever the tag still holds: queries match prefixes, and an empty
    // query matches every tag.
    if (i == nQ)
      return true;
    if (j < nT && (query[i] == tag[j] || query[i] == kTagQueryAnyOne)) {
      ++i;
      ++j;
      continue;
    }
    if (query[i] == kTagQueryAnyRun) {
      do {
        ++i;
        if (j == nT)
          return false;
        ++j; // the wildcard takes at least one element
        if (i == nQ)
          return true;
      } while (query[i] == kTagQueryAnyRun);
      const uint32_t c = query[i];
      while (j < nT && tag[j] != c && c != kTagQueryAnyOne)
        ++j;
      // Query {run, 7, 8} on tag {1, 7, 2, 7, 8}: the run takes 1 and stops at the first 7, but 8
      // then fails against 2. The retry from this point stretches the run to the second 7, and the
      // query matches.
      bj = j;
      bi = i - 1;
      continue;
    }
    if (j == nT || bj == nT)
      return false;
    // Back to the last wildcard, which then takes one more element.
    j = bj;
    i = bi;
  }
}

// The result depends on tag order, so equal sets hash alike only in sorted form. Mixing in the
// sizes keeps {{1, 2}} and {{1}, {2}} from feeding the same sequence.
static uint64_t hashTagSet(const TagSet& set) {
  uint64_t seed = set.size();
  for (const Tag& tag : set) {
    seed = hashCombine(seed, tag.size());
    for (uint32_t element : tag)
      seed = hashCombine(seed, element);
  }
  return seed;
}

static bool isStrictlyOrdered(const TagSet& set) {
  return std::adjacent_find(set.begin(), set.end(), [](const Tag& a, const Tag& b) { return !(a < b); }) == set.end();
}

uint32_t TagSetTable::findFirstEqual(const TagSet& set, uint64_t hash) const {
  const auto found = mFirstWithHash.find(hash);
  if (found == mFirstWithHash.end())
    return kNoTagSet;
  for (uint32_t n = found->second; n != kNoTagSet; n = mNextWithSameHash[n])
    if (mSets[n] == set)
      return n;
  return kNoTagSet;
}

// Must be called once per set in index order, because the pushed link has to land at position n.
void TagSetTable::indexSet(uint32_t n, uint64_t hash) {
  mNextWithSameHash.push_back(kNoTagSet);
  const auto inserted = mFirstWithHash.emplace(hash, n);
  if (inserted.second)
    return;
  // Sets are indexed in ascending order, so n goes to the end of its chain.
  uint32_t last = inserted.first->second;
  while (mNextWithSameHash[last] != kNoTagSet)
    last = mNextWithSameHash[last];
  mNextWithSameHash[last] = n;
}

void TagSetTable::rebuildIndex() {
  mFirstWithHash.clear();
  mNextWithSameHash.clear();
  mNextWithSameHash.reserve(mSets.size());
  for (size_t n = 0; n < mSets.size(); ++n)
    indexSet(static_cast<uint32_t>(n), hashTagSet(mSets[n]));
}

// The set must already be sorted and free of duplicates, or an equal set could be missed and
// stored twice.
uint32_t TagSetTable::findOrAppend(TagSet&& set) {
  const uint64_t hash = hashTagSet(set);
  const uint32_t found = findFirstEqual(set, hash);
  if (found != kNoTagSet)
    return found;
  const uint32_t n = static_cast<uint32_t>(mSets.size());
  mSets.push_back(std::move(set));
  indexSet(n, hash);
  return n;
}

void TagSetTable::clear() {
  mSets.clear();
  mFirstWithHash.clear();
  mNextWithSameHash.clear();
}

uint32_t TagSetTable::addTag(uint32_t n, const Tag& tag) {
  static const TagSet kEmpty;
  const TagSet& base = (n == kNoTagSet) ? kEmpty : mSets[n];
  const auto position = std::lower_bound(base.begin(), base.end(), tag);
  if (position != base.end() && *position == tag)
    return n;
  TagSet extended;
  extended.reserve(base.size() + 1);
  extended.insert(extended.end(), base.begin(), position);
  extended.push_back(tag);
  extended.insert(extended.end(), position, base.end());
  return findOrAppend(std::move(extended));
}

uint32_t TagSetTable::merge(uint32_t a, uint32_t b) {
  if (a == b || a == kNoTagSet)
    return b;
  if (b == kNoTagSet)
    return a;
  TagSet both;
  both.reserve(mSets[a].size() + mSets[b].size());
  std::set_union(mSets[a].begin(), mSets[a].end(), mSets[b].begin(), mSets[b].end(), std::back_inserter(both));
  return findOrAppend(std::move(both));
}

uint32_t TagSetTable::intersect(uint32_t a, uint32_t b) {
  if (a == b)
    return a;
  if (a == kNoTagSet || b == kNoTagSet)
    return kNoTagSet;
  TagSet common;
  std::set_intersection(mSets[a].begin(), mSets[a].end(), mSets[b].begin(), mSets[b].end(), std::back_inserter(common));
  if (common.empty())
    return kNoTagSet;
  // Empty results never get here, so "no tags" has the single form kNoTagSet.
  return findOrAppend(std::move(common));
}

uint32_t TagSetTable::findOrAdd(const TagSet& set) {
  if (set.empty())
    return kNoTagSet;
  TagSet copy(set);
  if (!isStrictlyOrdered(copy)) {
    std::sort(copy.begin(), copy.end());
    copy.erase(std::unique(copy.begin(), copy.end()), copy.end());
  }
  return findOrAppend(std::move(copy));
}

bool TagSetTable::matches(uint32_t n, const TagQuery& query) const {
  if (n == kNoTagSet)
    return false;
  for (const Tag& tag : mSets[n])
    if (tagMatchesQuery(tag, query))
      return true;
  return false;
}

uint32_t TagSetTable::removeTagsFromSet(uint32_t n, const TagQuery& query) {
  if (n == kNoTagSet)
    return kNoTagSet;
  const TagSet& set = mSets[n];
  TagSet kept;
  kept.reserve(set.size());
  for (const Tag& tag : set)
    if (!tagMatchesQuery(tag, query))
      kept.push_back(tag);
  if (kept.size() == set.size())
    return n;
  if (kept.empty())
    return kNoTagSet;
  return findOrAppend(std::move(kept));
}

// Indices held by callers are stale afterwards and must go through indexMap; on a return of 0 the
// map is the identity.
uint64_t TagSetTable::removeTags(const TagQuery& query, std::vector<uint32_t>& indexMap) {
  // Fixed before the loop, which can append reduced sets; those hold no matching tag and need no
  // scan.
  const size_t oldCount = mSets.size();
  indexMap.assign(oldCount, kNoTagSet);
  std::vector<bool> changed(oldCount, false);
  bool anyChanged = false;
  for (size_t i = 0; i < oldCount; ++i) {
    indexMap[i] = removeTagsFromSet(static_cast<uint32_t>(i), query);
    changed[i] = indexMap[i] != i;
    anyChanged = anyChanged || changed[i];
  }
  if (!anyChanged)
    return 0;
  // A result never names a changed set: results hold no matching tag, and a
  // set that held none is unchanged.
  std::vector<uint32_t> newIndex(mSets.size(), kNoTagSet);
  // With sets {a, b}, {b}, {a, c} and a query matching only a, set 0 maps to 1 and set 2 to an
  // appended {c} at 3. Sets 1 and 3 survive as 0 and 1, so indexMap ends as 0, 0, 1 and 2 sets are
  // dropped.
  size_t next = 0;
  for (size_t n = 0; n < mSets.size(); ++n) {
    if (n < oldCount && changed[n])
      continue;
    newIndex[n] = static_cast<uint32_t>(next);
    if (next != n)
      mSets[next] = std::move(mSets[n]);
    ++next;
  }
  const uint64_t dropped = mSets.size() - next;
  mSets.resize(next);
  for (uint32_t& entry : indexMap)
    if (entry != kNoTagSet)
      entry = newIndex[entry];
  // The map and chains still name the old positions.
  rebuildIndex();
  return dropped;
}

} // namespace util
