//===- util/TagSetTable.h - Tags, tag queries and a mesh's table of sets --===//
#ifndef UTIL_TAGSETTABLE_H
#define UTIL_TAGSETTABLE_H

#include "vrd/Export.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace util {

/// A tag: its kind first, then the interned ids of its text's components.
/// Tags order lexicographically as unsigned values (a prefix sorts first).
using Tag = std::vector<uint32_t>;

/// A tag query: like a tag, with two wildcards (kTagQueryAnyOne,
/// kTagQueryAnyRun).
using TagQuery = std::vector<uint32_t>;

/// An ordered set of distinct tags, in tag order.
using TagSet = std::vector<Tag>;

/// The tag-set index of the empty set (no tags).
constexpr uint32_t kNoTagSet = 0xFFFFFFFFu;

/// Query element matching any one tag element.
constexpr uint32_t kTagQueryAnyOne = 0xFFFFFFFFu;

/// Query element matching a run of one or more tag elements.
constexpr uint32_t kTagQueryAnyRun = 0xFFFFFFFEu;

/// True when the query matches the start of the tag (the rest of the tag is
/// not looked at); a run wildcard backtracks to take more elements.
VRD_API bool tagMatchesQuery(const Tag& tag, const TagQuery& query);

/// A mesh's tag sets, referred to by 32-bit index (kNoTagSet = no tags). The
/// set operations never change an existing set: they answer the index of the
/// first equal set in index order, appending the result when none exists.
/// A hash index finds equal sets; it answers what an in-order scan answers.
class VRD_API TagSetTable {
public:
  /// Index of set n (kNoTagSet: the empty set) with the tag added.
  uint32_t addTag(uint32_t n, const Tag& tag);
  /// Index of the union of sets a and b.
  uint32_t merge(uint32_t a, uint32_t b);
  /// Index of the intersection of sets a and b (kNoTagSet when empty).
  uint32_t intersect(uint32_t a, uint32_t b);
  /// Index of a set equal to \p set, appended when missing; kNoTagSet for an
  /// empty set. An unordered or repeating list is taken as the set it names.
  uint32_t findOrAdd(const TagSet& set);
  /// True when some tag of set n matches the query (false for kNoTagSet).
  bool matches(uint32_t n, const TagQuery& query) const;
  /// Index of set n without the tags that match the query.
  uint32_t removeTagsFromSet(uint32_t n, const TagQuery& query);
  /// Removes the matching tags from every set and drops the sets that
  /// changed, compacting the table; \p indexMap receives one new index per
  /// old set (kNoTagSet where nothing is left). Answers the number of sets
  /// dropped (0 when nothing changed; the table is then untouched).
  uint64_t removeTags(const TagQuery& query, std::vector<uint32_t>& indexMap);

  size_t size() const { return mSets.size(); }
  bool empty() const { return mSets.empty(); }
  /// Set n. \pre n < size()
  const TagSet& operator[](size_t n) const { return mSets[n]; }
  const std::vector<TagSet>& getSets() const { return mSets; }
  /// Empties the table.
  void clear();

  bool operator==(const TagSetTable& other) const { return mSets == other.mSets; }
  bool operator!=(const TagSetTable& other) const { return !(*this == other); }

private:
  uint32_t findOrAppend(TagSet&& set);
  uint32_t findFirstEqual(const TagSet& set, uint64_t hash) const;
  void indexSet(uint32_t n, uint64_t hash);
  void rebuildIndex();

  std::vector<TagSet> mSets;
  // Hash of a set -> its lowest index; further sets with that hash follow
  // through mNextWithSameHash in ascending index order.
  std::unordered_map<uint64_t, uint32_t> mFirstWithHash;
  std::vector<uint32_t> mNextWithSameHash;
};

} // namespace util

#endif // UTIL_TAGSETTABLE_H
