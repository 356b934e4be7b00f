//===- bench/derivation/TagQueryBench.cpp - Tag queries and interning -----===//
//
// A query parsed once and matched against the tag set of each of 10^6
// faces, against one bare std::unordered_map<std::wstring, uint32_t>
// look-up per face; and interning from 1 and 8 threads into one table.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/TagNameTable.h"
#include "core/derivation/TagUtils.h"

#include "util/TagSetTable.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Times a scan of one tag query over a million faces beside a plain hash look-up per face, and
// separately times interning into a table that threads share. faces() builds the scan data on
// first use, before a timed loop starts, and both scans read that one instance, so their hit
// counters speak of the same faces.
constexpr std::size_t kFaces = 1000000;
constexpr int kSetCount = 64;

/// 64 tag sets of two tags each over 16 texts, and per face one set index.
struct TaggedFaces {
  TaggedFaces() {
    for (int k = 0; k < kSetCount; ++k) {
      util::Tag a, b;
      TagUtils::parseTag(names, L"wall.part" + std::to_wstring(k % 16), a, TagUtils::kUserTag, nullptr);
      TagUtils::parseTag(names, L"floor" + std::to_wstring(k % 7) + L".window", b, TagUtils::kUserTag, nullptr);
      // addTag answers the index of a set, which the outer call extends: no tags, then a, then a
      // and b. The 64 pairs all differ, as k % 16 and k % 7 repeat together only after 112 steps.
      sets.push_back(table.addTag(table.addTag(util::kNoTagSet, a), b));
    }
    std::mt19937 random(7);
    faceSets.reserve(kFaces);
    faceTexts.reserve(kFaces);
    for (std::size_t f = 0; f < kFaces; ++f) {
      // One draw picks both the set and the text of a face. Sets 3, 19, 35 and 51 hold wall.part3,
      // so about 4 / 64 of the faces, some 62,500, carry it.
      const int k = static_cast<int>(random() % kSetCount);
      faceSets.push_back(sets[static_cast<std::size_t>(k)]);
      faceTexts.push_back(L"wall.part" + std::to_wstring(k % 16));
    }
    for (int k = 0; k < 16; ++k)
      byText.emplace(L"wall.part" + std::to_wstring(k), static_cast<uint32_t>(k));
  }
  TagNameTable names;
  util::TagSetTable table;
  std::vector<uint32_t> sets;
  std::vector<uint32_t> faceSets;
  std::vector<std::wstring> faceTexts;
  std::unordered_map<std::wstring, uint32_t> byText;
};

TaggedFaces& faces() {
  static TaggedFaces instance;
  return instance;
}

void BM_TagQueryOverFaces(benchmark::State& state) {
  TaggedFaces& f = faces();
  std::size_t hits = 0;
  for (auto _ : state) {
    util::TagQuery query;
    // Parsed inside the timed loop, yet only once per million matches, and with the same name
    // table the faces' tags were parsed with.
    TagUtils::filterTagQuery(f.names, L"*.part3", query, nullptr);
    hits = 0;
    for (uint32_t set : f.faceSets)
      hits += f.table.matches(set, query) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_UnorderedMapLookupPerFace(benchmark::State& state) {
  TaggedFaces& f = faces();
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const std::wstring& text : f.faceTexts) {
      const auto found = f.byText.find(text);
      hits += found != f.byText.end() && found->second == 3 ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

// Lives across iterations and across the 1 and 8 thread runs, so after the first iterations nearly
// every intern finds its text present: 10,000 draws from 2,000 texts leave about 13 undrawn.
TagNameTable gShared;

/// 10^4 interns of 2,000 overlapping texts per thread into one table.
void BM_InternThreads(benchmark::State& state) {
  std::vector<std::wstring> texts;
  for (int k = 0; k < 2000; ++k)
    texts.push_back(L"t" + std::to_wstring(k));
  // Seeding by thread index gives each thread its own repeatable order over the same texts.
  std::mt19937 random(static_cast<uint32_t>(state.thread_index()));
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int n = 0; n < 10000; ++n)
      sum += gShared.intern(texts[random() % texts.size()]);
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_TagQueryOverFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapLookupPerFace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InternThreads)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
