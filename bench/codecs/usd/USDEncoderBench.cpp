//===- bench/codecs/usd/USDEncoderBench.cpp - Writing a run's instances as USD ===//
//
// N initial shapes (5,000 and 50,000), each inserting one of ten OBJ boxes
// through the Insert rule fixture: N instances of ten prototypes. One
// vrd::generate per iteration runs an encoder that collects the leaves into
// the USD encoder's run state exactly as the USD encoder does, timing the
// adds and the fetches, and keeps the finalized instances.
//
// BM_EncodePreparation: the adds and fetches alone, the floor the writing is
// measured against. BM_WriteUSDC / BM_WriteUSDZ: the USD encoder's writing of
// those instances (initial-shape prims and metadata, ten prototypes with
// their materials, N instance prims, the root stage, saving, packing and the
// delivery to memory callbacks). Counters: bytes delivered.
//
// Run: cmake -DVRD_BUILD_BENCHMARKS=ON, then build/bin/vrd_bench_usd_encoder.
//
//===----------------------------------------------------------------------===//
#include "codecs/usd/USDEncoder.h"
#include "codecs/usd/USDEncoderState.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"
#include "vrdx/WriteFirstReportsAccumulator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Measures the writing half of USD export separately from the generate call that feeds it. world()
// sets up the runtime, rule, resolve maps and initial shapes once. capture() then runs one
// generate call whose CaptureEncoder leaves its state and instances in a Capture, reached through
// gCapture. BM_EncodePreparation reports the time the encoder spent preparing those instances,
// while write() passes them to writeInitialShape and finishRun and times only that. Both report
// manual times, so the rest of the generate call is not counted.
template <typename T> using Owned = vrdx::VRDUtils::ObjectPtr<T>;
using Instances = std::vector<vrdx::EncodePreparator::FinalizedInstance>;

// Ties the two ends together: the factory registers under this id, and capture() names it to
// generate.
constexpr wchar_t kCaptureId[] = L"com.ostrell.vrd.bench.USDCapture";
// Shape i uses resolve map i % kPrototypes, so 5,000 shapes give each box 500 users.
constexpr size_t kPrototypes = 10;

// What one generate call collected: the run state, the instances of each initial shape, the preparation time.
struct Capture {
  // Made in the encoder's init and still needed after generate returns, when the writing starts.
  std::unique_ptr<usd::USDEncoderState> state;
  // One entry is appended per encode call. write() pairs entry i with initial shape i, so it
  // relies on encode running once per shape in index order.
  std::vector<Instances> instances;
  // Summed over the encode calls of one run, in seconds.
  double preparationSeconds = 0;
  // Borrowed: the map must outlive the generate call, because init reads it through this pointer.
  const vrd::AttributeMap* options = nullptr;
};

// The factory's create receives only options and callbacks, so the target of a run reaches the
// encoder through this global. It is set just around generate, which allows one capture at a time.
Capture* gCapture = nullptr;

// The USD encoder's collection half, timed around the preparator's own work only.
class CaptureEncoder : public vrdx::Encoder {
public:
  using vrdx::Encoder::Encoder;
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }
  void init(vrdx::GenerateContext& context) override {
    gCapture->state = std::make_unique<usd::USDEncoderState>(context.getCallbacks());
    gCapture->state->readOptions(*gCapture->options);
  }
  void encode(vrdx::GenerateContext& context, size_t index) override {
    usd::USDEncoderState& state = *gCapture->state;
    const vrdx::InitialShape* initialShape = context.getInitialShape(index);
    const auto accumulator = vrdx::WriteFirstReportsAccumulator::create();
    const auto reporting = vrdx::LeafShapeReportingStrategy::create(context, index, accumulator);
    const auto leaves = vrdx::LeafIterator::create(context, index);
    // Collects only the add calls and the final fetch. Walking the leaves and gathering their
    // reports fall outside the clock.
    Clock::duration spent{};
    for (std::shared_ptr<vrdx::Shape> leaf = leaves->getNext(); leaf != nullptr; leaf = leaves->getNext()) {
      const std::shared_ptr<vrdx::Reports> reports = reporting->getReports(leaf->getID());
      const Clock::time_point start = Clock::now();
      state.getEncodePreparator().add(context.getCache(), leaf, initialShape->getAttributeMap(), reports);
      spent += Clock::now() - start;
    }
    const Clock::time_point start = Clock::now();
    // Fetched once all leaves of this initial shape have been added, so the list belongs to this
    // shape.
    Instances instances = state.fetchCenteredInstances();
    spent += Clock::now() - start;
    gCapture->preparationSeconds += std::chrono::duration<double>(spent).count();
    gCapture->instances.push_back(std::move(instances));
  }
};

class CaptureFactory : public vrdx::EncoderFactory {
public:
  CaptureFactory() : EncoderFactory(makeInfo()) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new CaptureEncoder(getID(), options, callbacks);
  }

private:
  static const vrd::EncoderInfo* makeInfo() {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(kCaptureId);
    builder.setName(L"USD capture");
    builder.setDescription(L"Collects what the USD encoder writes.");
    builder.setType(vrd::CT_GEOMETRY);
    return builder.createAndReset();
  }
};

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A box of (k + 1) x 2 x 3 as OBJ text.
std::string boxObj(size_t k) {
  // Only the width changes with k, from 1 for k = 0 to 10 for k = 9, which makes the ten boxes
  // distinct.
  const std::string x = std::to_string(k + 1);
  return "v 0 0 0\nv " + x + " 0 0\nv " + x + " 2 0\nv 0 2 0\nv 0 0 3\nv " + x + " 0 3\nv " + x + " 2 3\nv 0 2 3\n" +
         "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";
}

// The runtime with the plug-ins, the capture encoder, the rule and ten resolve maps (one box each), once.
struct World {
  World() {
    // Widens the path one char at a time, which keeps ASCII characters as they are.
    const std::wstring dir(VRD_BENCH_PLUGIN_DIR, VRD_BENCH_PLUGIN_DIR + std::char_traits<char>::length(VRD_BENCH_PLUGIN_DIR));
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    runtime = Owned<const vrd::Object>(vrd::init(paths, 1, vrd::LOG_FATAL, &status));
    if (status != vrd::STATUS_OK)
      std::abort();
    vrdx::ExtensionManager::instance().addFactory(new CaptureFactory());
    rule = readFile(VRD_BENCH_INSERT_SRB);
    const auto ruleURI =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(rule.data()), rule.size(), L".srb");
    // All texts are stored before the next loop takes pointers to them, so no push_back can
    // reallocate the vector after a data pointer has been handed out.
    for (size_t k = 0; k < kPrototypes; ++k) {
      boxes.push_back(boxObj(k));
    }
    for (size_t k = 0; k < kPrototypes; ++k) {
      const auto box =
          vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(boxes[k].data()), boxes[k].size(), L".obj");
      // Each map uses the same two keys and the same rule, and only the box behind assets/box.obj
      // differs. One rule can therefore insert ten different assets.
      Owned<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
      (void)builder->addEntry(L"bin/Insert.srb", ruleURI->wstring().c_str(), false);
      (void)builder->addEntry(L"assets/box.obj", box->wstring().c_str(), false);
      maps.emplace_back(builder->createResolveMap());
    }
    Owned<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
    noAttributes = Owned<const vrd::AttributeMap>(empty->createAttributeMapAndReset());
  }

  // Grows the list on demand and never shrinks it. After a run of 50,000, a request for 5,000
  // still returns 50,000 entries, so callers must stop at their own count.
  const std::vector<Owned<const vrd::InitialShape>>& shapes(size_t count) {
    while (initialShapes.size() < count) {
      const size_t i = initialShapes.size();
      // Lots stand 10 apart, 1000 to a row: shape 1234 starts at x = 2340, z = 10.
      const double x0 = 10.0 * double(i % 1000);
      const double z0 = 10.0 * double(i / 1000);
      // A 4 x 6 rectangle on the ground, ordered so that its normal points to +y.
      const double vertices[] = {x0, 0, z0, x0, 0, z0 + 6, x0 + 4, 0, z0 + 6, x0 + 4, 0, z0};
      const uint32_t indices[] = {0, 1, 2, 3};
      const uint32_t counts[] = {4};
      Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
      (void)builder->setGeometry(vertices, 12, indices, 4, counts, 1, nullptr, 0);
      const std::wstring name = L"lot" + std::to_wstring(i);
      (void)builder->setAttributes(L"bin/Insert.srb", L"Default$Lot", 0, name.c_str(), noAttributes.get(),
                                   maps[i % kPrototypes].get());
      initialShapes.emplace_back(builder->createInitialShape());
    }
    return initialShapes;
  }

  // Declared first so that it is destroyed last: members go in reverse order, and the maps and
  // shapes below are released before the runtime.
  Owned<const vrd::Object> runtime;
  std::string rule;
  std::vector<std::string> boxes;
  std::vector<Owned<const vrd::ResolveMap>> maps;
  Owned<const vrd::AttributeMap> noAttributes;
  std::vector<Owned<const vrd::InitialShape>> initialShapes;
};

World& world() {
  static World w;
  return w;
}

Owned<const vrd::AttributeMap> runOptions(const wchar_t* fileType) {
  Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setString(L"baseName", L"city");
  builder->setString(L"fileType", fileType);
  return Owned<const vrd::AttributeMap>(builder->createAttributeMapAndReset());
}

// One generate call with the capture encoder over the first \p count shapes.
void capture(Capture& into, size_t count, const vrd::AttributeMap& options, vrd::Callbacks* callbacks) {
  World& w = world();
  const auto& shapes = w.shapes(count);
  std::vector<const vrd::InitialShape*> pointers;
  for (size_t i = 0; i < count; ++i)
    pointers.push_back(shapes[i].get());
  // A new cache for each run, so no run starts with entries left by an earlier one.
  Owned<vrd::CacheObject> cache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
  into.options = &options;
  gCapture = &into;
  const wchar_t* ids[] = {kCaptureId};
  // The encoder gets an empty option map here; the USD options reach it through Capture instead.
  const vrd::AttributeMap* maps[] = {w.noAttributes.get()};
  if (vrd::generate(pointers.data(), count, nullptr, ids, 1, maps, callbacks, cache.get(),
                    static_cast<const vrd::OcclusionSet*>(nullptr)) != vrd::STATUS_OK)
    std::abort();
  gCapture = nullptr;
}

void BM_EncodePreparation(benchmark::State& st) {
  const size_t count = size_t(st.range(0));
  const auto options = runOptions(L"USDC");
  for (auto _ : st) {
    Owned<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    Capture run;
    capture(run, count, *options, callbacks.get());
    // Reports the encoder's own sum, not the length of the generate call.
    st.SetIterationTime(run.preparationSeconds);
  }
  st.counters["instances"] = double(count);
}

void write(benchmark::State& st, const wchar_t* fileType) {
  const size_t count = size_t(st.range(0));
  const auto options = runOptions(fileType);
  double bytes = 0;
  double finishSeconds = 0;
  for (auto _ : st) {
    // Declared before run, so the state that was given these callbacks is destroyed before they
    // are.
    Owned<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    Capture run;
    capture(run, count, *options, callbacks.get());
    const auto& shapes = world().shapes(count);
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < count; ++i)
      usd::writeInitialShape(*run.state, *shapes[i], i, run.instances[i]);
    const Clock::time_point written = Clock::now();
    // Must follow the loop, since it completes the run from the state that the writeInitialShape
    // calls filled.
    usd::finishRun(*run.state, *options);
    const Clock::time_point finished = Clock::now();
    st.SetIterationTime(std::chrono::duration<double>(finished - start).count());
    finishSeconds = std::chrono::duration<double>(finished - written).count();
    // Reset on each iteration, so the counter holds the size of one delivery and not the sum of
    // all; finish_ms likewise comes from the last iteration.
    bytes = 0;
    for (size_t b = 0; b < callbacks->getNumBlocks(); ++b) {
      size_t size = 0;
      callbacks->getBlock(b, &size);
      bytes += double(size);
    }
  }
  st.counters["bytes"] = bytes;
  st.counters["instances"] = double(count);
  st.counters["finish_ms"] = 1000 * finishSeconds;
}

void BM_WriteUSDC(benchmark::State& st) { write(st, L"USDC"); }
void BM_WriteUSDZ(benchmark::State& st) { write(st, L"USDZ"); }

// UseManualTime makes the value given to SetIterationTime the reported one. The iteration count is
// fixed at three because the untimed generate call also runs each time.
BENCHMARK(BM_EncodePreparation)->Arg(5000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteUSDC)->Arg(5000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteUSDZ)->Arg(5000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
