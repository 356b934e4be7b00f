//===- tests/core/uri/InternedStringTest.cpp - Interned wide strings ------===//
#include "core/uri/InternedString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <utility>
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
        {L"", InternTable::Strings},
        {L"file", InternTable::Paths},
        {L"batch-held", InternTable::Strings},
        {L"batch-new", InternTable::Strings},
        {L"batch-new", InternTable::Paths},
        {L"batch-new", InternTable::Strings},
        {L"/batch/a.obj", InternTable::Paths},
        {L"batch-more-1", InternTable::Strings},
        {L"batch-more-2", InternTable::Strings},
        {L"batch-more-3", InternTable::Paths},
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

// Test that texts dropped on a thread make way for its next new texts with
// nothing of the old ones left: each case drops a set of texts, then interns
// others, which must read, compare, find and go like texts never seen before.
// A fresh thread for each case, so that no earlier test's texts come back.
TEST(InternedWString, DroppedTextsMakeWayForNewOnes) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::wstring, InternTable>> dropped;
    std::vector<std::pair<std::wstring, InternTable>> next;
  };
  const std::wstring longText(300, L'q');
  const Case cases[] = {
      {"shorter after longer",
       {{L"/a/rather/long/path/to/drop.obj", InternTable::Paths}},
       {{L"/b.obj", InternTable::Paths}}},
      {"longer after shorter",
       {{L"ab", InternTable::Strings}},
       {{L"a-text-longer-than-the-dropped-one", InternTable::Strings}}},
      {"into the other table", {{L"across-tables", InternTable::Strings}}, {{L"/across.png", InternTable::Paths}}},
      {"the same text again",
       {{L"again-and-again", InternTable::Strings}},
       {{L"again-and-again", InternTable::Strings}}},
      {"after a text held in reserve",
       {{L"held-in-reserve", InternTable::Paths}, {L"held-in-reserve", InternTable::Paths}},
       {{L"after-reserve", InternTable::Paths}}},
      {"after a long text", {{longText, InternTable::Strings}}, {{L"after-long", InternTable::Strings}}},
      {"many at once", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::wstring, InternTable>> dropped = c.dropped;
    std::vector<std::pair<std::wstring, InternTable>> next = c.next;
    if (dropped.empty())
      for (int i = 0; i < 40; ++i) {
        const InternTable table = i % 2 == 0 ? InternTable::Strings : InternTable::Paths;
        dropped.emplace_back(L"many-dropped-" + std::to_wstring(i), table);
        next.emplace_back(L"many-next-" + std::to_wstring(i), table);
      }
    const size_t stringsBefore = InternedWString::tableSize(InternTable::Strings);
    const size_t pathsBefore = InternedWString::tableSize(InternTable::Paths);
    std::vector<std::wstring> failures;
    std::thread([&] {
      const auto fail = [&](const std::wstring& what, const std::wstring& text) {
        failures.push_back(what + L": " + text);
      };
      std::vector<const std::wstring*> droppedCopies;
      {
        std::vector<InternedWString> handles;
        for (const auto& [text, table] : dropped)
          handles.emplace_back(text, table);
        for (const InternedWString& handle : handles)
          droppedCopies.push_back(&handle.get());
      }
      // A text interned twice stays in the thread's reserve until it gives
      // the reserve back.
      InternedWString::tableSize(InternTable::Paths);
      for (const auto& [text, table] : dropped)
        if (InternedWString::find(text, table).has_value() &&
            !std::count(next.begin(), next.end(), std::make_pair(text, table)))
          fail(L"dropped text still found", text);
      std::vector<InternedWString> handles;
      for (const auto& [text, table] : next)
        handles.emplace_back(text, table);
      for (size_t i = 0; i < next.size(); ++i) {
        const auto& [text, table] = next[i];
        const InternTable other = table == InternTable::Strings ? InternTable::Paths : InternTable::Strings;
        const InternedWString again(text, table);
        const std::optional<InternedWString> found = InternedWString::find(text, table);
        if (handles[i].get() != text || again != handles[i] || &again.get() != &handles[i].get())
          fail(L"not one stored text", text);
        if (!found || *found != handles[i])
          fail(L"not found", text);
        if (InternedWString::find(text, other).has_value())
          fail(L"found in the other table", text);
      }
      // What the dropped texts left is where the thread's next texts go.
      if (dropped.front().first.size() < 100 &&
          std::find(droppedCopies.begin(), droppedCopies.end(), &handles.front().get()) == droppedCopies.end())
        fail(L"no dropped place reused", next.front().first);
    }).join();
    for (const std::wstring& failure : failures)
      ADD_FAILURE() << std::string(failure.begin(), failure.end());
    EXPECT_EQ(stringsBefore, InternedWString::tableSize(InternTable::Strings));
    EXPECT_EQ(pathsBefore, InternedWString::tableSize(InternTable::Paths));
  }
}

} // namespace
