//===- tests/util/text/TokenizeTest.cpp - Splitting at delimiters ---------===//
#include "util/text/Tokenize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TokenizeCase {
  std::wstring input;
  // A set of single characters, not one separator string: L";," splits L"a;b,c" at both marks, and
  // an empty set leaves the input whole.
  std::wstring delimiters;
  // Treats a run of adjacent delimiters, even different ones, as one split, so L"a,;b" gives two
  // tokens instead of three.
  bool compress;
  std::vector<std::wstring> tokens;
};

// Test that tokens split at every delimiter character, with and without compressing runs.
TEST(Tokenize, Table) {
  // Compressing does not drop empty tokens as such: L";;a" still starts with one, and an empty
  // input yields one empty token, not an empty list.
  const std::vector<TokenizeCase> cases = {
      {L"a;;b", L";", false, {L"a", L"", L"b"}},
      {L"a;;b", L";", true, {L"a", L"b"}},
      {L";a", L";", false, {L"", L"a"}},
      {L"a;", L";", false, {L"a", L""}},
      {L"", L";", false, {L""}},
      {L"", L";", true, {L""}},
      {L";;a", L";", true, {L"", L"a"}},
      {L"a;b,c", L";,", false, {L"a", L"b", L"c"}},
      {L"a,;b", L";,", true, {L"a", L"b"}},
      {L"a,;b", L",;", false, {L"a", L"", L"b"}},
      {L".fbx;.glb;", L";", false, {L".fbx", L".glb", L""}},
      {L"abc", L"", false, {L"abc"}},
      {L"a\x00E9;\x00E9", L"\x00E9", false, {L"a", L";", L""}},
  };
  for (const TokenizeCase& c : cases)
    EXPECT_EQ(c.tokens, util::tokenize(c.input, c.delimiters, c.compress)) << c.input.size();
}

} // namespace
