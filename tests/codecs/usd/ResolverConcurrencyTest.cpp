//===- tests/codecs/usd/ResolverConcurrencyTest.cpp - Contexts of many threads at once ===//
#include "RecordingResolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

// Test that sixteen threads, each binding contexts of its own, nested, while asking one resolver at once, each
// see only their own context in every call.
TEST(ResolverContextConcurrency, SixteenThreadsSeeTheirOwn) {
  usdtest::RecordingResolver resolver;
  constexpr int kThreads = 16;
  constexpr int kRounds = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &resolver] {
      const std::string name = "t" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        usdio::ResolverContextBinder outer(usdio::ResolverContext(usdtest::Tag{name}));
        resolver.createIdentifier("./a.usda", "/" + name + "/outer.usda");
        {
          usdio::ResolverContextBinder inner(usdio::ResolverContext(usdtest::Tag{name + "i"}));
          resolver.createIdentifier("./a.usda", "/" + name + "i/inner.usda");
        }
        resolver.createIdentifier("./a.usda", "/" + name + "/outer.usda");
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  const std::vector<std::string> calls = resolver.calls();
  ASSERT_EQ(static_cast<size_t>(kThreads * kRounds * 3), calls.size());
  for (const std::string& call : calls) {
    // "<tag> ./a.usda @ /<tag>/…": the context bound is the asking thread's.
    const std::string tag = call.substr(0, call.find(' '));
    EXPECT_EQ(0u, call.find(tag + " ./a.usda @ /" + tag + "/")) << call;
  }
}
