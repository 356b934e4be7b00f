//===- tests/core/derivation/TagsTest.cpp - Tag texts, queries and auto-tags ===//
#include "core/derivation/AutoTags.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/TagNameTable.h"
#include "core/derivation/TagUtils.h"

#include "support/Thrown.h"

#include "util/RuntimeErrorST.h"
#include "util/TagSetTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::wstring kTagWarning =
    L"Tag contains reserved wildcard characters ('?', '*'). The corresponding characters were filtered out.";
const std::wstring kQueryWarning =
    L"Tag query contains illegally placed wildcard characters ('?', '*'). The corresponding characters were "
    L"filtered out.";

util::Tag tagOf(TagNameTable& table, const std::wstring& text, uint32_t kind = TagUtils::kUserTag) {
  util::Tag tag;
  TagUtils::parseTag(table, text, tag, kind, nullptr);
  return tag;
}

util::TagQuery queryOf(TagNameTable& table, const std::wstring& text) {
  util::TagQuery query;
  TagUtils::filterTagQuery(table, text, query, nullptr);
  return query;
}

/// The matching rule of tag queries written out step by step as the
/// system's description gives it, independent of the library's function.
bool describedMatch(const util::Tag& t, const util::TagQuery& q) {
  const std::size_t m = t.size();
  const std::size_t k = q.size();
  if (m < k)
    return false;
  std::size_t i = 0, j = 0;
  std::size_t r = m, s = 0;
  for (;;) {
    if (j == k)
      return true;
    if (i < m && (q[j] == t[i] || q[j] == util::kTagQueryAnyOne)) {
      ++i;
      ++j;
      continue;
    }
    if (q[j] == util::kTagQueryAnyRun) {
      while (q[j] == util::kTagQueryAnyRun) {
        ++j;
        if (i == m)
          return false;
        ++i;
        if (j == k)
          return true;
      }
      const uint32_t c = q[j];
      if (c != util::kTagQueryAnyOne)
        while (i < m && t[i] != c)
          ++i;
      r = i;
      s = j - 1;
      continue;
    }
    if (i == m || r == m)
      return false;
    i = r;
    j = s;
  }
}

/// The element list as tokens "<value>,".
std::string tokens(const std::vector<uint32_t>& values) {
  std::string out;
  for (uint32_t v : values)
    out += std::to_string(v) + ",";
  return out;
}

/// A regular expression over those tokens: "?" one token, "*" one or more,
/// a leading part of the tag (any kind: the query's first element is "?").
class RegexOracle {
public:
  bool matches(const util::Tag& tag, const util::TagQuery& query) {
    auto found = mCache.find(query);
    if (found == mCache.end()) {
      std::string pattern = "^";
      for (uint32_t v : query)
        pattern += v == util::kTagQueryAnyOne   ? "[0-9]+,"
                   : v == util::kTagQueryAnyRun ? "(?:[0-9]+,)+"
                                                : std::to_string(v) + ",";
      found = mCache.emplace(query, std::regex(pattern)).first;
    }
    return std::regex_search(tokens(tag), found->second);
  }

private:
  std::map<util::TagQuery, std::regex> mCache;
};

} // namespace

// Test the parsing of tag and query texts: empty components, the filtered
// wildcard characters with their warnings, the query's wildcards and kind,
// and the text form of a tag.
TEST(TagsTest, ParsingAndWarnings) {
  TagNameTable table;
  const util::Tag ab = tagOf(table, L"a..b");
  ASSERT_EQ(ab.size(), 4u) << "kind and three components";
  EXPECT_EQ(*table.text(ab[2]), L"");
  const util::Tag trailing = tagOf(table, L"a.");
  ASSERT_EQ(trailing.size(), 3u);
  EXPECT_EQ(trailing[1], ab[1]);
  EXPECT_EQ(trailing[2], ab[2]) << "the empty component";
  EXPECT_EQ(tagOf(table, L"").size(), 2u) << "one empty component";

  struct Case {
    const wchar_t* mText;
    bool mQuery;
    const wchar_t* mStoredAs;
    std::wstring mWarning;
  };
  const Case cases[] = {
      {L"a*b", false, L"ab", kTagWarning}, {L"a.?", false, L"a.", kTagWarning},        {L"a.b", false, L"a.b", L""},
      {L"a*", true, L"a", kQueryWarning},  {L"a.?b.**", true, L"a.b.", kQueryWarning}, {L"a.?.*", true, nullptr, L""},
  };
  for (const Case& c : cases) {
    const std::string name(c.mText, c.mText + std::wcslen(c.mText));
    std::wstring warning;
    std::vector<uint32_t> out;
    if (c.mQuery)
      TagUtils::filterTagQuery(table, c.mText, out, &warning);
    else
      TagUtils::parseTag(table, c.mText, out, TagUtils::kUserTag, &warning);
    EXPECT_EQ(warning, c.mWarning) << name;
    ASSERT_FALSE(out.empty()) << name;
    EXPECT_EQ(out[0], c.mQuery ? util::kTagQueryAnyOne : TagUtils::kUserTag) << name;
    if (c.mStoredAs != nullptr) {
      EXPECT_EQ(table.toString(out), c.mStoredAs) << name;
    }
  }
  EXPECT_EQ(queryOf(table, L"a.?.*"), (util::TagQuery{util::kTagQueryAnyOne, tagOf(table, L"a")[1],
                                                      util::kTagQueryAnyOne, util::kTagQueryAnyRun}));
  EXPECT_EQ(table.toString(util::Tag{0}), L"");
  EXPECT_EQ(table.toString(util::Tag{}), L"");
  EXPECT_EQ(table.toString(tagOf(table, L"roof.side.outer", TagUtils::kAutoTag)), L"roof.side.outer");
}

// Test the matching rule on the cases it is known by: one- and many-
// component wildcards, prefixes, the star taking one more element after a
// later mismatch, and both kinds matched by every query.
TEST(TagsTest, QueriesMatch) {
  TagNameTable table;
  struct Case {
    const wchar_t* mQuery;
    const wchar_t* mTag;
    bool mMatches;
  };
  const Case cases[] = {
      {L"?", L"x", true},
      {L"*", L"x", true},
      {L"?", L"x.y", true},
      {L"a.?.c", L"a.b.c", true},
      {L"a.?.c", L"a.b.c.d", true},
      {L"a.?.c", L"a.c", false},
      {L"a.*.c", L"a.b.c", true},
      {L"a.*.c", L"a.b.x.c", true},
      {L"a.*.c", L"a.c.x.c", true},
      {L"a.*.c", L"a.c", false},
      {L"a.*.c.d", L"a.c.c.d", true},
      {L"a.*.c.d", L"a.c.x.c.d", true},
      {L"roof", L"roof", true},
      {L"roof", L"roof.side", true},
      {L"roof", L"roof.side.outer", true},
      {L"roof.*", L"roof.side", true},
      {L"roof.*", L"roof", false},
      {L"*.side", L"roof.side", true},
      {L"*.side", L"roof.side.outer", true},
      {L"*.side", L"side", false},
      {L"roof.side", L"roof", false},
  };
  for (const Case& c : cases)
    for (const uint32_t kind : {TagUtils::kUserTag, TagUtils::kAutoTag}) {
      const util::Tag tag = tagOf(table, c.mTag, kind);
      const util::TagQuery query = queryOf(table, c.mQuery);
      EXPECT_EQ(util::tagMatchesQuery(tag, query), c.mMatches)
          << std::string(c.mQuery, c.mQuery + std::wcslen(c.mQuery)) << " on "
          << std::string(c.mTag, c.mTag + std::wcslen(c.mTag)) << " kind " << kind;
    }
  EXPECT_NE(tagOf(table, L"roof"), tagOf(table, L"roof", TagUtils::kAutoTag)) << "the kinds differ";
  EXPECT_FALSE(util::tagMatchesQuery(util::Tag{0}, queryOf(table, L"?"))) << "no component";
}

// Test the library's matching function, the rule written out from its
// description and a regular-expression oracle over tokens on 100,000
// random pairs over three names, the empty name and both wildcards.
TEST(TagsTest, ThreeMatchersAgree) {
  std::mt19937 random(20261228);
  std::uniform_int_distribution<int> length(0, 5);
  std::uniform_int_distribution<int> name(0, 3);
  std::uniform_int_distribution<int> element(0, 5);
  RegexOracle oracle;
  int matched = 0;
  for (int trial = 0; trial < 100000; ++trial) {
    util::Tag tag{static_cast<uint32_t>(random() % 2)};
    for (int n = length(random); n > 0; --n)
      tag.push_back(static_cast<uint32_t>(name(random)));
    util::TagQuery query{util::kTagQueryAnyOne};
    for (int n = length(random) % 5; n > 0; --n) {
      const int e = element(random);
      query.push_back(e == 4 ? util::kTagQueryAnyOne : e == 5 ? util::kTagQueryAnyRun : static_cast<uint32_t>(e));
    }
    const bool described = describedMatch(tag, query);
    const bool landed = util::tagMatchesQuery(tag, query);
    const bool expected = oracle.matches(tag, query);
    matched += expected ? 1 : 0;
    ASSERT_EQ(landed, described) << "trial " << trial << " tag " << tokens(tag) << " query " << tokens(query);
    ASSERT_EQ(described, expected) << "trial " << trial << " tag " << tokens(tag) << " query " << tokens(query);
  }
  EXPECT_GT(matched, 10000) << "the pairs must match often enough to test";
  EXPECT_LT(matched, 90000);
}

// Test the auto-tag list: 29 tags of kind 1 in enumeration order, the
// process-wide table's first 19 texts, and the text and ids of two entries.
TEST(TagsTest, AutoTagList) {
  const AutoTags& autoTags = AutoTags::getNames();
  ASSERT_EQ(autoTags.mTags.size(), 29u);
  for (const util::Tag& tag : autoTags.mTags) {
    ASSERT_GE(tag.size(), 2u);
    EXPECT_EQ(tag[0], TagUtils::kAutoTag);
  }
  const wchar_t* const first[] = {L"extrude", L"bottom",  L"side",  L"outer", L"inner",     L"top",      L"taper",
                                  L"roof",    L"setback", L"front", L"back",  L"remainder", L"envelope", L"base",
                                  L"slope",   L"bool",    L"A",     L"B",     L"cut"};
  ASSERT_EQ(autoTags.mNames.size(), 19u);
  for (uint32_t id = 0; id < 19; ++id)
    EXPECT_EQ(*autoTags.mNames.text(id), first[id]) << id;
  EXPECT_EQ(autoTags.mNames.toString(autoTags.mTags[26]), L"bool.A");
  EXPECT_EQ(autoTags.mTags[11], (util::Tag{1, 7, 2, 3})) << "roof.side.outer";
  EXPECT_EQ(autoTags.mNames.toString(autoTags.mTags[21]), L"envelope.side.base");
  EXPECT_EQ(&AutoTags::getNames(), &autoTags) << "built once";
}

// Test that building from enumerations without "AutoTag", or with a value
// missing, fails with the registry's text.
TEST(TagsTest, AutoTagsNeedTheirEnumeration) {
  AutoTags::Enumerations none{{L"Other", {{L"x", 0}}}};
  AutoTags first;
  EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] { AutoTags::build(first, none); }),
            "No enum 'AutoTag' found in map!");
  AutoTags::Enumerations gap{{L"AutoTag", {}}};
  for (int32_t v = 0; v < 29; ++v)
    if (v != 17)
      gap[L"AutoTag"][L"t" + std::to_wstring(v)] = v;
  AutoTags second;
  EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] { AutoTags::build(second, gap); }),
            "No enum 'AutoTag' found in map!");
  gap[L"AutoTag"][L"x$y"] = 17;
  AutoTags third;
  AutoTags::build(third, gap);
  EXPECT_EQ(third.mNames.toString(third.mTags[17]), L"x.y");
}

// Test the context's table: the auto-tags' ids hold in it, and the user
// tags interned there stay out of the process-wide table.
TEST(TagsTest, ContextTableCopiesTheAutoTags) {
  DerivationContext context;
  TagNameTable& table = context.getAutoTags();
  EXPECT_EQ(&context.getAutoTags(), &table);
  EXPECT_EQ(tagOf(table, L"roof.side.outer", TagUtils::kAutoTag), AutoTags::getNames().mTags[11]);
  const util::Tag user = tagOf(table, L"wall.window");
  EXPECT_GE(user[1], 19u);
  EXPECT_EQ(AutoTags::getNames().mNames.size(), 19u);
}

// Test interning from 8 threads into one context table: overlapping texts
// get dense ids, each text once, and every thread the same id for a text.
TEST(TagsTest, ConcurrentInterning) {
  DerivationContext context;
  TagNameTable& table = context.getAutoTags();
  const std::size_t before = table.size();
  constexpr int kThreads = 8;
  constexpr int kInterns = 10000;
  std::vector<std::map<std::wstring, uint32_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<uint32_t>(t));
      for (int n = 0; n < kInterns; ++n) {
        const std::wstring text = L"t" + std::to_wstring(random() % 2000);
        const uint32_t id = table.intern(text);
        const auto [at, fresh] = seen[static_cast<std::size_t>(t)].emplace(text, id);
        if (!fresh && at->second != id)
          ADD_FAILURE() << "an id changed";
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  std::map<std::wstring, uint32_t> all;
  for (const auto& part : seen)
    for (const auto& [text, id] : part) {
      const auto [at, fresh] = all.emplace(text, id);
      EXPECT_EQ(at->second, id) << "equal texts, equal ids";
    }
  EXPECT_EQ(table.size(), before + all.size()) << "each text once";
  std::set<uint32_t> ids;
  for (const auto& [text, id] : all) {
    ids.insert(id);
    EXPECT_EQ(*table.text(id), text);
  }
  EXPECT_EQ(ids.size(), all.size());
  EXPECT_EQ(*ids.begin(), before);
  EXPECT_EQ(*ids.rbegin(), table.size() - 1) << "dense ids";
}
