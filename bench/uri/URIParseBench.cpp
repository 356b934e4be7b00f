//===- bench/uri/URIParseBench.cpp - Making URIs from text ----------------===//
//
// Baseline: liburiparser's uriParseSingleUriA on the same texts (grammar and
// ranges only; no decoding, interning or composite split).
//
//===----------------------------------------------------------------------===//
#include "vrdx/URI.h"

#include <benchmark/benchmark.h>
#include <uriparser/Uri.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One million mixed texts (file, memory, composite, invalid); each thread of a
// run parses its own part of them, as threads decoding different assets do.
const std::vector<std::wstring>& mixedTexts() {
  static const std::vector<std::wstring> texts = [] {
    std::vector<std::wstring> t;
    t.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
      std::wstring n = std::to_wstring(i);
      switch (i % 4) {
      case 0: t.push_back(L"file:/C:/data/assets/model" + n + L".obj"); break;
      case 1: t.push_back(L"memory://7f3a2b" + n + L"/1000.png?name=tex" + n + L"&width=4"); break;
      case 2: t.push_back(L"qbx:file:/home/u/rules/pkg" + n + L".qbx!/assets/facade" + n + L".jpg"); break;
      default: t.push_back(L"not a uri " + n); break;
      }
    }
    return t;
  }();
  return texts;
}

void BM_URICreate(benchmark::State& state) {
  const auto& texts = mixedTexts();
  size_t i = static_cast<size_t>(state.thread_index()) * texts.size() / static_cast<size_t>(state.threads());
  for (auto _ : state) {
    auto uri = vrdx::URI::create(texts[i++ % texts.size()]);
    benchmark::DoNotOptimize(uri);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_URICreate)->Threads(1)->Threads(2)->Threads(4)->Threads(6)->Threads(8)->UseRealTime();

// URIs that live a while, as those of resolve maps and loaded assets do: each
// thread keeps its last 4096 and drops the oldest for every new one, so the
// texts leave tables that other threads have written since.
void BM_URICreateKeptAWhile(benchmark::State& state) {
  const auto& texts = mixedTexts();
  size_t i = static_cast<size_t>(state.thread_index()) * texts.size() / static_cast<size_t>(state.threads());
  std::vector<std::shared_ptr<vrdx::URI>> kept(4096);
  size_t oldest = 0;
  for (auto _ : state) {
    kept[oldest] = vrdx::URI::create(texts[i++ % texts.size()]);
    oldest = (oldest + 1) % kept.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_URICreateKeptAWhile)->Threads(1)->Threads(2)->Threads(4)->Threads(6)->Threads(8)->UseRealTime();

void BM_UriparserBaseline(benchmark::State& state) {
  std::vector<std::string> narrow;
  for (const auto& t : mixedTexts())
    narrow.emplace_back(t.begin(), t.end());
  size_t i = static_cast<size_t>(state.thread_index()) * narrow.size() / static_cast<size_t>(state.threads());
  for (auto _ : state) {
    UriUriA uri;
    const char* error = nullptr;
    int rc = uriParseSingleUriA(&uri, narrow[i++ % narrow.size()].c_str(), &error);
    if (rc == URI_SUCCESS)
      uriFreeUriMembersA(&uri);
    benchmark::DoNotOptimize(rc);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UriparserBaseline)->Threads(1)->Threads(2)->Threads(4)->Threads(6)->Threads(8)->UseRealTime();

} // namespace
