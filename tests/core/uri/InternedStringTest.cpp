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

// Test that a batch hands out the same handles as interning each text alone:
// for texts kept for good, held already, new, repeated within the batch, in
// either table, and for more texts than one run holds; and that the texts go
// once the handles do.
TEST(InternedWString, BatchGivesTheHandlesOfSingleInterns) {
  using vrdx::InternBatch;
  const size_t stringsBefore = InternedWString::tableSize(InternTable::Strings);
  const size_t pathsBefore = InternedWString::tableSize(InternTable::Paths);
  {
    const InternedWString held(std::wstring(L"batch-held"));
    const std::vector<std::pair<std::wstring, InternTable>> texts = {
        {L"", InternTable::Strings},          {L"file", InternTable::Paths},
        {L"batch-held", InternTable::Strings}, {L"batch-new", InternTable::Strings},
        {L"batch-new", InternTable::Paths},    {L"batch-new", InternTable::Strings},
        {L"/batch/a.obj", InternTable::Paths}, {L"batch-more-1", InternTable::Strings},
        {L"batch-more-2", InternTable::Strings}, {L"batch-more-3", InternTable::Paths},
    };
    std::vector<InternedWString> batched(texts.size());
    InternBatch batch;
    for (size_t i = 0; i < texts.size(); ++i)
      batch.add(batched[i], texts[i].first, texts[i].second);
    batch.run();
    for (size_t i = 0; i < texts.size(); ++i) {
      const InternedWString alone(texts[i].first, texts[i].second);
      EXPECT_EQ(texts[i].first, batched[i].get()) << i;
      EXPECT_EQ(alone, batched[i]) << i;
      EXPECT_EQ(&alone.get(), &batched[i].get()) << i;
    }
    EXPECT_EQ(held, batched[2]);
    EXPECT_EQ(batched[3], batched[5]);
    EXPECT_NE(batched[3], batched[4]);
    EXPECT_EQ(stringsBefore + 4, InternedWString::tableSize(InternTable::Strings));
    EXPECT_EQ(pathsBefore + 3, InternedWString::tableSize(InternTable::Paths));
  }
  EXPECT_EQ(stringsBefore, InternedWString::tableSize(InternTable::Strings));
  EXPECT_EQ(pathsBefore, InternedWString::tableSize(InternTable::Paths));
}

} // namespace
