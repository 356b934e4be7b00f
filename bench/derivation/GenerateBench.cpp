//===- bench/derivation/GenerateBench.cpp - Derivation on worker threads --===//
//
// vrd::generate of 64 initial shapes whose rules (tests/data/srb/Fan.srb) sum
// a 2,000-element sequence per shape and create two successors down to depth
// 12: 8191 rule runs per initial shape. Shapes per second with 0, 1, 2, 4
// and 8 worker threads. Like the example host, the calls share one cache,
// so the rule file is decoded once rather than for each initial shape. The
// peer, in the same run: an OpenMP parallel for (g++'s libgomp) over the
// same number of shapes making the same kernel calls per shape, which is
// what the derivation would cost with nothing around the kernels. Speedups
// are taken against the first row of each kind (W = 0, one OpenMP thread).
// Heap bytes per shape come from one counted extra run.
//
//===----------------------------------------------------------------------===//
#include "bench/support/LoadAverage.h"
#include "core/builtins/ArrayCreation.h"
#include "core/builtins/ArrayQueries.h"
#include "core/derivation/ShapeTree.h"
#include "core/entrypoints/Runtime.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/values/BuiltinEnv.h"
#include "util/threads/ThreadedExecutor.h"
#include "util/threads/ThreadedExecutorPool.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/InitialShape.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/SRLError.h"
#include "vrdx/URIUtils.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The replacement pair below is malloc/free; GCC sees only the inlined free
// after a new-expression and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Counting only during the measuring run: a shared counter bumped by every
// allocation of eight threads would slow the timed runs it is not used in.
std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gHeapBytes{0};

} // namespace

void* operator new(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed))
    gHeapBytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr int kInitialShapes = 64;
constexpr int kShapesPerInitialShape = 8191; // 1 + 2 + 4 + ... + 4096
constexpr int64_t kShapes = int64_t{kInitialShapes} * kShapesPerInitialShape;

/// Heap bytes allocated by \p run, per shape.
template <typename Run> double bytesPerShape(Run run) {
  gHeapBytes.store(0);
  gCounting.store(true);
  run();
  gCounting.store(false);
  return static_cast<double>(gHeapBytes.load()) / static_cast<double>(kShapes);
}

/// Runs \p body for every iteration of \p state; answers shapes per second
/// of wall time.
template <typename Body> double timedShapesPerSecond(benchmark::State& state, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    body();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<double>(state.iterations() * kShapes) / elapsed.count();
}

/// Shapes per second, the speedup against \p baseline (set by the first row
/// of its kind), bytes per shape, cores and the load after the run.
void report(benchmark::State& state, double rate, double& baseline, double bytes) {
  if (baseline == 0)
    baseline = rate;
  state.counters["shapes/s"] = rate;
  state.counters["speedup"] = rate / baseline;
  state.counters["bytes/shape"] = bytes;
  state.counters["cores"] = std::thread::hardware_concurrency();
  state.counters["load"] = vrdbench::loadAverage();
}

// ---------------------------------------------------------------------------
// The peer: the kernel calls of one shape's rule, with nothing around them.

class KernelEnv final : public GC::BuiltinEnv {
public:
  void reportWarning(const std::wstring&) override {}
  void reportError(const std::wstring&) override {}
  std::wstring& printBuffer() override { return mPrint; }
  std::int32_t maxArraySize() const override { return 100000; }

private:
  std::wstring mPrint;
};

double runShapeKernels(GC::BuiltinEnv& env) {
  return GC::sum(*GC::makeSequence(env, 1.0, 2000.0));
}

double runPeer(int threads) {
  double total = 0;
#pragma omp parallel num_threads(threads) reduction(+ : total)
  {
    KernelEnv env;
#pragma omp for schedule(static)
    for (int64_t i = 0; i < kShapes; ++i)
      total += runShapeKernels(env);
  }
  return total;
}

// The executor alone: the same kernel calls as commands, handed out the way
// the derivation hands out shapes (at most 20 per worker plus one out, more
// as runs come back), without interpreters or trees.
struct KernelCommand final : util::ThreadedExecutor::Command {
  bool run() override {
    result = runShapeKernels(static_cast<KernelCache*>(getThreadCache())->env);
    return true;
  }
  struct KernelCache final : util::ThreadedExecutor::ThreadCache {
    KernelEnv env;
  };
  double result = 0;
};

double runExecutor(util::ThreadedExecutor& executor) {
  const uint64_t workers = executor.getWorkerCount();
  std::vector<KernelCommand> commands(20 * workers + 1);
  std::vector<std::unique_ptr<KernelCommand::KernelCache>> caches(std::max<uint64_t>(workers, 1));
  std::vector<util::ThreadedExecutor::ThreadCache*> cachePointers;
  for (auto& cache : caches) {
    cache = std::make_unique<KernelCommand::KernelCache>();
    cachePointers.push_back(cache.get());
  }
  std::vector<util::ThreadedExecutor::Command*> free;
  for (KernelCommand& command : commands)
    free.push_back(&command);
  std::vector<util::ThreadedExecutor::Command*> list;
  int64_t handedOut = 0;
  size_t out = 0;
  double total = 0;
  while (handedOut < kShapes || out > 0) {
    while (handedOut < kShapes && !free.empty()) {
      list.push_back(free.back());
      free.pop_back();
      ++handedOut;
    }
    out += list.size();
    executor.execute(list, cachePointers);
    for (util::ThreadedExecutor::Command* command : list) {
      total += static_cast<KernelCommand*>(command)->result;
      free.push_back(command);
    }
    out -= list.size();
    list.clear();
  }
  return total;
}

double gExecutorBaseline = 0;

void BM_ExecutorKernels(benchmark::State& state) {
  util::ThreadedExecutor executor(static_cast<uint64_t>(state.range(0)));
  const double expected = 2001000.0 * static_cast<double>(kShapes);
  bool wrong = false;
  const double rate = timedShapesPerSecond(state, [&] { wrong |= runExecutor(executor) != expected; });
  if (wrong)
    state.SkipWithError("the kernels summed something else");
  report(state, rate, gExecutorBaseline, bytesPerShape([&] { runExecutor(executor); }));
}

double gPeerBaseline = 0;

void BM_OpenMPPeer(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const double expected = 2001000.0 * static_cast<double>(kShapes);
  bool wrong = false;
  const double rate = timedShapesPerSecond(state, [&] {
    const double total = runPeer(threads);
    wrong |= total != expected;
    benchmark::DoNotOptimize(total);
  });
  if (wrong)
    state.SkipWithError("the kernels summed something else");
  report(state, rate, gPeerBaseline, bytesPerShape([threads] { runPeer(threads); }));
}

// ---------------------------------------------------------------------------
// vrd::generate through the host API, the rule file in memory.

template <typename T> struct Destroyer {
  void operator()(const T* object) const {
    if (object != nullptr)
      object->destroy();
  }
};
template <typename T> using Owned = std::unique_ptr<const T, Destroyer<T>>;

std::vector<uint8_t> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error(std::string("cannot read ") + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The print encoder walks every shape of every tree.
constexpr const wchar_t* kPrintEncoder = L"com.ostrell.vrd.core.SRLPrintEncoder";

/// A unit square that starts "Default$Lot" of "bin/Fan.srb".
class SquareInitialShape final : public vrdx::InitialShape {
public:
  SquareInitialShape(std::shared_ptr<vrdx::Geometry> geometry, const vrd::ResolveMap* resolveMap,
                     const vrd::AttributeMap* attributes, int32_t seed)
      : mGeometry(std::move(geometry)), mResolveMap(resolveMap), mAttributes(attributes), mSeed(seed),
        mKey(L"lot" + std::to_wstring(seed)) {}
  ~SquareInitialShape() override = default;

  char* toXML(char* result, size_t*, vrd::Status*) const override { return result; }
  const wchar_t* getRuleFile() const override { return L"bin/Fan.srb"; }
  const wchar_t* getStartRule() const override { return L"Default$Lot"; }
  const wchar_t* getName() const override { return mKey.c_str(); }
  int32_t getRandomSeed() const override { return mSeed; }
  const vrd::AttributeMap* getAttributeMap() const override { return mAttributes; }
  const vrd::ResolveMap* getResolveMap() const override { return mResolveMap; }
  const wchar_t* getKey() const override { return mKey.c_str(); }
  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return mGeometry; }
  const std::wstring& getGeometryWarnings() const override { return mWarnings; }
  const vrdx::ResolveMap* getExtResolveMap() const override {
    return dynamic_cast<const vrdx::ResolveMap*>(mResolveMap);
  }

private:
  std::shared_ptr<vrdx::Geometry> mGeometry;
  const vrd::ResolveMap* mResolveMap;
  const vrd::AttributeMap* mAttributes;
  int32_t mSeed;
  std::wstring mKey;
  std::wstring mWarnings;
};

/// The library, the rule file under "bin/Fan.srb" as a memory URI, and 64
/// unit squares that start "Default$Lot", made once.
class GenerateFixture {
public:
  GenerateFixture() : mRuleFile(readFile(VRD_FAN_SRB)) {
    vrd::Status status = vrd::STATUS_OK;
    mLibrary.reset(vrd::init(nullptr, 0, vrd::LOG_ERROR, &status));
    check(status, "vrd::init");
    std::unique_ptr<vrd::ResolveMapBuilder, Destroyer<vrd::ResolveMapBuilder>> resolveBuilder(
        vrd::ResolveMapBuilder::create(&status));
    check(status, "ResolveMapBuilder::create");
    const std::wstring uri = vrdx::URIUtils::createMemoryURI(mRuleFile.data(), mRuleFile.size(), L".srb")->wstring();
    check(resolveBuilder->addEntry(L"bin/Fan.srb", uri.c_str(), false), "addEntry");
    mResolveMap.reset(resolveBuilder->createResolveMap(&status));
    check(status, "createResolveMap");
    mCache.reset(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));

    std::unique_ptr<vrd::AttributeMapBuilder, Destroyer<vrd::AttributeMapBuilder>> attributes(
        vrd::AttributeMapBuilder::create());
    mNoAttributes.reset(attributes->createAttributeMap());
    std::unique_ptr<vrd::EncoderInfo, Destroyer<vrd::EncoderInfo>> printInfo(
        vrdx::ExtensionManager::instance().createEncoderInfo(kPrintEncoder));
    const vrd::AttributeMap* printOptions = nullptr;
    check(printInfo->createValidatedOptionsAndStates(nullptr, &printOptions), "createValidatedOptionsAndStates");
    mPrintOptions.reset(printOptions);

    vrdx::MeshBuilder mesh;
    mesh.addVertexCoords(std::vector<double>{0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0});
    mesh.addFace({0, 1, 2, 3}, {}, 0, {}, {});
    vrdx::GeometryBuilder geometry;
    geometry.addMesh(mesh.createShared());
    const std::shared_ptr<vrdx::Geometry> square = geometry.createShared();
    for (int32_t i = 0; i < kInitialShapes; ++i) {
      mShapes.push_back(std::make_unique<SquareInitialShape>(square, mResolveMap.get(), mNoAttributes.get(), i));
      mShapePointers.push_back(mShapes.back().get());
    }
  }

  /// One generate call with \p workers worker threads; answers "" or what
  /// failed.
  std::string generate(int32_t workers) const {
    std::unique_ptr<vrd::AttributeMapBuilder, Destroyer<vrd::AttributeMapBuilder>> builder(
        vrd::AttributeMapBuilder::create());
    (void)builder->setInt(L"numberWorkerThreads", workers);
    Owned<vrd::AttributeMap> options(builder->createAttributeMap());
    std::unique_ptr<vrd::MemoryOutputCallbacks, Destroyer<vrd::MemoryOutputCallbacks>> callbacks(
        vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"errors"));
    const wchar_t* encoders[] = {kPrintEncoder};
    const vrd::AttributeMap* encoderOptions[] = {mPrintOptions.get()};
    const vrd::Status status = vrd::generate(mShapePointers.data(), mShapePointers.size(), nullptr, encoders, 1,
                                             encoderOptions, callbacks.get(), mCache.get(), nullptr, options.get());
    auto blockText = [&callbacks](size_t block) {
      size_t size = 0;
      const uint8_t* bytes = block < callbacks->getNumBlocks() ? callbacks->getBlock(block, &size) : nullptr;
      return std::string(reinterpret_cast<const char*>(bytes), bytes != nullptr ? size : 0);
    };
    if (status != vrd::STATUS_OK)
      return "vrd::generate answered " + std::to_string(status) + ": " + blockText(0);
    // Each start rule prints once: proof that every shape was derived.
    std::string prints;
    for (size_t block = 1; block < callbacks->getNumBlocks(); ++block)
      prints += blockText(block);
    size_t count = 0;
    for (size_t at = prints.find("fan"); at != std::string::npos; at = prints.find("fan", at + 1))
      ++count;
    if (count != mShapePointers.size())
      return "the print output holds " + std::to_string(count) + " prints of the start rule, not " +
             std::to_string(mShapePointers.size()) + "; the error log: " + blockText(0);
    return {};
  }

  /// The derivation alone, as a generate call runs it for its encoders: one
  /// generate context over the shapes with an executor of the library's
  /// pool, every tree asked for once. Answers "" or what failed.
  std::string deriveTrees(uint64_t workers) const {
    try {
      vrdx::GenerateContextImpl context(mShapePointers.data(), nullptr, mShapePointers.size(), nullptr, mCache.get(),
                                        nullptr, nullptr);
      util::ThreadedExecutorPool* pool = vrd::getExecutorPool();
      context.setExecutor(pool, pool->acquire(workers));
      for (size_t i = 0; i < mShapePointers.size(); ++i) {
        const std::shared_ptr<ShapeTree> tree = context.getShapeTree(i);
        // Every rule run but those at depth 12 makes two shapes; those make
        // their final form, the leaf.
        if (tree->getLeaves().size() != 4096) {
          std::string text =
              "tree " + std::to_string(i) + " has " + std::to_string(tree->getLeaves().size()) + " leaves";
          for (const auto& error : tree->getErrors(1))
            text += "; " + std::string(error->message.begin(), error->message.end());
          return text;
        }
      }
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

private:
  static void check(vrd::Status status, const char* what) {
    if (status != vrd::STATUS_OK)
      throw std::runtime_error(std::string(what) + " failed with status " + std::to_string(status));
  }

  std::vector<uint8_t> mRuleFile;
  Owned<vrd::Object> mLibrary;
  Owned<vrd::ResolveMap> mResolveMap;
  /// As a host that generates again and again keeps one: the rule file is
  /// decoded once, not once per initial shape.
  std::unique_ptr<vrd::CacheObject, Destroyer<vrd::CacheObject>> mCache;
  Owned<vrd::AttributeMap> mNoAttributes;
  Owned<vrd::AttributeMap> mPrintOptions;
  std::vector<std::unique_ptr<SquareInitialShape>> mShapes;
  std::vector<const vrd::InitialShape*> mShapePointers;
};

const GenerateFixture& generateFixture() {
  static const GenerateFixture fixture;
  return fixture;
}

// Runs one derivation path: untimed once (so pooled threads start outside the
// timed runs, as in a host that generates repeatedly), then timed, then once
// more to count the heap bytes per shape. \p run answers a failure text.
template <typename Run> void measureShapeRate(benchmark::State& state, double& baseline, Run run) {
  std::string failure = run();
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    for (auto _ : state) {
    }
    return;
  }
  const double rate = timedShapesPerSecond(state, [&] { failure = run(); });
  if (!failure.empty())
    state.SkipWithError(failure.c_str());
  report(state, rate, baseline, bytesPerShape([&] { (void)run(); }));
}

double gGenerateBaseline = 0;

void BM_Generate(benchmark::State& state) {
  const auto workers = static_cast<int32_t>(state.range(0));
  const GenerateFixture& fixture = generateFixture();
  measureShapeRate(state, gGenerateBaseline, [&] { return fixture.generate(workers); });
}

double gDeriveBaseline = 0;

void BM_DeriveTrees(benchmark::State& state) {
  const auto workers = static_cast<uint64_t>(state.range(0));
  const GenerateFixture& fixture = generateFixture();
  measureShapeRate(state, gDeriveBaseline, [&] { return fixture.deriveTrees(workers); });
}

} // namespace

BENCHMARK(BM_OpenMPPeer)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Generate)
    ->ArgName("W")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DeriveTrees)
    ->ArgName("W")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ExecutorKernels)
    ->ArgName("W")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
