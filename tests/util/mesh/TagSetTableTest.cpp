//===- tests/util/mesh/TagSetTableTest.cpp - Tags, queries, tag-set table -===//
#include "util/TagSetTable.h"

#include "support/NaiveTagSetTable.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using util::Tag;
using util::TagQuery;
using util::TagSet;

constexpr uint32_t N = util::kNoTagSet;
constexpr uint32_t kOne = util::kTagQueryAnyOne;
constexpr uint32_t kRun = util::kTagQueryAnyRun;
// Component ids written as letters, kind k = 0.
constexpr uint32_t k = 0, a = 10, b = 11, c = 12, x = 13, y = 14;

// Test the query matching cases, backtracking included.
TEST(TagSetTable, QueryMatching) {
  struct Row {
    TagQuery query;
    Tag tag;
    bool match;
  } rows[] = {
      {{kOne, a}, {k, a}, true},
      {{kOne, a}, {k, a, b}, true}, // the rest of the tag is not looked at
      {{kOne, a, b}, {k, a}, false},
      {{kOne, kRun}, {k, a}, true},
      {{kOne, kRun}, {k}, false}, // the wildcard needs one element
      {{kOne, kRun, c}, {k, a, b, c}, true},
      {{kOne, kRun, a, b}, {k, x, a, y, a, b}, true}, // after backtracking to the second a
      {{kOne, kRun, a, b}, {k, x, a, y, a, c}, false},
      {{kOne, kRun, kRun}, {k, a}, false},
      {{kOne, kRun, kRun}, {k, a, b}, true},
      {{kOne, kRun, kOne}, {k, a, b}, true},
      {{kOne, kRun, c}, {k, c}, false}, // the run takes c itself
      {{kOne, kRun, c}, {k, a, c, c}, true},
      {{1, a}, {k, a}, false},
      {{}, {k}, true},
      {{kOne}, {}, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(util::tagMatchesQuery(row.tag, row.query), row.match)
        << "query of " << row.query.size() << " against tag of " << row.tag.size() << " (row " << (&row - rows) << ")";
  }
}

// Test the set operations on the documented cases.
TEST(TagSetTable, SetOperations) {
  const Tag t{k, a}, u{k, b}, v{k, c};
  util::TagSetTable table;
  EXPECT_EQ(table.addTag(N, u), 0u);   // {u}
  EXPECT_EQ(table.addTag(0, v), 1u);   // {u, v}
  EXPECT_EQ(table.findOrAdd({v}), 2u); // {v}
  EXPECT_EQ(table.findOrAdd({t}), 3u); // {t}
  EXPECT_EQ(table.addTag(N, t), 3u);   // finds {t}, appends nothing
  EXPECT_EQ(table.addTag(3, t), 3u);   // already there
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table.findOrAdd({}), N);
  EXPECT_EQ(table.findOrAdd({v, u, v}), 1u); // the set the list names

  EXPECT_EQ(table.merge(2, N), 2u);
  EXPECT_EQ(table.merge(N, 2), 2u);
  EXPECT_EQ(table.merge(N, N), N);
  EXPECT_EQ(table.merge(0, 2), 1u);
  EXPECT_EQ(table.merge(3, 1), 4u); // {t, u, v} appended
  EXPECT_EQ(table[4], (TagSet{t, u, v}));

  EXPECT_EQ(table.intersect(0, 2), N); // nothing in common
  EXPECT_EQ(table.intersect(4, 1), 1u);
  EXPECT_EQ(table.intersect(2, 2), 2u);
  EXPECT_EQ(table.intersect(N, 2), N);

  EXPECT_TRUE(table.matches(4, {kOne, a}));
  EXPECT_FALSE(table.matches(1, {kOne, a}));
  EXPECT_FALSE(table.matches(N, {kOne}));

  EXPECT_EQ(table.removeTagsFromSet(3, {kOne, a}), N);  // every tag matches
  EXPECT_EQ(table.removeTagsFromSet(1, {kOne, a}), 1u); // none matches
  EXPECT_EQ(table.removeTagsFromSet(4, {kOne, a}), 1u); // {u, v} exists
  EXPECT_EQ(table.removeTagsFromSet(N, {kOne, a}), N);
  EXPECT_EQ(table.size(), 5u);
}

// Test removeTags: changed sets are dropped, the map names the new indices.
TEST(TagSetTable, RemoveTagsCompacts) {
  const Tag ta{k, a}, tb{k, b};
  util::TagSetTable table;
  table.findOrAdd({ta});
  table.findOrAdd({ta, tb});
  std::vector<uint32_t> map;
  EXPECT_EQ(table.removeTags({kOne, b}, map), 1u);
  EXPECT_EQ(table.getSets(), (std::vector<TagSet>{{ta}}));
  EXPECT_EQ(map, (std::vector<uint32_t>{0, 0}));
  // Lookups still work after compaction.
  EXPECT_EQ(table.findOrAdd({ta}), 0u);
  EXPECT_EQ(table.findOrAdd({tb}), 1u);

  // Nothing matches: the table stays and the map is the identity.
  EXPECT_EQ(table.removeTags({kOne, c}, map), 0u);
  EXPECT_EQ(map, (std::vector<uint32_t>{0, 1}));
  // Every tag matches: all sets go, the map holds kNoTagSet.
  EXPECT_EQ(table.removeTags({kOne, kRun}, map), 2u);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(map, (std::vector<uint32_t>{N, N}));
  util::TagSetTable none;
  EXPECT_EQ(none.removeTags({kOne}, map), 0u);
  EXPECT_TRUE(map.empty());
}

Tag randomTag(std::mt19937& rng) {
  Tag tag{static_cast<uint32_t>(rng() % 2)};
  const size_t length = 1 + rng() % 3;
  for (size_t i = 0; i < length; ++i)
    tag.push_back(static_cast<uint32_t>(a + rng() % 3));
  return tag;
}

TagQuery randomQuery(std::mt19937& rng) {
  TagQuery query{static_cast<uint32_t>(rng() % 3 == 0 ? 0u : kOne)};
  const size_t length = rng() % 3;
  for (size_t i = 0; i < length; ++i) {
    const uint32_t r = static_cast<uint32_t>(rng() % 6);
    query.push_back(r == 0 ? kOne : r == 1 ? kRun : a + r % 3);
  }
  return query;
}

// Test that random sequences of mixed operations give the indices and tables
// of the literal in-order scans.
TEST(TagSetTable, MatchesInOrderScanModel) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    util::TagSetTable table;
    vrdtest::NaiveTagSetTable model;
    auto anyIndex = [&] {
      return (model.mSets.empty() || rng() % 8 == 0) ? N : static_cast<uint32_t>(rng() % model.mSets.size());
    };
    for (int step = 0; step < 400; ++step) {
      const unsigned op = rng() % 7;
      const uint32_t i = anyIndex(), j = anyIndex();
      switch (op) {
      case 0: {
        const Tag t = randomTag(rng);
        ASSERT_EQ(table.addTag(i, t), model.addTag(i, t));
        break;
      }
      case 1: ASSERT_EQ(table.merge(i, j), model.merge(i, j)); break;
      case 2: ASSERT_EQ(table.intersect(i, j), model.intersect(i, j)); break;
      case 3: {
        TagSet s;
        for (unsigned n = rng() % 4; n > 0; --n)
          s.push_back(randomTag(rng));
        std::sort(s.begin(), s.end());
        s.erase(std::unique(s.begin(), s.end()), s.end());
        ASSERT_EQ(table.findOrAdd(s), model.findOrAdd(s));
        break;
      }
      case 4: {
        const TagQuery q = randomQuery(rng);
        ASSERT_EQ(table.matches(i, q), model.matches(i, q));
        ASSERT_EQ(table.removeTagsFromSet(i, q), model.removeTagsFromSet(i, q));
        break;
      }
      case 5:
        if (rng() % 4 == 0) {
          const TagQuery q = randomQuery(rng);
          std::vector<uint32_t> ours, theirs;
          ASSERT_EQ(table.removeTags(q, ours), model.removeTags(q, theirs));
          ASSERT_EQ(ours, theirs);
        }
        break;
      default: {
        // Chained additions: the inner result feeds the outer look-up.
        const Tag t = randomTag(rng), u = randomTag(rng);
        const uint32_t ours = table.addTag(table.addTag(i, t), u);
        ASSERT_EQ(ours, model.addTag(model.addTag(i, t), u));
        break;
      }
      }
      ASSERT_EQ(table.getSets(), model.mSets) << "seed " << seed << " step " << step;
    }
  }
}

} // namespace
