//===- tests/core/resolvemap/KeySearchTest.cpp - The key search language --===//
#include "core/resolvemap/ResolveMapFixtures.h"

#include "core/logging/RecordingLogHandler.h"
#include "core/resolvemap/KeySearch.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::Entries;
using vrdtest::makeMap;
using vrdx::KeySearchTerm;

struct TokenCase {
  const wchar_t* query;
  std::vector<KeySearchTerm> terms;
};

// Test that the tokeniser emits a term at every unquoted blank, toggles the two
// quote flags independently and moves the value into the field at "=".
TEST(KeySearch, TokenizesQueries) {
  const std::vector<TokenCase> cases = {
      {L"", {}},
      {L"Ext=", {}},
      {L" ", {{L"", L""}}},
      {L"a  b", {{L"", L"a"}, {L"", L""}, {L"", L"b"}}},
      {L"a\tb\nc\rd", {{L"", L"a"}, {L"", L"b"}, {L"", L"c"}, {L"", L"d"}}},
      {L"Ext=obj Name=house*", {{L"Ext", L"obj"}, {L"Name", L"house*"}}},
      {L"\"my file.png\"", {{L"", L"my file.png"}}},
      {L"Name=\"a b\"", {{L"Name", L"a b"}}},
      {L"'x y'", {{L"", L"x y"}}},
      {L"\"a=b c\"", {{L"a", L"b c"}}},
      {L"a=b=c", {{L"b", L"c"}}},
      // The single quote inside double quotes stays open afterwards.
      {L"\"it's x\" y", {{L"", L"its x"}, {L"", L" y"}}},
      {L"\"\"", {{L"", L""}}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "query #" << std::wstring(c.query).size());
    EXPECT_EQ(c.terms, vrdx::tokenizeKeySearchQuery(c.query));
  }
}

struct RegexCase {
  const wchar_t* project;
  const wchar_t* field;
  const wchar_t* value;
  const wchar_t* expression;
};

// Test the expression text of each field, the wildcard translation, the "$"
// escape and the quoting of the project.
TEST(KeySearch, MakesExpressions) {
  const std::vector<RegexCase> cases = {
      {L"", L"", L"*.jpg", L"(assets/.*[.]jpg)|([^/].*[.]jpg)|(.*[.]jpg)"},
      {L"", L"Path", L"a?.png", L"a.[.]png"},
      {L"", L"Name", L"house*", L".*/(house.*)|(house.*)"},
      {L"", L"Ext", L"obj", L".*[.]obj"},
      {L"", L"Project", L"City", L"/City/.*"},
      {L"", L"Other", L"$.*JPG", L"(assets/.*JPG)|([^/].*JPG)|(.*JPG)"},
      {L"", L"", L"", L"(assets/)|([^/])|()"},
      {L"City", L"", L"a", L"(/City/assets/a)|(/City/a)|(a)"},
      {L"City", L"Path", L"a", L"a"},
      {L"my.city", L"", L"a", L"(/my\\.city/assets/a)|(/my\\.city/a)|(a)"},
      {L"^a$|b(c)[d]{e}*+?\\", L"", L"a",
       L"(/\\^a\\$\\|b\\(c\\)\\[d\\]\\{e\\}\\*\\+\\?\\\\/assets/a)|(/\\^a\\$\\|b\\(c\\)\\[d\\]\\{e\\}\\*\\+\\?\\\\/"
       L"a)|(a)"},
  };
  for (const RegexCase& c : cases) {
    std::vector<std::wstring> expressions{L"earlier"};
    vrdx::makeKeySearchRegex(c.project, expressions, c.field, c.value);
    ASSERT_EQ(2u, expressions.size());
    EXPECT_EQ(std::wstring(c.expression), expressions[1]);
  }
}

struct SearchCase {
  const char* name;
  Entries downstream; // empty: no downstream map
  Entries entries;
  const wchar_t* project;
  const wchar_t* query;
  const wchar_t* joined;
};

// Values never used twice, so that no two keys share a URI unless a case says
// so.
Entries files(std::initializer_list<const wchar_t*> keys) {
  static int next = 0;
  Entries entries;
  for (const wchar_t* key : keys)
    entries.emplace_back(key, L"file:/C:/f" + std::to_wstring(next++) + L".bin");
  return entries;
}

std::vector<SearchCase> searchCases() {
  return {
      {"empty query finds every key", {}, files({L"b.jpg", L"A.png", L"c/d.obj"}), L"", L"", L"A.png;b.jpg;c/d.obj;"},
      {"a field without value is no term", {}, files({L"b.jpg", L"A.png"}), L"", L"Ext=", L"A.png;b.jpg;"},
      {"one blank is one empty term", {}, files({L"assets/", L"x", L"/", L"ab", L""}), L"", L" ", L";assets/;x;"},
      {"wildcards",
       {},
       files({L"assets/a.jpg", L"b.jpg", L"x/c.jpg", L"d.png", L"ejpg"}),
       L"",
       L"*.jpg",
       L"assets/a.jpg;b.jpg;x/c.jpg;"},
      {"all terms must match",
       {},
       files({L"models/house1.obj", L"models/house1.fbx", L"models/villa.obj", L"houses/a.obj"}),
       L"",
       L"Ext=obj Name=house*",
       L"houses/a.obj;models/house1.obj;"},
      {"Project field",
       {},
       files({L"/City/x", L"/City/assets/y.png", L"/Cityscape/x", L"City/x"}),
       L"",
       L"Project=City",
       L"/City/assets/y.png;/City/x;"},
      {"Path keeps the dot literal",
       {},
       files({L"assets/a.jpg", L"assets/aXjpg"}),
       L"",
       L"Path=assets/a.jpg",
       L"assets/a.jpg;"},
      {"$ gives a regular expression as written", {}, files({L"a.JPG", L"a.jpg"}), L"", L"$.*JPG", L"a.JPG;"},
      {"an empty middle term finds nothing", {}, files({L"a", L"b", L"ab", L"a b"}), L"", L"a  b", L""},
      {"double quotes keep a blank",
       {},
       files({L"my file.png", L"my", L"file.png"}),
       L"",
       L"\"my file.png\"",
       L"my file.png;"},
      {"quoted name", {}, files({L"x/a b", L"a b", L"a", L"b"}), L"", L"Name=\"a b\"", L"a b;x/a b;"},
      {"case duplicates keep the first inserted", files({L"Assets/A.jpg"}), files({L"assets/a.jpg"}), L"", L"*.jpg",
       L"Assets/A.jpg;"},
      {"case duplicates keep the first inserted, reversed", files({L"assets/a.jpg"}), files({L"Assets/A.jpg"}), L"",
       L"*.jpg", L"assets/a.jpg;"},
      {"absolute over relative, relative downstream", files({L"assets/a.jpg"}), files({L"/City/assets/a.jpg"}), L"",
       L"*.jpg", L"/City/assets/a.jpg;"},
      {"absolute over relative, absolute downstream", files({L"/City/assets/a.jpg"}), files({L"assets/a.jpg"}), L"",
       L"*.jpg", L"/City/assets/a.jpg;"},
      {"relative key replaced through a shared URI",
       {},
       {{L"assets/t.png", L"file:/C:/t.png"}, {L"/City/assets/t.png", L"file:/C:/t.png"}},
       L"",
       L"Path=assets/t.png",
       L"/City/assets/t.png;"},
      {"no replacement with three keys on the URI",
       {},
       {{L"assets/t.png", L"file:/C:/t.png"},
        {L"/City/assets/t.png", L"file:/C:/t.png"},
        {L"other/t.png", L"file:/C:/t.png"}},
       L"",
       L"Path=assets/t.png",
       L"assets/t.png;"},
      {"project alternatives",
       {},
       files({L"/City/assets/a.jpg", L"/Town/a.jpg", L"/City/a.jpg", L"x/a.jpg"}),
       L"City",
       L"a.jpg",
       L"/City/a.jpg;/City/assets/a.jpg;"},
      {"project with a dot is quoted",
       {},
       files({L"/myXcity/a.png", L"/my.city/a.png"}),
       L"my.city",
       L"a.png",
       L"/my.city/a.png;"},
      {"project with parentheses is quoted",
       {},
       files({L"/City (old)/assets/a.png", L"/City old/assets/a.png"}),
       L"City (old)",
       L"a.png",
       L"/City (old)/assets/a.png;"},
  };
}

// Test every search case end to end through the extension-API search.
TEST(KeySearch, SearchesKeys) {
  for (const SearchCase& c : searchCases()) {
    SCOPED_TRACE(c.name);
    auto downstream = c.downstream.empty() ? nullptr : makeMap(c.downstream);
    auto map = makeMap(c.entries, downstream.get());
    EXPECT_EQ(std::wstring(c.joined), map->searchKey(std::wstring(c.project), std::wstring(c.query)));
  }
}

// Test that the key list of a search holds the joined text's keys in order
// and that a repeated search answers the cached result itself.
TEST(KeySearch, ResultListAndSharing) {
  auto map = makeMap(files({L"b.jpg", L"A.jpg", L"c.png"}));
  const vrdx::KeySearchResult first = map->searchKeys(L"", L"*.jpg");
  ASSERT_EQ(2u, first.mKeys->size());
  EXPECT_EQ(L"A.jpg", *first.mKeys->at(0));
  EXPECT_EQ(L"b.jpg", *first.mKeys->at(1));
  EXPECT_EQ(L"A.jpg;b.jpg;", *first.mJoined);
  const vrdx::KeySearchResult second = map->searchKeys(L"", L"*.jpg");
  EXPECT_EQ(first.mJoined.get(), second.mJoined.get());
  EXPECT_EQ(first.mKeys.get(), second.mKeys.get());
}

// Test that the result order folds only A-Z, also under a German global
// locale, where the C library would fold "Ä" as well.
TEST(KeySearch, OrderFoldsOnlyAscii) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scope(*german);
  auto downstream = makeMap(files({L"\u00C4.jpg", L"B.jpg"}));
  auto map = makeMap(files({L"\u00E4.jpg", L"a.jpg", L"b.jpg"}), downstream.get());
  EXPECT_EQ(L"a.jpg;B.jpg;\u00C4.jpg;\u00E4.jpg;", map->searchKey(std::wstring(), std::wstring(L"*.jpg")));
}

// Test the host copy: the text is cut to the capacity but the status stays 0
// and the size is the whole text's.
TEST(KeySearch, HostSearchCutsWithoutStatus) {
  auto map = makeMap(files({L"ab", L"cd", L"xyz/w"}));
  wchar_t buffer[3] = {L'x', L'x', L'x'};
  size_t size = 3;
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(buffer, map->searchKey(L"", L"??", buffer, &size, &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(7u, size);
  EXPECT_EQ(std::wstring(L"ab"), std::wstring(buffer));

  wchar_t large[16];
  size = 16;
  EXPECT_EQ(large, map->searchKey(L"", L"??", large, &size, &status));
  EXPECT_EQ(std::wstring(L"ab;cd;"), std::wstring(large));
  EXPECT_EQ(7u, size);

  size = 0;
  EXPECT_EQ(nullptr, map->searchKey(L"", L"??", nullptr, &size, &status));
  EXPECT_EQ(7u, size);
  EXPECT_EQ(vrd::STATUS_OK, status);
}

// Test that an invalid regular expression is logged with the whole query,
// gives status 1 and an empty text at the host, throws at the extension API,
// and is not cached.
TEST(KeySearch, InvalidRegexIsReportedEveryTime) {
  vrdtest::RecordingLogHandler handler({vrd::LOG_ERROR});
  vrdtest::ScopedLogHandler scope(handler);
  auto downstream = makeMap(files({L"a"}));
  auto map = makeMap(files({L"b"}), downstream.get());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    handler.clear();
    wchar_t buffer[8] = {L'x', L'x'};
    size_t size = 8;
    vrd::Status status = vrd::STATUS_OK;
    EXPECT_EQ(nullptr, map->searchKey(L"", L"(", buffer, &size, &status));
    EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
    EXPECT_EQ(L'\0', buffer[0]);
    EXPECT_EQ(1u, size);
    const std::vector<std::wstring> lines = handler.texts();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"The regexp ( is invalid!", lines[0]);
    EXPECT_EQ(0u, lines[1].find(L"ResolveMapImpl::searchKey failed, exception caught: '"));
  }

  handler.clear();
  EXPECT_THROW(map->searchKey(std::wstring(L"p"), std::wstring(L"x (")), std::runtime_error);
  EXPECT_EQ((std::vector<std::wstring>{L"The regexp x ( is invalid!"}), handler.texts());
}

// Test the search cache: a hit compiles nothing, the least recently used of 64
// searches is evicted by the 65th, and a hit moves a search to the front.
TEST(KeySearch, CacheKeepsTheRecentSearches) {
  auto downstream = makeMap(files({L"d0"}));
  auto map = makeMap(files({L"q0", L"q1"}), downstream.get());
  auto query = [](int i) { return L"q" + std::to_wstring(i); };
  auto compilationsOf = [&](int i) {
    const size_t before = vrdx::keySearchRegexCompilations();
    map->searchKey(std::wstring(), query(i));
    return vrdx::keySearchRegexCompilations() - before;
  };

  // One expression per map of the chain.
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(2u, compilationsOf(i));
  EXPECT_EQ(0u, compilationsOf(0));  // q0 moves to the front; q1 is now the oldest
  EXPECT_EQ(2u, compilationsOf(64)); // evicts q1
  EXPECT_EQ(0u, compilationsOf(0));
  EXPECT_EQ(0u, compilationsOf(2));
  EXPECT_EQ(2u, compilationsOf(1)); // evicts q3
  EXPECT_EQ(2u, compilationsOf(3));
  // The project is part of the cache key.
  const size_t before = vrdx::keySearchRegexCompilations();
  map->searchKey(std::wstring(L"P"), query(0));
  EXPECT_EQ(2u, vrdx::keySearchRegexCompilations() - before);
}

} // namespace
