//===- bench/derivation/SmallLotsBench.cpp - Many small lots on workers ---===//
//
// vrd::generate of 10,000 small lots (random quads, every fifth a courtyard
// lot with a hole) in one call, with 0, 1, 2, 4 and 8 worker threads. Each
// lot makes a tree of two or three shapes, so the cost that grows with the
// number of trees (the equipment of a derivation) shows, not the rules.
// Two rules: the example host's (a print, a successor with a print and a
// report) and one that only prints (tests/data/srb/Driver.srb's Final); two
// encoders: the core's error encoder and the OBJ encoder, both into memory
// callbacks. The output bytes of every row are hashed (less the date line of
// the OBJ files) and must equal the W = 0 row's.
//
// The peer, in the same run: an OpenMP parallel for (g++'s libgomp) over the
// same lots, each iteration one vrd::generate call of one lot without worker
// threads, i.e. one shape's derivation with its own equipment and encoders.
// Speedups are taken against the first row of each kind (W = 0, one OpenMP
// thread).
//
//===----------------------------------------------------------------------===//
#include "bench/support/LoadAverage.h"
#include "util/StringConversion.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/URIUtils.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr size_t kLots = 10000;

template <typename T> struct Destroyer {
  void operator()(const T* object) const {
    if (object != nullptr)
      object->destroy();
  }
};
template <typename T> using Owned = std::unique_ptr<T, Destroyer<T>>;

void check(vrd::Status status, const char* what) {
  if (status != vrd::STATUS_OK)
    throw std::runtime_error(std::string(what) + " failed with status " + std::to_string(status));
}

std::vector<uint8_t> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error(std::string("cannot read ") + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Rule {
  const char* path;
  const wchar_t* key;
  const wchar_t* startRule;
};
const std::array<Rule, 2> kRules{{
    {VRD_EXAMPLE_SRB, L"bin/Example.srb", L"Default$Lot"},
    {VRD_DRIVER_SRB, L"bin/Driver.srb", L"Default$Final"},
}};
const std::array<const wchar_t*, 2> kEncoders{{
    L"com.ostrell.vrd.core.SRLErrorEncoder",
    L"com.ostrell.vrd.codecs.OBJEncoder",
}};

/// One random lot: a rotated quad of 10 to 40 m sides, jittered corners;
/// with \p courtyard an inner quad at a third of its size as a hole.
void addLot(vrd::InitialShapeBuilder& builder, std::mt19937& random, bool courtyard) {
  std::uniform_real_distribution<double> side(10.0, 40.0);
  std::uniform_real_distribution<double> jitter(-1.5, 1.5);
  std::uniform_real_distribution<double> angle(0.0, 3.14159265358979);
  std::uniform_real_distribution<double> place(-5000.0, 5000.0);
  const double w = side(random), d = side(random), a = angle(random), cx = place(random), cz = place(random);
  const double c = std::cos(a), s = std::sin(a);
  std::vector<double> vertices;
  auto corner = [&](double x, double z, bool jittered) {
    if (jittered) {
      x += jitter(random);
      z += jitter(random);
    }
    vertices.insert(vertices.end(), {cx + c * x - s * z, 0.0, cz + s * x + c * z});
  };
  // Counter-clockwise seen from above, as the footprints of the tests.
  corner(0, 0, true);
  corner(0, d, true);
  corner(w, d, true);
  corner(w, 0, true);
  std::vector<uint32_t> indices{0, 1, 2, 3};
  std::vector<uint32_t> faceCounts{4};
  std::vector<uint32_t> holes;
  if (courtyard) {
    corner(w / 3, d / 3, false);
    corner(2 * w / 3, d / 3, false);
    corner(2 * w / 3, 2 * d / 3, false);
    corner(w / 3, 2 * d / 3, false);
    indices.insert(indices.end(), {4, 5, 6, 7});
    faceCounts.push_back(4);
    holes = {0, 1, 0xFFFFFFFFu};
  }
  check(builder.setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(), faceCounts.data(),
                            faceCounts.size(), holes.empty() ? nullptr : holes.data(), holes.size()),
        "setGeometry");
}

/// FNV-1a over every block's name and bytes, less the OBJ files' creation
/// date line, which names the second it was written in.
uint64_t hashBlocks(const vrd::MemoryOutputCallbacks& callbacks) {
  static const std::string kDateLine = "# creation date:";
  uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i)
      hash = (hash ^ static_cast<uint8_t>(bytes[i])) * 1099511628211ull;
  };
  for (size_t block = 0; block < callbacks.getNumBlocks(); ++block) {
    size_t size = 0;
    const uint8_t* bytes = callbacks.getBlock(block, &size);
    const std::string name = util::toUTF8FromUTF16(callbacks.getBlockName(block));
    add(name.data(), name.size());
    const std::string_view text(reinterpret_cast<const char*>(bytes), bytes != nullptr ? size : 0);
    size_t from = 0;
    if (const size_t date = text.find(kDateLine); date != std::string_view::npos && date < 256) {
      add(text.data(), date);
      from = std::min(text.size(), text.find('\n', date));
    }
    add(text.data() + from, text.size() - from);
  }
  return hash;
}

/// The library with the plug-ins, both rule files under their keys, the
/// lots of each rule and the validated options of each encoder, made once.
class SmallLots {
public:
  SmallLots() {
    const std::wstring dir = util::toUTF16FromOSNarrow(VRD_PLUGIN_DIR);
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_OK;
    mLibrary.reset(vrd::init(paths, 1, vrd::LOG_ERROR, &status));
    check(status, "vrd::init");
    Owned<vrd::ResolveMapBuilder> resolveBuilder(vrd::ResolveMapBuilder::create(&status));
    check(status, "ResolveMapBuilder::create");
    for (const Rule& rule : kRules) {
      mRuleFiles.push_back(readFile(rule.path));
      const std::wstring uri =
          vrdx::URIUtils::createMemoryURI(mRuleFiles.back().data(), mRuleFiles.back().size(), L".srb")->wstring();
      check(resolveBuilder->addEntry(rule.key, uri.c_str(), false), "addEntry");
    }
    mResolveMap.reset(resolveBuilder->createResolveMap(&status));
    check(status, "createResolveMap");
    mCache.reset(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
    Owned<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
    mNoAttributes.reset(empty->createAttributeMap());

    for (const wchar_t* encoder : kEncoders) {
      Owned<const vrd::EncoderInfo> info(vrd::createEncoderInfo(encoder, &status));
      check(status, "createEncoderInfo");
      const vrd::AttributeMap* options = nullptr;
      check(info->createValidatedOptionsAndStates(nullptr, &options), "createValidatedOptionsAndStates");
      mEncoderOptions.emplace_back(options);
    }

    Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create(&status));
    check(status, "InitialShapeBuilder::create");
    for (const Rule& rule : kRules) {
      std::mt19937 random(125);
      std::vector<Owned<const vrd::InitialShape>> lots;
      std::vector<const vrd::InitialShape*> pointers;
      for (size_t i = 0; i < kLots; ++i) {
        addLot(*builder, random, i % 5 == 4);
        const std::wstring name = L"lot" + std::to_wstring(i);
        check(builder->setAttributes(rule.key, rule.startRule, static_cast<int32_t>(i), name.c_str(),
                                     mNoAttributes.get(), mResolveMap.get()),
              "setAttributes");
        lots.emplace_back(builder->createInitialShapeAndReset(&status));
        check(status, "createInitialShapeAndReset");
        pointers.push_back(lots.back().get());
      }
      mLots.push_back(std::move(lots));
      mLotPointers.push_back(std::move(pointers));
    }
  }

  /// One generate call over \p count lots from \p first of rule \p rule into
  /// fresh memory callbacks; answers the hash of what they hold.
  uint64_t generate(size_t rule, size_t encoder, int32_t workers, size_t first, size_t count) const {
    Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
    (void)builder->setInt(L"numberWorkerThreads", workers);
    Owned<const vrd::AttributeMap> options(builder->createAttributeMap());
    Owned<vrd::MemoryOutputCallbacks> callbacks(
        vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"errors"));
    const wchar_t* encoders[] = {kEncoders[encoder]};
    const vrd::AttributeMap* encoderOptions[] = {mEncoderOptions[encoder].get()};
    const vrd::Status status =
        vrd::generate(mLotPointers[rule].data() + first, count, nullptr, encoders, 1, encoderOptions, callbacks.get(),
                      mCache.get(), nullptr, workers > 0 ? options.get() : nullptr);
    if (status != vrd::STATUS_OK)
      throw std::runtime_error("vrd::generate answered " + std::to_string(status));
    return hashBlocks(*callbacks);
  }

private:
  Owned<const vrd::Object> mLibrary;
  std::vector<std::vector<uint8_t>> mRuleFiles;
  Owned<const vrd::ResolveMap> mResolveMap;
  /// As a host that generates again and again keeps one: each rule file is
  /// decoded once.
  Owned<vrd::CacheObject> mCache;
  Owned<const vrd::AttributeMap> mNoAttributes;
  std::vector<Owned<const vrd::AttributeMap>> mEncoderOptions;
  std::vector<std::vector<Owned<const vrd::InitialShape>>> mLots;
  std::vector<std::vector<const vrd::InitialShape*>> mLotPointers;
};

const SmallLots& smallLots() {
  static const SmallLots lots;
  return lots;
}

/// The first row of each kind and configuration sets the rate the others'
/// speedups are taken against (a fixed iteration count runs each row once);
/// the W = 0 row also sets the expected hash.
std::map<int64_t, double> gBaselines;
std::map<int64_t, uint64_t> gExpectedHashes;

void report(benchmark::State& state, int64_t kind, double seconds) {
  const double rate = static_cast<double>(state.iterations() * kLots) / seconds;
  double& baseline = gBaselines[kind];
  if (baseline == 0)
    baseline = rate;
  state.counters["lots/s"] = rate;
  state.counters["speedup"] = rate / baseline;
  state.counters["cores"] = std::thread::hardware_concurrency();
  state.counters["load"] = vrdbench::loadAverage();
}

template <typename Body> void timed(benchmark::State& state, int64_t kind, Body body) {
  try {
    body(); // untimed: pooled threads start and rule files load outside the timed runs
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
      body();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    report(state, kind, elapsed.count());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    for (auto _ : state) {
    }
  }
}

/// range(0): rule (0 the example's, 1 print only); range(1): encoder (0
/// error, 1 OBJ); range(2): worker threads.
void BM_GenerateLots(benchmark::State& state) {
  const auto rule = static_cast<size_t>(state.range(0));
  const auto encoder = static_cast<size_t>(state.range(1));
  const auto workers = static_cast<int32_t>(state.range(2));
  const int64_t kind = state.range(0) * 2 + state.range(1);
  const SmallLots& lots = smallLots();
  bool differs = false;
  timed(state, kind, [&] {
    const uint64_t hash = lots.generate(rule, encoder, workers, 0, kLots);
    const auto [it, first] = gExpectedHashes.emplace(kind, hash);
    differs |= !first && it->second != hash;
  });
  if (differs)
    state.SkipWithError("the output differs from the W = 0 output");
}

void BM_OpenMPPeerLots(benchmark::State& state) {
  const auto rule = static_cast<size_t>(state.range(0));
  const auto encoder = static_cast<size_t>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  const int64_t kind = 100 + state.range(0) * 2 + state.range(1);
  const SmallLots& lots = smallLots();
  timed(state, kind, [&] {
    bool failed = false;
#pragma omp parallel for num_threads(threads) schedule(dynamic, 16) reduction(|| : failed)
    for (size_t i = 0; i < kLots; ++i) {
      try {
        benchmark::DoNotOptimize(lots.generate(rule, encoder, 0, i, 1));
      } catch (const std::exception&) {
        failed = true;
      }
    }
    if (failed)
      throw std::runtime_error("a one-lot generate call failed");
  });
}

void lotArgs(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> threads) {
  b->ArgNames({"rule", "enc", "W"});
  for (int64_t rule : {0, 1})
    for (int64_t encoder : {0, 1})
      for (int64_t w : threads)
        b->Args({rule, encoder, w});
}

} // namespace

BENCHMARK(BM_OpenMPPeerLots)
    ->Apply([](benchmark::internal::Benchmark* b) {
      lotArgs(b, {1, 2, 4, 8});
    })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GenerateLots)
    ->Apply([](benchmark::internal::Benchmark* b) {
      lotArgs(b, {0, 1, 2, 4, 8});
    })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
