//===- tests/codecs/collada/ColladaEncoderConcurrencyTest.cpp - First run ==//
//
// The first-run guard of the geometry writer on its own (waits measured on
// the steady clock), and eight generate calls with the COLLADA encoder at
// once through the real plug-in.
//
//===----------------------------------------------------------------------===//
#include "codecs/collada/ColladaNames.h"
#include "codecs/obj/ObjTestSupport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int THREADS = 8;
constexpr const wchar_t* COLLADA_ENCODER = L"com.ostrell.vrd.codecs.ColladaEncoder";

/// Runs the first guarded run on one thread, holding it for \p hold (then
/// throwing when \p throws), and THREADS - 1 others that arrive while it
/// runs; answers when the first left and when each other entered.
struct Round {
  Clock::time_point firstLeft;
  std::vector<Clock::time_point> othersEntered;
};

Round runRound(milliseconds hold, bool throws) {
  Round round;
  round.othersEntered.resize(THREADS - 1);
  std::atomic<bool> firstInside{false};
  std::thread first([&] {
    try {
      const collada::FirstRunGuard guard;
      firstInside = true;
      std::this_thread::sleep_for(hold);
      round.firstLeft = Clock::now();
      if (throws)
        throw std::runtime_error("first run fails");
    } catch (const std::runtime_error&) {
    }
  });
  while (!firstInside)
    std::this_thread::yield();
  std::vector<std::thread> others;
  for (int t = 0; t < THREADS - 1; ++t)
    others.emplace_back([&round, t] {
      const collada::FirstRunGuard guard;
      round.othersEntered[size_t(t)] = Clock::now();
    });
  first.join();
  for (std::thread& other : others)
    other.join();
  return round;
}

// Test that every other thread enters only after the very first run left, also when that run throws, and that
// a later round does not wait at all.
TEST(ColladaFirstRunGuard, OnlyTheFirstRunIsWaitedFor) {
  for (const bool throws : {false, true}) {
    collada::FirstRunGuard::resetForTest();
    const Round round = runRound(milliseconds(100), throws);
    for (const Clock::time_point entered : round.othersEntered)
      EXPECT_GE(entered, round.firstLeft) << (throws ? "throwing" : "normal") << " first run";
  }
  // The first run is over: a long run now keeps nobody waiting.
  const Round later = runRound(milliseconds(400), false);
  for (const Clock::time_point entered : later.othersEntered)
    EXPECT_LT(entered, later.firstLeft);
}

// Test that the first run's own thread entering again while its run is in progress passes at once.
TEST(ColladaFirstRunGuard, TheFirstThreadReentersAtOnce) {
  collada::FirstRunGuard::resetForTest();
  const collada::FirstRunGuard outer;
  // Waiting for its own run would never end: the test's time limit catches it.
  { const collada::FirstRunGuard inner; }
}

class ColladaParallelGenerate : public objtest::ObjGenerateTest {};

// Test eight generate calls with the COLLADA encoder at once: each gets its one valid document, all equal.
TEST_F(ColladaParallelGenerate, EightCallsWriteTheirDocuments) {
  const objtest::Map options = objtest::validate(COLLADA_ENCODER, nullptr);
  ASSERT_TRUE(options);
  std::vector<std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>>> shapes;
  for (int t = 0; t < THREADS; ++t)
    shapes.push_back(makeShapes({objtest::rectangle(0, 0, 10, 10, L"A"), objtest::rectangle(20, 0, 30, 5, L"B")}));
  std::vector<std::string> documents(THREADS);
  std::vector<vrd::Status> statuses(THREADS, vrd::STATUS_UNSPECIFIED_ERROR);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      std::vector<const vrd::InitialShape*> pointers;
      for (const auto& shape : shapes[size_t(t)])
        pointers.push_back(shape.get());
      vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
      const wchar_t* ids[] = {COLLADA_ENCODER};
      const vrd::AttributeMap* maps[] = {options.get()};
      statuses[size_t(t)] = vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, maps, callbacks.get(),
                                          nullptr, static_cast<const vrd::OcclusionSet*>(nullptr));
      const std::vector<objtest::Block> blocks = objtest::blocksOf(*callbacks);
      if (blocks.size() == 1)
        documents[size_t(t)] = blocks[0].bytes;
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < THREADS; ++t) {
    EXPECT_EQ(vrd::STATUS_OK, statuses[size_t(t)]) << t;
    EXPECT_THAT(documents[size_t(t)], testing::HasSubstr("<instance_visual_scene url=\"#VisualSceneNode\"/>")) << t;
    EXPECT_EQ(documents[0], documents[size_t(t)]) << t;
  }
}

} // namespace
