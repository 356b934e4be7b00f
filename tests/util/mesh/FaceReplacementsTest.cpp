//===- tests/util/mesh/FaceReplacementsTest.cpp - Resolving replaced faces ===//
#include "util/mesh/FaceReplacements.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

using Replacements = std::map<uint32_t, util::IndexList>;

/// The plain reading: a face without a record (or with a record naming only
/// itself) stands for itself, else for what each replacement stands for, in
/// record order. Only for maps without cycles.
void resolvePlainly(const Replacements& replacements, uint32_t face, util::IndexList& out) {
  const auto it = replacements.find(face);
  if (it == replacements.end() || (it->second.size() == 1 && it->second[0] == face)) {
    out.push_back(face);
    return;
  }
  for (uint32_t next : it->second)
    resolvePlainly(replacements, next, out);
}

// Test that the resolver answers what the plain reading answers on random
// small maps without cycles (shared sub-chains included, resolved through
// one resolver in random order so that kept answers are reused).
TEST(FaceReplacements, AgreesWithPlainReading) {
  std::mt19937 random(8117);
  for (int round = 0; round < 300; ++round) {
    Replacements replacements;
    const uint32_t faces = 4 + random() % 16;
    for (uint32_t f = 0; f + 1 < faces; ++f) {
      if (random() % 3 == 0)
        continue;
      util::IndexList& list = replacements[f];
      const uint32_t count = 1 + random() % 3;
      for (uint32_t k = 0; k < count; ++k)
        list.push_back(f + 1 + random() % (faces - f - 1)); // later faces only: no cycle
    }
    if (random() % 4 == 0)
      replacements[faces - 1] = {faces - 1}; // a record naming only itself
    util::FaceReplacementResolver resolver(replacements);
    for (uint32_t k = 0; k < faces; ++k) {
      const uint32_t face = random() % faces;
      util::IndexList expected, actual{99}; // appended after what is there
      expected.push_back(99);
      resolvePlainly(replacements, face, expected);
      resolver.resolve(face, actual);
      ASSERT_EQ(expected, actual) << "round " << round << " face " << face;
    }
  }
}

// Test that a chain of 10^5 single replacements (one per merge) resolves
// with work linear in its length, and that resolving every face of it
// afterwards reuses the kept answers.
TEST(FaceReplacements, LongChainIsLinear) {
  constexpr uint32_t kLength = 100000;
  Replacements chain;
  for (uint32_t f = 0; f < kLength; ++f)
    chain[f] = {f + 1};
  util::FaceReplacementResolver resolver(chain);
  util::IndexList out;
  resolver.resolve(0, out);
  EXPECT_EQ(util::IndexList{kLength}, out);
  EXPECT_LE(resolver.steps(), 3u * kLength);
  const uint64_t first = resolver.steps();
  for (uint32_t f = 0; f <= kLength; ++f) {
    out.clear();
    resolver.resolve(f, out);
    ASSERT_EQ(util::IndexList{kLength}, out) << f;
  }
  EXPECT_LE(resolver.steps() - first, 2u * (kLength + 1));
}

// Test that cycles end: a face met again on its own chain adds nothing.
TEST(FaceReplacements, CyclesEnd) {
  struct Case {
    const char* name;
    Replacements replacements;
    uint32_t face;
    util::IndexList expected;
  } cases[] = {
      {"two faces", {{0, {1}}, {1, {0}}}, 0, {}},
      {"cycle beside a piece", {{0, {1, 2}}, {1, {0}}}, 0, {2}},
      {"itself among others", {{0, {0, 3}}}, 0, {3}},
      {"three faces", {{0, {1}}, {1, {2}}, {2, {0, 5}}}, 1, {5}},
  };
  for (const Case& c : cases) {
    util::FaceReplacementResolver resolver(c.replacements);
    util::IndexList out;
    resolver.resolve(c.face, out);
    EXPECT_EQ(c.expected, out) << c.name;
  }
}

} // namespace
