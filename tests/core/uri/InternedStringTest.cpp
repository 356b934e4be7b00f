//===- tests/core/uri/InternedStringTest.cpp - Interned wide strings ------===//
#include "core/uri/InternedString.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using vrdx::InternedWString;
using vrdx::InternTable;

// Test that find answers the stored handle of a held text, nothing for a text
// no handle holds (without storing it), and the pinned texts always.
TEST(InternedWString, FindStoresNothing) {
  const std::wstring text = L"interned-find-probe";
  const size_t before = InternedWString::tableSize(InternTable::Strings);
  EXPECT_EQ(std::nullopt, InternedWString::find(text));
  EXPECT_EQ(before, InternedWString::tableSize(InternTable::Strings));

  std::optional<InternedWString> found;
  {
    const InternedWString held(text);
    found = InternedWString::find(text);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(held, *found);
    EXPECT_EQ(&held.get(), &found->get());
    EXPECT_EQ(std::nullopt, InternedWString::find(text, InternTable::Paths));
  }
  // The found handle keeps the text alive like any other.
  EXPECT_EQ(text, found->get());
  found.reset();
  EXPECT_EQ(std::nullopt, InternedWString::find(text));
  EXPECT_EQ(before, InternedWString::tableSize(InternTable::Strings));

  const std::optional<InternedWString> scheme = InternedWString::find(L"file", InternTable::Paths);
  ASSERT_TRUE(scheme.has_value());
  EXPECT_EQ(InternedWString(L"file"), *scheme);
  const std::optional<InternedWString> empty = InternedWString::find(L"");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(InternedWString(), *empty);
}

} // namespace
