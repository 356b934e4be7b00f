//===- tests/core/reports/ReportsAccumulatorOracleTest.cpp - Against python ===//
#include "vrdx/SumReportsAccumulator.h"
#include "vrdx/SummarizingReportsAccumulator.h"

#include "core/reports/ReportsTestSupport.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Targets = vrdx::ReportsAccumulator::TargetMap;

// Texts shared by many distinct key objects: a prefix pair, an upper-case
// letter, the empty text, one character beyond the BMP and one that looks
// like an emitted key.
const std::vector<std::wstring> kKeys{L"a", L"ab", L"Z", L"h", L"", L"\u00e9t\u00e9", L"\U0001F600x", L"w_n"};
// The empty text matters because the oracle's bounds treat an empty bound as unset: "", "q" gives
// the minimum "q", while "", "q", "" gives "".
const std::vector<std::wstring> kValues{L"", L"x", L"a", L"m", L"\u00e9", L"\U0001F600", L"ab", L"b"};

// Merges all sets of a target in input order, then reduces per key. A key found in several lists
// takes its kind from the first of floats, bools, strings, and only that list's values are
// reduced, while _n counts all entries: two floats and one bool under "a" give a_n 3 but an a_avg
// divided by 2. Sums start at 0.0, so a lone -0.0 sums to +0.0. The order of the appended lines is
// part of the contract, since the test compares whole vectors.
const char* const kOracle = R"PY(
import json, struct, sys

data = json.load(sys.stdin)
mode = data["mode"]
targets = {}
for s in data["sets"]:
    t = targets.setdefault(s["target"], {"b": [], "f": [], "s": []})
    for kind in "bfs":
        t[kind].extend(s[kind])

def hx(s):
    return s.encode("utf-8").hex() or "-"

def bits(x):
    return "nan" if x != x else struct.pack(">d", x).hex()

def kinds_of(t):
    kinds = {}
    for kind in ("f", "b", "s"):
        for k, _ in t[kind]:
            kinds.setdefault(k, kind)
    return kinds

def tally(values):
    counts, order = {}, []
    for v in values:
        if v not in counts:
            counts[v] = 0
            order.append(v)
        counts[v] += 1
    best = None
    for v in order:
        if best is None or counts[v] > counts[best]:
            best = v
    return "" if best is None else best

def fsum(values):
    s = 0.0
    for v in values:
        s += v
    return s

def bounds(values, less):
    lo = hi = None
    for v in values:
        if lo is None or lo == "" or less(v, lo):
            lo = v
        if hi is None or hi == "" or less(hi, v):
            hi = v
    return lo or "", hi or ""

MAX = 1.7976931348623157e308
out = []
for target in sorted(targets):
    t = targets[target]
    kinds = kinds_of(t)
    keys = sorted(kinds)
    vals = {k: [v for kk, v in t[kinds[k]] if kk == k] for k in keys}
    lists = {"b": [], "f": [], "s": []}
    if mode == "sum":
        for k in keys:
            v = vals[k]
            if kinds[k] == "f":
                lists["f"].append((k, bits(fsum(v))))
            elif kinds[k] == "b":
                lists["b"].append((k, "1" if any(v) else "0"))
            else:
                lists["s"].append((k, hx(tally(v))))
    else:
        counts = {}
        for kind in "bfs":
            for k, _ in t[kind]:
                counts[k] = counts.get(k, 0) + 1
        for k in sorted(counts):
            lists["f"].append((k + "_n", bits(float(counts[k]))))
        for k in keys:
            v = vals[k]
            if kinds[k] == "f":
                s = fsum(v)
                lists["f"] += [(k + "_sum", bits(s)), (k + "_avg", bits(s / len(v)))]
            elif kinds[k] == "b":
                trues = sum(1 for x in v if x)
                lists["b"] += [(k + "_sum", "1" if trues else "0"), (k + "_avg", "1" if 2 * trues >= len(v) else "0")]
            else:
                lists["s"] += [(k + "_sum", hx(tally(v))), (k + "_avg", hx(tally(v)))]
        for k in keys:
            v = vals[k]
            if kinds[k] == "f":
                lo, hi = MAX, -MAX
                for x in v:
                    if x < lo:
                        lo = x
                    if x > hi:
                        hi = x
                lists["f"] += [(k + "_min", bits(lo)), (k + "_max", bits(hi))]
            elif kinds[k] == "b":
                lists["b"] += [(k + "_min", "1" if all(v) else "0"), (k + "_max", "1" if any(v) else "0")]
            else:
                lo, hi = bounds(v, lambda a, b: a < b)
                lists["s"] += [(k + "_min", hx(lo)), (k + "_max", hx(hi))]
    for kind in "bfs":
        for k, v in lists[kind]:
            out.append("%d %s %s %s" % (target, kind, hx(k), v))
sys.stdout.write("".join(line + "\n" for line in out))
)PY";

// A list of pairs rather than a map, because a target may occur several times and the order of the
// sets decides float rounding, tally ties and string bounds.
struct RandomSets {
  std::vector<std::pair<uint32_t, std::shared_ptr<vrdx::Reports>>> sets;
  std::string json(const char* mode) const;
};

RandomSets makeRandomSets() {
  // The fixed seed lets a failing run be repeated with the same sets.
  std::mt19937 random(20261217);
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const uint32_t targets[] = {0, 1, 2, 9};
  RandomSets out;
  // With 25 sets over four targets, at least one target receives seven or more, so merging across
  // add calls is exercised.
  for (int s = 0; s < 25; ++s)
    out.sets.emplace_back(targets[pick(4)], std::make_shared<vrdx::Reports>());
  for (int e = 0; e < 500; ++e) {
    vrdx::Reports& reports = *out.sets[pick(out.sets.size())].second;
    // Each entry gets its own key object, so grouping by pointer instead of by text would produce
    // extra lines and fail.
    const vrdx::ReportText key = vrdtest::text(kKeys[pick(kKeys.size())]);
    switch (pick(3)) {
    case 0: reports.mBools.emplace_back(key, pick(2) == 0); break;
    case 1: {
      double value = 0;
      // Draws 4 and 5 both reach the default, giving it a third of the floats. NaN stays at one in
      // six because a single NaN turns the whole sum and average of its key into NaN.
      switch (pick(6)) {
      case 0: value = std::numeric_limits<double>::quiet_NaN(); break;
      // Whole numbers from -10 to 10; a draw of 10 gives +0.0, which can meet the -0.0 of the next
      // case under one key.
      case 1: value = static_cast<double>(pick(21)) - 10.0; break;
      case 2: value = -0.0; break;
      case 3: value = 0.1 * static_cast<double>(pick(1000)); break;
      // Magnitudes stay below 2^71, so the value is always finite, as JSON has no infinity. Mixing
      // such scales makes the last bits of a sum depend on the order of addition.
      default: value = std::ldexp(static_cast<double>(random()), static_cast<int>(pick(80)) - 40) - 1e3; break;
      }
      reports.mFloats.emplace_back(key, value);
      break;
    }
    default: reports.mStrings.emplace_back(key, vrdtest::text(kValues[pick(kValues.size())])); break;
    }
  }
  return out;
}

// Repeated targets stay separate objects, which the script merges. The mode is pasted in
// unescaped, so it must need no JSON escaping.
std::string RandomSets::json(const char* mode) const {
  std::string out = std::string("{\"mode\": \"") + mode + "\", \"sets\": [";
  for (size_t i = 0; i < sets.size(); ++i) {
    out += (i > 0 ? ", " : "") + std::string("{\"target\": ") + std::to_string(sets[i].first) + ", " +
           vrdtest::jsonLists(*sets[i].second) + "}";
  }
  return out + "]}";
}

// Test the sum and summarizing accumulators against a python fold of the
// same 500 random entries: shared texts in distinct key objects, NaN, -0.0,
// empty texts, characters beyond the BMP and keys of several types. Floats
// are compared bit for bit, as both add in list order.
TEST(ReportsAccumulatorOracle, SumAndSummaryAgreeWithPython) {
  VRD_REQUIRE_PYTHON();
  const RandomSets input = makeRandomSets();
  // The script compares only with "sum"; any other mode name selects the summary branch.
  const std::vector<std::pair<const char*, std::shared_ptr<vrdx::ReportsAccumulator>>> modes{
      {"sum", vrdx::SumReportsAccumulator::create()}, {"summary", vrdx::SummarizingReportsAccumulator::create()}};
  for (const auto& [mode, accumulator] : modes) {
    Targets targets;
    for (const auto& [target, reports] : input.sets)
      accumulator->add(targets, target, reports);
    accumulator->finalize(targets);
    // The input is serialized after the accumulator has run, and again for the second mode, so
    // both accumulators must leave the incoming sets unchanged.
    const std::vector<std::string> expected = vrdtest::split(vrdtest::runPython(kOracle, input.json(mode)));
    // Sum mode prints one line per key and target, at most 8 * 4 = 32, so this bound must stay
    // below that; summary mode prints five per key.
    EXPECT_GE(expected.size(), 20u) << mode; // the oracle really ran
    EXPECT_EQ(vrdtest::lines(targets), expected) << mode;
  }
}

} // namespace
