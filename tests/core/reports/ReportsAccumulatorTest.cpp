//===- tests/core/reports/ReportsAccumulatorTest.cpp - The four accumulators ===//
#include "vrdx/AppendingReportsAccumulator.h"
#include "vrdx/SumReportsAccumulator.h"
#include "vrdx/SummarizingReportsAccumulator.h"
#include "vrdx/WriteFirstReportsAccumulator.h"

#include "core/reports/ReportsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using vrdtest::describe;
using vrdtest::text;
using Targets = vrdx::ReportsAccumulator::TargetMap;
using Lines = std::vector<std::string>;
using Make = std::function<std::shared_ptr<vrdx::ReportsAccumulator>()>;

std::shared_ptr<vrdx::Reports> set(vrdx::BoolReportEntries bools, vrdx::FloatReportEntries floats,
                                   vrdx::StringReportEntries strings) {
  return std::make_shared<vrdx::Reports>(bools, floats, strings);
}

std::shared_ptr<vrdx::Reports> floats(vrdx::FloatReportEntries entries) {
  return set({}, std::move(entries), {});
}

std::shared_ptr<vrdx::Reports> strings(const std::wstring& key, const std::vector<std::wstring>& values) {
  vrdx::StringReportEntries entries;
  const vrdx::ReportText k = text(key);
  for (const std::wstring& v : values)
    entries.emplace_back(k, text(v));
  return set({}, {}, entries);
}

std::shared_ptr<vrdx::Reports> bools(const std::wstring& key, const std::vector<bool>& values) {
  vrdx::BoolReportEntries entries;
  const vrdx::ReportText k = text(key);
  for (bool v : values)
    entries.emplace_back(k, v);
  return set(entries, {}, {});
}

struct Add {
  uint32_t target;
  std::shared_ptr<vrdx::Reports> reports;
};

struct Case {
  std::string name;
  Make make;
  std::vector<Add> adds;
  Lines expected;
};

// Key objects shared by several rows, where identity matters.
const vrdx::ReportText h = text(L"h");
const vrdx::ReportText b = text(L"b");
const vrdx::ReportText s = text(L"s");

std::shared_ptr<vrdx::Reports> sumInput() {
  return set({{b, true}, {b, false}}, {{h, 2.0}, {h, 4.0}}, {{s, text(L"x")}, {s, text(L"a")}});
}

const Make appending = vrdx::AppendingReportsAccumulator::create;
const Make writeFirst = vrdx::WriteFirstReportsAccumulator::create;
const Make sum = vrdx::SumReportsAccumulator::create;
const Make summarizing = vrdx::SummarizingReportsAccumulator::create;

std::vector<Case> cases() {
  const double big = std::numeric_limits<double>::max();
  const std::string bigText = vrdtest::numberText(big);
  return {
      {"appending keeps every entry in add order",
       appending,
       {{7, floats({{h, 1.0}})}, {7, floats({{h, 2.0}, {text(L"w"), 3.0}})}},
       {"7 f h 1", "7 f h 2", "7 f w 3"}},
      {"appending a null set under a new key inserts an empty set",
       appending,
       {{3, nullptr}, {7, nullptr}},
       {"3 -", "7 -"}},
      {"write-first keeps the first value of one key object",
       writeFirst,
       {{1, floats({{h, 1.0}})}, {1, floats({{h, 2.0}})}},
       {"1 f h 1"}},
      {"write-first tells key objects apart, not texts",
       writeFirst,
       {{1, floats({{text(L"h"), 1.0}})}, {1, floats({{text(L"h"), 2.0}})}},
       {"1 f h 1", "1 f h 2"}},
      {"write-first within one set", writeFirst, {{1, floats({{h, 1.0}, {h, 2.0}})}}, {"1 f h 1"}},
      {"write-first tells value types apart",
       writeFirst,
       {{1, set({{h, true}}, {{h, 5.0}}, {})}},
       {"1 b h true", "1 f h 5"}},
      {"write-first per target",
       writeFirst,
       {{1, floats({{h, 1.0}})}, {2, floats({{h, 2.0}})}, {2, nullptr}},
       {"1 f h 1", "2 f h 2"}},
      {"sum", sum, {{0, sumInput()}}, {"0 b b true", "0 f h 6", "0 s s x"}},
      {"summarizing",
       summarizing,
       {{0, sumInput()}},
       {"0 b b_sum true", "0 b b_avg true", "0 b b_min false", "0 b b_max true", "0 f b_n 2", "0 f h_n 2", "0 f s_n 2",
        "0 f h_sum 6", "0 f h_avg 3", "0 f h_min 2", "0 f h_max 4", "0 s s_sum x", "0 s s_avg x", "0 s s_min a",
        "0 s s_max x"}},
      {"bool average below and at one half",
       summarizing,
       {{1, bools(L"k", {true, false, false})}, {2, bools(L"k", {true, false, true, false})}},
       {"1 b k_sum true", "1 b k_avg false", "1 b k_min false", "1 b k_max true", "1 f k_n 3", "2 b k_sum true",
        "2 b k_avg true", "2 b k_min false", "2 b k_max true", "2 f k_n 4"}},
      {"the float list decides the kind of a mixed key",
       summarizing,
       {{0, set({{text(L"k"), true}}, {{text(L"k"), 1.0}}, {})}},
       {"0 f k_n 2", "0 f k_sum 1", "0 f k_avg 1", "0 f k_min 1", "0 f k_max 1"}},
      {"NaN is summed but never a minimum or maximum",
       summarizing,
       {{0, floats({{text(L"k"), std::numeric_limits<double>::quiet_NaN()}})}},
       {"0 f k_n 1", "0 f k_sum nan", "0 f k_avg nan", "0 f k_min " + bigText, "0 f k_max -" + bigText}},
      {"string bounds by text, the tally's value first met",
       summarizing,
       {{0, strings(L"t", {L"m", L"b", L"x"})}, {1, strings(L"t", {L"v"})}},
       {"0 f t_n 3", "0 s t_sum m", "0 s t_avg m", "0 s t_min b", "0 s t_max x", "1 f t_n 1", "1 s t_sum v",
        "1 s t_avg v", "1 s t_min v", "1 s t_max v"}},
      {"an empty bound counts as unset, an empty value still sorts first",
       summarizing,
       {{0, strings(L"t", {L"", L"q", L""})}, {1, strings(L"t", {L"", L""})}},
       {"0 f t_n 3", "0 s t_sum ", "0 s t_avg ", "0 s t_min ", "0 s t_max q", "1 f t_n 2", "1 s t_sum ", "1 s t_avg ",
        "1 s t_min ", "1 s t_max "}},
      {"the tally yields the value met most often, on a tie the first",
       sum,
       {{0, strings(L"t", {L"x", L"a", L"a"})}, {1, strings(L"t", {L"x", L"a"})}},
       {"0 s t a", "1 s t x"}},
      {"key order is by code unit, a prefix first",
       sum,
       {{0, floats({{text(L"ab"), 1.0}, {text(L"a"), 2.0}, {text(L"Z"), 3.0}, {text(L"a"), 4.0}})}},
       {"0 f Z 3", "0 f a 6", "0 f ab 1"}},
      {"summing an entry of three empty lists", sum, {{4, set({}, {}, {})}}, {"4 -"}},
      {"summarizing an entry of three empty lists", summarizing, {{4, set({}, {}, {})}, {5, nullptr}}, {"4 -", "5 -"}},
      {"summing nothing", sum, {}, {}},
      {"summarizing nothing", summarizing, {}, {}},
  };
}

// Test each accumulator on the add calls of a row followed by the one
// finalize, against the target map the row expects; the appending rows
// show that finalize changes nothing.
TEST(ReportsAccumulator, AddThenFinalize) {
  for (const Case& c : cases()) {
    const std::shared_ptr<vrdx::ReportsAccumulator> accumulator = c.make();
    Targets targets;
    for (const Add& add : c.adds)
      accumulator->add(targets, add.target, add.reports);
    accumulator->finalize(targets);
    EXPECT_EQ(describe(targets), c.expected) << c.name;
  }
}

// Test that the incoming sets stay as the caller made them: the first set
// of a target is copied, not kept, and later appends or the summary passes
// leave every incoming set unchanged.
TEST(ReportsAccumulator, IncomingSetsAreNeverChanged) {
  for (const Make& make : {appending, sum, summarizing, writeFirst}) {
    const auto first = floats({{h, 1.0}});
    const auto second = sumInput();
    const Lines firstBefore = describe({{0, first}});
    const Lines secondBefore = describe({{0, second}});
    const auto accumulator = make();
    Targets targets;
    accumulator->add(targets, 0, first);
    accumulator->add(targets, 0, second);
    accumulator->finalize(targets);
    EXPECT_NE(targets.at(0), first);
    EXPECT_EQ(describe({{0, first}}), firstBefore);
    EXPECT_EQ(describe({{0, second}}), secondBefore);
  }
}

// Test that a write-first accumulator run by a second strategy drops the
// key objects it already wrote under the same target, and writes them under
// a target it has not seen.
TEST(ReportsAccumulator, WriteFirstRemembersAcrossRuns) {
  const auto accumulator = writeFirst();
  Targets firstRun;
  accumulator->add(firstRun, 1, set({{b, true}}, {{h, 1.0}}, {}));
  accumulator->finalize(firstRun);
  Targets secondRun;
  const vrdx::ReportText fresh = text(L"h");
  accumulator->add(secondRun, 1, set({{b, false}}, {{h, 2.0}, {fresh, 3.0}}, {}));
  accumulator->add(secondRun, 2, floats({{h, 4.0}}));
  accumulator->finalize(secondRun);
  EXPECT_EQ(describe(firstRun), (Lines{"1 b b true", "1 f h 1"}));
  EXPECT_EQ(describe(secondRun), (Lines{"1 f h 3", "2 f h 4"}));
}

// Test that a remembered key is held by the accumulator: its use count is
// one higher while the accumulator lives, so no later key can be allocated
// at its address and be taken for it.
TEST(ReportsAccumulator, WriteFirstHoldsTheKeysItRemembers) {
  const vrdx::ReportText key = text(L"k");
  auto accumulator = writeFirst();
  {
    Targets targets;
    accumulator->add(targets, 1, floats({{key, 1.0}}));
    accumulator->finalize(targets);
  }
  EXPECT_EQ(key.use_count(), 2);
  accumulator.reset();
  EXPECT_EQ(key.use_count(), 1);
}

// Test that the summarising accumulators emit only new objects: every key
// is a new string and every string value a copy of the reported text.
TEST(ReportsAccumulator, SummariesEmitFreshStrings) {
  for (const Make& make : {sum, summarizing}) {
    const auto input = sumInput();
    std::set<const std::wstring*> reported{h.get(), b.get(), s.get()};
    for (const auto& entry : input->mStrings)
      reported.insert(entry.second.get());
    const auto accumulator = make();
    Targets targets;
    accumulator->add(targets, 0, input);
    accumulator->finalize(targets);
    const vrdx::Reports& out = *targets.at(0);
    std::set<const std::wstring*> emitted;
    for (const auto& entry : out.mBools)
      emitted.insert(entry.first.get());
    for (const auto& entry : out.mFloats)
      emitted.insert(entry.first.get());
    for (const auto& entry : out.mStrings) {
      emitted.insert(entry.first.get());
      emitted.insert(entry.second.get());
    }
    const size_t entries = out.mBools.size() + out.mFloats.size() + out.mStrings.size();
    EXPECT_EQ(emitted.size(), entries + out.mStrings.size()); // all distinct objects
    for (const std::wstring* p : emitted)
      EXPECT_EQ(reported.count(p), 0u) << vrdtest::narrow(*p);
  }
}

/// An encoder's own accumulator that counts its destructions.
struct DestructionCounter {
  int* count;
  ~DestructionCounter() { ++*count; }
};

class CountedAccumulator : public vrdx::AppendingReportsAccumulator {
public:
  explicit CountedAccumulator(int* count) : mCounter{count} {}
  void add(TargetMap&, uint32_t, const std::shared_ptr<vrdx::Reports>&) override {}
  void finalize(TargetMap&) override {}

private:
  DestructionCounter mCounter;
};

// Test that an accumulator of an encoder's own class is deleted completely
// through a pointer to the exported base.
TEST(ReportsAccumulator, DeletedThroughTheBase) {
  int destroyed = 0;
  std::unique_ptr<vrdx::ReportsAccumulator> owner(new CountedAccumulator(&destroyed));
  owner.reset();
  EXPECT_EQ(destroyed, 1);
}

} // namespace
