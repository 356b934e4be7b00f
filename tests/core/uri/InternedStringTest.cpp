//===- tests/core/uri/InternedStringTest.cpp - Interned wide strings ------===//
#include "core/uri/InternedString.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// Test that a common text is one permanent handle equal to every other handle
// of its text, that a text the table already counts stays counted, and that a
// long text is counted like any other.
TEST(InternedWString, CommonTextsAreOneHandle) {
  const size_t before = InternedWString::tableSize(InternTable::Strings);
  const InternedWString a = InternedWString::common(L".common-probe");
  const InternedWString b = InternedWString::common(std::wstring(L".common-probe"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(&a.get(), &b.get());
  EXPECT_EQ(a, InternedWString(std::wstring(L".common-probe")));
  ASSERT_TRUE(InternedWString::find(L".common-probe").has_value());
  EXPECT_EQ(a, *InternedWString::find(L".common-probe"));
  EXPECT_EQ(before, InternedWString::tableSize(InternTable::Strings));

  {
    const InternedWString counted(std::wstring(L".counted-first"));
    EXPECT_EQ(before + 1, InternedWString::tableSize(InternTable::Strings));
    EXPECT_EQ(counted, InternedWString::common(L".counted-first"));
  }
  EXPECT_EQ(std::nullopt, InternedWString::find(L".counted-first"));

  const std::wstring longText(40, L'x');
  {
    const InternedWString held = InternedWString::common(std::wstring(longText));
    EXPECT_EQ(before + 1, InternedWString::tableSize(InternTable::Strings));
    EXPECT_EQ(held, InternedWString(longText));
  }
  EXPECT_EQ(before, InternedWString::tableSize(InternTable::Strings));
  EXPECT_EQ(InternedWString(), InternedWString::common(L""));
  EXPECT_EQ(InternedWString(std::wstring(L"file")), InternedWString::common(L"file"));
}

// Test that a text a thread repeats stays one handle, that the counts the
// thread held in reserve for it go back when the thread ends (a handle
// dropped elsewhere is then its last), and that tableSize gives back the
// calling thread's reserve first.
TEST(InternedWString, RepeatedTextsGiveTheirCountsBack) {
  const std::wstring text = L"repeated-probe";
  const size_t before = InternedWString::tableSize(InternTable::Paths);
  std::vector<InternedWString> kept;
  bool sameHandle = true;
  std::thread([&] {
    // More handles at once than any reserve keeps, then many made and dropped.
    std::vector<InternedWString> held(300, InternedWString(text, InternTable::Paths));
    for (int i = 0; i < 300; ++i)
      held[static_cast<size_t>(i)] = InternedWString(text, InternTable::Paths);
    for (int i = 0; i < 1000; ++i) {
      const InternedWString again(std::wstring(text), InternTable::Paths);
      sameHandle = sameHandle && again == held.front() && &again.get() == &held.back().get();
    }
    kept.push_back(held[7]);
  }).join();
  EXPECT_TRUE(sameHandle);
  EXPECT_EQ(text, kept.front().get());
  ASSERT_TRUE(InternedWString::find(text, InternTable::Paths).has_value());
  kept.clear();
  EXPECT_EQ(std::nullopt, InternedWString::find(text, InternTable::Paths));

  {
    const InternedWString first(text, InternTable::Paths);
    const InternedWString second(text, InternTable::Paths);
    EXPECT_EQ(&first.get(), &second.get());
  }
  EXPECT_EQ(before, InternedWString::tableSize(InternTable::Paths));
  EXPECT_EQ(std::nullopt, InternedWString::find(text, InternTable::Paths));
}

} // namespace
