//===- tests/core/builtins/ArraySortingTest.cpp - Index sorting -----------===//
#include "core/builtins/ArraySorting.h"

#include "core/values/Constants.h"
#include "support/PythonOracle.h"
#include "tests/core/builtins/ArrayTestSupport.h"
#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using namespace testvalues;

// Test that element positions are sorted within rows, NaN last, and answered with the source's row count.
TEST(ArraySorting, SortIndices) {
  const auto a = GC::sortIndices(*floats({3, kNaN, 1, kNaN, 2}));
  EXPECT_EQ((std::vector<double>{2, 4, 0, 1, 3}), valuesOf(a));
  EXPECT_EQ(1u, a->rows());
  const auto b = GC::sortIndices(*floats({5, 4, 1, 2}, 2));
  EXPECT_EQ((std::vector<double>{1, 0, 2, 3}), valuesOf(b));
  EXPECT_EQ(2u, b->rows());
  const auto column = GC::sortIndices(*floats({3, 2, 1}, 3));
  EXPECT_EQ((std::vector<double>{0, 1, 2}), valuesOf(column));
  EXPECT_EQ(3u, column->rows());
  EXPECT_EQ((std::vector<double>{1, 2, 0}), valuesOf(GC::sortIndices(*strings({L"b", L"B", L"a"}))));
  EXPECT_EQ((std::vector<double>{0, 1}), valuesOf(GC::sortIndices(*floats({0.0, -0.0}))));
  EXPECT_EQ((std::vector<double>{0, 1}), valuesOf(GC::sortIndices(*floats({-0.0, 0.0}))));
}

// Test that rows are ordered column by column, stably, NaN rows last.
TEST(ArraySorting, SortRowIndices) {
  const auto a = GC::sortRowIndices(*floats({2, 1, 1, 9, 2, 0}, 3));
  EXPECT_EQ((std::vector<double>{1, 2, 0}), valuesOf(a));
  EXPECT_EQ(1u, a->rows());
  EXPECT_EQ((std::vector<double>{1, 0, 2}), valuesOf(GC::sortRowIndices(*floats({kNaN, 1, kNaN}, 3))));
  EXPECT_EQ((std::vector<double>{1, 0}), valuesOf(GC::sortRowIndices(*strings({L"b", L"a", L"a", L"a"}, 2))));
}

// Test that empty and single sources answer the shared constants.
TEST(ArraySorting, SharedResults) {
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::sortIndices(*floats({})).get());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::sortIndices(*strings({})).get());
  EXPECT_EQ(GC::singleZeroFloatArray().get(), GC::sortIndices(*floats({7})).get());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::sortRowIndices(*floats({})).get());
  EXPECT_EQ(GC::singleZeroFloatArray().get(), GC::sortRowIndices(*floats({1, 2, 3})).get());
  EXPECT_EQ(GC::singleZeroFloatArray().get(), GC::sortRowIndices(*strings({L"x", L"y"})).get());
}

} // namespace

namespace {

// Python's stable sort with NaN last and -0 equal to 0; one output line per case.
const char* const kSortOracle = R"PY(
import math
import sys

def key(v):
    if isinstance(v, float):
        return (math.isnan(v), 0.0 if math.isnan(v) else v)
    return v

for line in sys.stdin:
    kind, rows, *tokens = line.split()
    rows = int(rows)
    values = [float(t) for t in tokens] if kind == "f" else [bytes.fromhex(t[1:]).decode() for t in tokens]
    n = len(values)
    columns = n // rows if rows else 0
    order = list(range(n))
    if columns >= 2:
        for r in range(rows):
            part = order[r * columns:(r + 1) * columns]
            order[r * columns:(r + 1) * columns] = sorted(part, key=lambda p: key(values[p]))
    row_order = sorted(range(rows), key=lambda r: [key(v) for v in values[r * columns:(r + 1) * columns]])
    print(" ".join(map(str, order)) + " | " + " ".join(map(str, row_order)))
)PY";

std::string positionsText(const GC::FloatArrayPtr& a) {
  std::string out;
  for (double x : a->elements())
    out += (out.empty() ? "" : " ") + std::to_string(static_cast<long long>(x));
  return out;
}

// Test that both sorts agree with Python's stable sort over random floats with ties, NaN and signed zeros, and strings.
TEST(ArraySorting, AgreesWithPython) {
  VRD_REQUIRE_PYTHON();
  std::mt19937 random(11);
  const double pool[] = {kNaN, -0.0, 0.0, 1, 1, 2, -3, 0.5, 1e300, -kInf, kInf};
  const wchar_t* const words[] = {L"", L"a", L"A", L"ab", L"b", L"B", L"a\u00e9", L"ba", L"a"};
  std::string input;
  std::vector<std::string> ours;
  for (int i = 0; i < 400; ++i) {
    const std::uint64_t rows = 1 + random() % 4;
    const std::uint64_t n = rows * (random() % 5);
    std::string line;
    if (i % 2 == 0) {
      std::vector<double> v(n);
      for (double& x : v)
        x = pool[random() % (sizeof pool / sizeof pool[0])];
      const auto a = floats(v, rows);
      line = "f " + std::to_string(a->rows());
      for (double x : v)
        line += " " + pythonFloatText(x);
      input += line + "\n";
      ours.push_back(positionsText(GC::sortIndices(*a)) + " | " + positionsText(GC::sortRowIndices(*a)));
    } else {
      std::vector<const wchar_t*> v(n);
      for (auto& w : v)
        w = words[random() % (sizeof words / sizeof words[0])];
      const auto a = strings(v, rows);
      line = "s " + std::to_string(a->rows());
      for (const wchar_t* w : v) {
        line += " x";
        for (char c : util::toOSNarrowFromUTF16(w))
          line += util::toHexByte(static_cast<unsigned char>(c));
      }
      input += line + "\n";
      ours.push_back(positionsText(GC::sortIndices(*a)) + " | " + positionsText(GC::sortRowIndices(*a)));
    }
  }
  std::istringstream expected(vrdtest::runPython(kSortOracle, input));
  std::string line;
  int mismatches = 0;
  std::istringstream inputLines(input);
  std::string inputLine;
  for (const std::string& mine : ours) {
    ASSERT_TRUE(std::getline(expected, line));
    std::getline(inputLines, inputLine);
    if (line != mine && ++mismatches <= 10)
      ADD_FAILURE() << inputLine << "\n  python: " << line << "\n  ours:   " << mine;
  }
  EXPECT_EQ(0, mismatches);
}

} // namespace
