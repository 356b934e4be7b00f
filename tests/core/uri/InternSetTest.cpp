//===- tests/core/uri/InternSetTest.cpp - One shard's stored texts --------===//
#include "core/uri/InternSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using vrdx::InternNode;
using vrdx::InternSet;
using vrdx::InternTable;

// Test that a few thousand random inserts, erases and look-ups give the same
// answers as a plain map, with hashes drawn from a small set so that texts
// share probe runs (erased slots inside and at the end of runs, growth, and
// shrinking once most texts are gone), and with so few texts that the set
// keeps moving between its own slots and an array.
TEST(InternSet, SameAnswersAsAPlainMap) {
  struct Case {
    const char* name;
    size_t distinctHashes; // how many hash values the texts share
    size_t texts;          // how many different texts come and go
  };
  const Case cases[] = {
      {"one hash for all", 1, 40},
      {"few hashes", 5, 200},
      {"many hashes", 1u << 20, 600},
      {"few texts", 1u << 20, 5},
      {"few texts, one hash", 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    std::vector<std::unique_ptr<InternNode>> nodes;
    for (size_t i = 0; i < c.texts; ++i) {
      const std::wstring text = L"text" + std::to_wstring(i);
      const size_t hash = std::hash<std::wstring>()(text) % c.distinctHashes * 0x100000001b3u;
      nodes.push_back(std::make_unique<InternNode>(text, hash, InternTable::Strings, false));
    }
    InternSet set;
    std::unordered_map<std::wstring, InternNode*> plain;
    for (int step = 0; step < 4000; ++step) {
      // Mostly adding in the first half, mostly removing in the second.
      const bool adding = std::uniform_int_distribution<int>(0, 3)(random) != 0 ? step < 2000 : step >= 2000;
      InternNode* node = nodes[std::uniform_int_distribution<size_t>(0, c.texts - 1)(random)].get();
      const bool held = plain.count(node->mText) != 0;
      if (adding && !held) {
        set.insert(node);
        plain.emplace(node->mText, node);
      } else if (!adding && held) {
        set.erase(node);
        plain.erase(node->mText);
      }
      ASSERT_EQ(plain.size(), set.size());
      if (step % 97 == 0)
        for (const auto& candidate : nodes) {
          const auto it = plain.find(candidate->mText);
          ASSERT_EQ(it == plain.end() ? nullptr : it->second, set.find(candidate->mText, candidate->mHash))
              << "step " << step;
        }
    }
    for (const auto& candidate : nodes)
      EXPECT_EQ(plain.count(candidate->mText) ? candidate.get() : nullptr,
                set.find(candidate->mText, candidate->mHash));
  }
}

// Test that a text is told apart from a text with the same hash.
TEST(InternSet, SameHashOtherText) {
  InternNode a(L"a", 42, InternTable::Paths, false);
  InternNode b(L"b", 42, InternTable::Paths, false);
  InternSet set;
  EXPECT_EQ(nullptr, set.find(L"a", 42));
  set.insert(&a);
  EXPECT_EQ(&a, set.find(L"a", 42));
  EXPECT_EQ(nullptr, set.find(L"b", 42));
  set.insert(&b);
  set.erase(&a);
  EXPECT_EQ(nullptr, set.find(L"a", 42));
  EXPECT_EQ(&b, set.find(L"b", 42));
  EXPECT_EQ(1u, set.size());
}

} // namespace
