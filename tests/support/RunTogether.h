//===- support/RunTogether.h - Threads that start their work at once ------===//
#ifndef VRD_TESTS_SUPPORT_RUNTOGETHER_H
#define VRD_TESTS_SUPPORT_RUNTOGETHER_H

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace vrdtest {

/// Runs body(i) for i in [0, threads) on a thread each and joins them. No
/// thread starts its body before all are running, so first calls really race.
template <typename Body> void runTogether(size_t threads, Body body) {
  std::atomic<size_t> ready{0};
  std::vector<std::thread> running;
  for (size_t i = 0; i < threads; ++i)
    running.emplace_back([&, i] {
      ++ready;
      while (ready.load() < threads)
        std::this_thread::yield();
      body(i);
    });
  for (std::thread& thread : running)
    thread.join();
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_RUNTOGETHER_H
