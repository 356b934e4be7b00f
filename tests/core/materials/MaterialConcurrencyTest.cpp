//===- tests/core/materials/MaterialConcurrencyTest.cpp - Interning from many threads ===//
#include "core/materials/MaterialTestShader.h"

#include "util/Material.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using util::Material;

// The process default value set is made on first use and then stays; make it
// before a baseline is taken.
size_t materialBaseline() {
  { const Material warm(util::Shader::getDefaultShader()); }
  return util::detail::InternFactory<util::detail::MaterialContainer>::size();
}
using util::detail::InternFactory;
using util::detail::MaterialContainer;
using util::detail::ShaderContainer;

// Test that 8 threads writing random equal and different values, and handing copies to each other, leave the
// factories at their baselines.
TEST(MaterialConcurrency, RandomWritesAndSharedCopies) {
  const size_t baseline = materialBaseline();
  const size_t shaderBaseline = InternFactory<ShaderContainer>::size();
  {
    const util::Shader shader = vrdtest::makeTestShader();
    std::mutex exchangeMutex;
    std::vector<Material> exchange(8, Material(shader));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        std::mt19937 random(static_cast<uint32_t>(t));
        Material m(shader);
        for (int i = 0; i < 2000; ++i) {
          switch (random() % 4) {
          case 0: m.setFloat(vrdtest::KEY_F, static_cast<double>(random() % 4)); break;
          case 1: m.setString(vrdtest::KEY_S, random() % 2 ? L"a" : L"b"); break;
          case 2: m.setFloatArrayItem(vrdtest::KEY_F, random() % 3, 0.5); break;
          default: {
            std::lock_guard<std::mutex> lock(exchangeMutex);
            std::swap(m, exchange[random() % exchange.size()]);
          }
          }
          Material copy = m;
          EXPECT_TRUE(copy == m);
        }
      });
    for (auto& t : threads)
      t.join();
  }
  EXPECT_EQ(baseline, InternFactory<MaterialContainer>::size());
  EXPECT_EQ(shaderBaseline, InternFactory<ShaderContainer>::size());
}

// Test the race between the last release of a value set and a new intern of an equal one: two threads make and
// drop materials of one value in a loop, and every material they see holds a live entry.
TEST(MaterialConcurrency, ReleaseRacesIntern) {
  const size_t baseline = materialBaseline();
  const util::Shader shader = vrdtest::makeTestShader();
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      while (!go.load())
        std::this_thread::yield();
      for (int i = 0; i < 20000; ++i) {
        Material m(shader);
        m.setFloat(vrdtest::KEY_F, 1.5);
        EXPECT_EQ(1.5, *m.getFloatPtr(vrdtest::KEY_F));
      }
    });
  go = true;
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(baseline, InternFactory<MaterialContainer>::size());
}

} // namespace
