//===- tests/codecs/usd/StageConcurrencyTest.cpp - Stages opened on many threads at once ===//
#include "RecordingResolver.h"
#include "TempDir.h"

#include "codecs/usd/usdio/Stage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Records, for every createIdentifier call, the asking thread and the tag it
// saw bound.
class ThreadRecordingResolver : public usdio::DefaultResolver {
public:
  std::string createIdentifier(const std::string& assetPath, const std::string& anchor) const override {
    // The current context belongs to the calling thread, so it is read before the lock; only the
    // append to the shared list needs guarding.
    const usdio::ResolverContext* context = usdio::getCurrentResolverContext();
    const usdtest::Tag* tag = context != nullptr ? context->get<usdtest::Tag>() : nullptr;
    {
      // The inner scope releases the mutex before the base resolver runs, so threads are not
      // serialized while they resolve.
      std::lock_guard<std::mutex> lock(mMutex);
      mCalls.emplace_back(std::this_thread::get_id(), tag != nullptr ? tag->name : "-");
    }
    return usdio::DefaultResolver::createIdentifier(assetPath, anchor);
  }
  mutable std::mutex mMutex;
  mutable std::vector<std::pair<std::thread::id, std::string>> mCalls;
};

} // namespace

// Test that sixteen threads opening stages under different contexts at once each see only their own context in
// every resolution the composition makes.
TEST(StageConcurrency, SixteenThreadsOpenUnderTheirOwnContexts) {
  // ASSERT_TRUE stops the test if the process already has a primary resolver, since that can be
  // set only once.
  auto resolver = std::make_shared<ThreadRecordingResolver>();
  ASSERT_TRUE(usdio::setPrimaryResolver(resolver));
  usdtest::TempDir dir;
  // One sublayer and one reference make two createIdentifier calls per open, the factor 2 in the
  // count below: 16 * 10 * 2 = 320.
  std::ofstream(dir.file("root.usda"), std::ios::binary)
      << "#usda 1.0\n(\n    subLayers = [\n        @./s.usda@\n    ]\n)\n\n"
         "def \"A\" (\n    references = @./r.usda@\n)\n{\n}\n";
  std::ofstream(dir.file("s.usda"), std::ios::binary) << "#usda 1.0\n\ndef \"S\"\n{\n}\n";
  std::ofstream(dir.file("r.usda"), std::ios::binary)
      << "#usda 1.0\n(\n    defaultPrim = \"R\"\n)\n\ndef \"R\"\n{\n}\n";
  constexpr int kThreads = 16;
  constexpr int kRounds = 10;
  // Keyed by thread id, which stays unique here because no thread is joined, and so no id can be
  // reused, until all have started.
  std::map<std::thread::id, std::string> tags;
  std::mutex tagsMutex;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const std::string tag = "t" + std::to_string(t);
      {
        std::lock_guard<std::mutex> lock(tagsMutex);
        tags[std::this_thread::get_id()] = tag;
      }
      for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<usdio::Stage> stage =
            usdio::Stage::open(dir.file("root.usda"), usdio::ResolverContext(usdtest::Tag{tag}));
        // /S is authored only in s.usda, so finding it shows that the sublayer was composed.
        if (!stage->getPrim(usdio::Path::parse("/A")).isValid() || !stage->getPrim(usdio::Path::parse("/S")).isValid())
          ++failures;
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(0, failures.load());
  ASSERT_EQ(static_cast<size_t>(kThreads * kRounds * 2), resolver->mCalls.size());
  // After the joins both containers are read without locks. at() throws for a call made on a
  // thread that registered no tag, and an unbound context, recorded as "-", matches none.
  for (const auto& [thread, tag] : resolver->mCalls)
    EXPECT_EQ(tags.at(thread), tag);
}
