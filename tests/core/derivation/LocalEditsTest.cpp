//===- tests/core/derivation/LocalEditsTest.cpp - Local-edit tree ---------===//
#include "core/derivation/LocalEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::wstring kPrefix = L"/shapeTree/localEdits/";

std::string narrow(const std::wstring& s) {
  return std::string(s.begin(), s.end());
}

LocalEditNode* decode(LocalEditNode& root, const std::wstring& path, std::wstring* name = nullptr) {
  std::wstring out;
  LocalEditNode* node = LocalEdits::decodeKey(root, kPrefix + path, out);
  if (name != nullptr)
    *name = out;
  return node;
}

// Test that a key without a rule-level part gets the rule-level path (0), and
// that keys with one, or without ';', stay as they are.
TEST(LocalEdits, NormalizeKey) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {kPrefix + L"0;h", kPrefix + L"0;(0);h"},
      {kPrefix + L"0.2;(0.3.1);h", kPrefix + L"0.2;(0.3.1);h"},
      {kPrefix + L"0;(1);a;b", kPrefix + L"0;(1);a;(0);b"},
      {kPrefix + L"noSemicolon", kPrefix + L"noSemicolon"},
      {L";h", L";h"},
  };
  for (const auto& [key, expected] : cases)
    EXPECT_EQ(LocalEdits::normalizeKey(key), expected) << narrow(key);
}

// Test that the simplest key addresses the root shape at the tracker's root
// node, and that a key with a rule-level part addresses exactly its element.
TEST(LocalEdits, DecodeAndMatchPaths) {
  LocalEditNode root;
  std::wstring name;
  LocalEditNode* atRoot = decode(root, L"0;h", &name);
  ASSERT_NE(atRoot, nullptr);
  EXPECT_EQ(name, L"h");
  ASSERT_NE(atRoot->mValues, nullptr);
  EXPECT_EQ(LocalEdits::match(root, {0}, {0}), std::vector<const LocalEditNode*>{atRoot});
  EXPECT_TRUE(LocalEdits::match(root, {0}, {1}).empty());
  EXPECT_TRUE(LocalEdits::match(root, {1}, {0}).empty());

  LocalEditNode deep;
  LocalEditNode* child = decode(deep, L"0.2;(0.3.1);h", &name);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(name, L"h");
  EXPECT_EQ(LocalEdits::match(deep, {0, 2}, {0, 3, 1}), std::vector<const LocalEditNode*>{child});
  const std::vector<std::pair<std::vector<uint32_t>, std::vector<uint32_t>>> misses = {
      {{0, 1}, {0, 3, 1}}, {{0, 3}, {0, 3, 1}}, {{0, 2}, {0, 3, 2}}, {{0}, {0, 3, 1}}, {{0, 2, 0}, {0, 3, 1}}};
  for (const auto& [shapePath, nodePath] : misses)
    EXPECT_TRUE(LocalEdits::match(deep, shapePath, nodePath).empty());

  // Without a node path the shape's rule-level nodes are the results; a shape
  // node without any gives one empty result.
  const LocalEditNode* ruleLevelFirst = deep.mChildren[0]->mChildren[0]->mRuleLevel->mChildren[0].get();
  EXPECT_EQ(LocalEdits::match(deep, {0, 2}, {}), std::vector<const LocalEditNode*>{ruleLevelFirst});
  EXPECT_EQ(LocalEdits::match(deep, {0}, {}), std::vector<const LocalEditNode*>{nullptr});
}

// Test ranges, which compare unsigned, and exact indices, which read leading
// digits as "%d" does.
TEST(LocalEdits, IndexTokens) {
  struct Case {
    const wchar_t* token;
    std::vector<uint32_t> matching;
  };
  const Case cases[] = {
      {L"[2:4]", {2, 3, 4}},
      {L"[4:2]", {}},
      {L"[-1:3]", {}},
      {L"3abc", {3}},
      {L" +3", {3}},
      {L"-1", {0xFFFFFFFFu}},
      {L"*", {0, 1, 2, 3, 4, 5, 0xFFFFFFFFu}},
  };
  const uint32_t probes[] = {0, 1, 2, 3, 4, 5, 0xFFFFFFFFu};
  for (const Case& c : cases) {
    LocalEditNode root;
    ASSERT_NE(decode(root, std::wstring(L"0.") + c.token + L";h"), nullptr) << narrow(c.token);
    std::vector<uint32_t> matched;
    for (uint32_t e : probes)
      if (!LocalEdits::match(root, {0, e}, {0}).empty())
        matched.push_back(e);
    EXPECT_EQ(matched, c.matching) << narrow(c.token);
  }
}

// Test that malformed keys answer none and leave no values behind, and that
// the well-formed keys decoded around them still apply.
TEST(LocalEdits, MalformedKeys) {
  const std::wstring malformed[] = {kPrefix + L"0.[2];h",  kPrefix + L"0.[a:b];h",       kPrefix + L"0.[1:2:3];h",
                                    kPrefix + L"0.x;h",    kPrefix + L"0.99999999999;h", kPrefix + L"0",
                                    kPrefix + L"0);(1);h", kPrefix + L"0;();h",          L"/other/0;h"};
  LocalEditNode root;
  std::wstring name;
  ASSERT_NE(decode(root, L"0.1;a"), nullptr);
  for (const std::wstring& key : malformed)
    EXPECT_EQ(LocalEdits::decodeKey(root, key, name), nullptr) << narrow(key);
  ASSERT_NE(decode(root, L"0.2;b"), nullptr);
  EXPECT_EQ(LocalEdits::match(root, {0, 1}, {0}).size(), 1u);
  EXPECT_EQ(LocalEdits::match(root, {0, 2}, {0}).size(), 1u);
  for (uint32_t e : {0u, 3u, 99u})
    for (const LocalEditNode* node : LocalEdits::match(root, {0, e}, {0}))
      EXPECT_TRUE(node == nullptr || node->mValues != nullptr);
}

// Test that keys share the nodes of their common levels and that two keys
// ending at one node share its values record.
TEST(LocalEdits, SharedPrefixes) {
  LocalEditNode root;
  LocalEditNode* a = decode(root, L"0.1;(0.2);a");
  LocalEditNode* b = decode(root, L"0.1;(0.2);b");
  LocalEditNode* c = decode(root, L"0.1;(0.3);c");
  LocalEditNode* d = decode(root, L"0.[1:1];(0.2);d");
  ASSERT_TRUE(a && b && c && d);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, d);
  ASSERT_EQ(root.mChildren.size(), 1u);
  const LocalEditNode& zero = *root.mChildren[0];
  ASSERT_EQ(zero.mChildren.size(), 2u); // exact 1, range 1..1
  ASSERT_EQ(zero.mChildren[0]->mRuleLevel->mChildren.size(), 1u);
  EXPECT_EQ(zero.mChildren[0]->mRuleLevel->mChildren[0]->mChildren.size(), 2u);
}

// Test the result order: through '*' after exact and range matches, and among
// those a later child's results first.
TEST(LocalEdits, ResultOrder) {
  LocalEditNode root;
  LocalEditNode* any = decode(root, L"0.*;x");
  LocalEditNode* exact = decode(root, L"0.2;x");
  LocalEditNode* range = decode(root, L"0.[1:3];x");
  LocalEditNode* anyInRule = decode(root, L"0.2;(0.*);x");
  LocalEditNode* exactInRule = decode(root, L"0.2;(0.5);x");
  ASSERT_TRUE(any && exact && range && anyInRule && exactInRule);
  EXPECT_EQ(LocalEdits::match(root, {0, 2}, {0}), (std::vector<const LocalEditNode*>{range, exact, any}));
  EXPECT_EQ(LocalEdits::match(root, {0, 2}, {0, 5}), (std::vector<const LocalEditNode*>{exactInRule, anyInRule}));
  EXPECT_EQ(LocalEdits::match(root, {0, 9}, {0}), (std::vector<const LocalEditNode*>{any}));
}

} // namespace
