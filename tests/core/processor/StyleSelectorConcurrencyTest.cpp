//===- tests/core/processor/StyleSelectorConcurrencyTest.cpp - Selectors shared by workers ===//
#include "ProcessorFixtures.h"

#include "core/processor/AttributeHandles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

namespace H = AttributeHandles;

// Test that workers of one derivation may use the selectors at once.
TEST(StyleSelectorConcurrencyTest, WorkersShareTheSelectors) {
  const auto context = vrdproc::makeContext();
  std::vector<std::unique_ptr<Processor>> processors;
  // Each thread gets its own processor, built before any thread starts, so the workers meet only
  // in the context.
  for (int t = 0; t < 16; ++t)
    processors.push_back(std::make_unique<Processor>(context, false, false, nullptr));
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t) {
    // t is captured by value because the loop goes on changing it.
    threads.emplace_back([&, t] {
      Processor& p = *processors[static_cast<std::size_t>(t)];
      for (int k = 0; k < 200; ++k) {
        // Indices wrap within 0 to 49 and overlap between threads: thread 0 at k = 7 and thread 1
        // at k = 0 both write 7.
        H::setStyleSelector(p, (t * 7 + k) % 50, k);
        H::getStyleSelector(p, k % 60);
        H::setStyleSelector(p, L"s" + std::to_wstring(t), k);
        H::getStyleSelector(p, L"s" + std::to_wstring((t + 1) % 16));
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // Reads went up to index 59, so this also shows that looking up an unset index adds no entry.
  EXPECT_LE(context->mStyleSelectors.size(), 50u);
  // Only thread 3 writes s3, and its last k is 199, so the value does not depend on scheduling.
  EXPECT_EQ(H::getStyleSelector(*processors[0], L"s3"), 199);
}

} // namespace
