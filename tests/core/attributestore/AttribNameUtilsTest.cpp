//===- tests/core/attributestore/AttribNameUtilsTest.cpp - Name rewrites --===//
#include "core/attributestore/AttribNameUtils.h"

#include <gtest/gtest.h>

namespace {

struct RewriteCase {
  const wchar_t* name;
  util::Version version;
  bool applies;
  const wchar_t* rewritten;
};

// Test that the style prefix rewrite takes the text after the first "$" unless that "$" ends the name.
TEST(AttribNameUtils, StylePrefix) {
  const RewriteCase cases[] = {
      {L"Default$height", {2, 10}, true, L"height"}, {L"A$lib.b$c", {2, 10}, true, L"lib.b$c"},
      {L"height", {2, 10}, false, L"unchanged"},     {L"Default$", {2, 10}, false, L"unchanged"},
      {L"$", {1, 0}, false, L"unchanged"},           {L"$x", {1, 0}, true, L"x"},
  };
  for (const auto& c : cases) {
    std::wstring out = L"unchanged";
    EXPECT_EQ(c.applies, AttribNameUtils::REWRITES[0](c.name, out, c.version)) << c.name;
    EXPECT_EQ(c.rewritten, out) << c.name;
  }
}

// Test that the import prefix rewrite applies only below compiler 1.2 and takes the text after the last ".".
TEST(AttribNameUtils, ImportPrefix) {
  const RewriteCase cases[] = {
      {L"Default$lib.sub.height", {1, 1}, true, L"height"},
      {L"lib.height", {0, 9}, true, L"height"},
      {L"lib.height", {1, 2}, false, L"unchanged"},
      {L"lib.height", {2, 0}, false, L"unchanged"},
      {L"lib.", {1, 0}, false, L"unchanged"},
      {L"height", {1, 0}, false, L"unchanged"},
  };
  for (const auto& c : cases) {
    std::wstring out = L"unchanged";
    EXPECT_EQ(c.applies, AttribNameUtils::REWRITES[1](c.name, out, c.version)) << c.name;
    EXPECT_EQ(c.rewritten, out) << c.name;
  }
}

} // namespace
