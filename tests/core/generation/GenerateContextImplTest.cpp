//===- tests/core/generation/GenerateContextImplTest.cpp - Trees on demand ===//
#include "DriverFixtures.h"

#include "core/cache/TransientBlob.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/TestInitialShapes.h"
#include "util/threads/ThreadedExecutorPool.h"

#include "vrd/CacheObject.h"
#include "vrdx/InitialShape.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// An initial shape that only has a cache key; the tests make derivation
/// contexts themselves.
class KeyedShape final : public vrdtest::EmptyInitialShape {
public:
  explicit KeyedShape(std::wstring key) : mKey(std::move(key)) {}
  const wchar_t* getKey() const override { return mKey.c_str(); }

private:
  std::wstring mKey;
};

/// A generate context over shapes with the given keys (empty: a null shape)
/// that counts its derivations per index.
class CountingContext {
public:
  CountingContext(const std::vector<std::wstring>& keys, vrd::Cache* cache, bool cacheShapeTree) {
    for (const std::wstring& key : keys)
      mShapes.push_back(key.empty() ? nullptr : std::make_unique<KeyedShape>(key));
    for (const auto& shape : mShapes)
      mPointers.push_back(shape.get());
    mContext = std::make_unique<vrdx::GenerateContextImpl>(mPointers.data(), nullptr, mPointers.size(), nullptr, cache,
                                                           nullptr, nullptr);
    mContext->setOptions({cacheShapeTree, false, false});
    mContext->setExecutor(&mPool, mPool.acquire(0));
    mContext->setTestHooks({[](size_t) { return vrddrv::makeContext(L"Default$Final()V"); },
                            [this](size_t index) { ++mDerivations[index]; }});
  }
  vrdx::GenerateContextImpl& operator*() { return *mContext; }
  vrdx::GenerateContextImpl* operator->() { return mContext.get(); }
  std::map<size_t, int> mDerivations;

private:
  std::vector<std::unique_ptr<KeyedShape>> mShapes;
  std::vector<const vrd::InitialShape*> mPointers;
  util::ThreadedExecutorPool mPool;
  std::unique_ptr<vrdx::GenerateContextImpl> mContext;
};

// Test that the context holds one tree: asking again for the same shape
// derives nothing, asking for another replaces it.
TEST(GenerateContextImplTest, HoldsTheLastTree) {
  CountingContext context({L"a", L"b"}, nullptr, false);
  const std::shared_ptr<ShapeTree> first = context->getShapeTree(0);
  EXPECT_EQ(context->getShapeTree(0), first);
  EXPECT_EQ(context.mDerivations, (std::map<size_t, int>{{0, 1}}));
  context->getShapeTree(1);
  EXPECT_NE(context->getShapeTree(0), first);
  EXPECT_EQ(context.mDerivations, (std::map<size_t, int>{{0, 2}, {1, 1}}));
  EXPECT_EQ(context->prepareInitialShape(0), context->getShapeTree(0)->getDerivationContext());
}

// Test the refusals: indexes beyond the shapes, for the accessors too, and
// a null initial shape.
TEST(GenerateContextImplTest, RefusesBadIndexesAndNullShapes) {
  CountingContext context({L"a", L"", L"c"}, nullptr, false);
  const std::string text = "GenerateContext: initial shape index 3 out of range (count 3)";
  auto outOfRange = [&](auto call) {
    try {
      call();
      return std::string("no exception");
    } catch (const std::out_of_range& e) {
      return std::string(e.what());
    }
  };
  EXPECT_EQ(outOfRange([&] { context->getInitialShape(3); }), text);
  EXPECT_EQ(outOfRange([&] { context->getOcclusionHandle(3); }), text);
  EXPECT_EQ(outOfRange([&] { context->getOcclusionSets(3); }), text);
  EXPECT_EQ(outOfRange([&] { context->getShapeTree(3); }), text);
  EXPECT_EQ(outOfRange([&] { context->prepareInitialShape(3); }), text);
  for (int prepare = 0; prepare < 2; ++prepare) {
    try {
      if (prepare != 0)
        context->prepareInitialShape(1);
      else
        context->getShapeTree(1);
      ADD_FAILURE() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(e.getStatus(), vrd::STATUS_NO_INITIAL_SHAPE);
    }
  }
  EXPECT_TRUE(context.mDerivations.empty());
}

using CachePtr = std::unique_ptr<vrd::CacheObject, vrdx::VRDUtils::ObjectDestroyer>;

// Test trees shared through the host's cache: a second call with the same
// keys derives nothing and gets the same trees; without a cache the option
// derives as usual.
TEST(GenerateContextImplTest, SharesTreesThroughTheCache) {
  CachePtr cache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
  std::shared_ptr<ShapeTree> first;
  {
    CountingContext context({L"k0", L"k1"}, cache.get(), true);
    first = context->getShapeTree(0);
    context->getShapeTree(1);
    EXPECT_EQ(context.mDerivations, (std::map<size_t, int>{{0, 1}, {1, 1}}));
  }
  {
    CountingContext context({L"k0", L"k1"}, cache.get(), true);
    EXPECT_EQ(context->getShapeTree(0), first);
    context->getShapeTree(1);
    EXPECT_TRUE(context.mDerivations.empty());
  }
  {
    CountingContext context({L"k0"}, nullptr, true);
    EXPECT_NE(context->getShapeTree(0), first);
    EXPECT_EQ(context.mDerivations, (std::map<size_t, int>{{0, 1}}));
  }
}

/// A blob of another writer of the cache.
class ForeignBlob final : public vrd::TransientBlob {};

// Test an entry of content type 11 that holds no shape tree: it is given
// back with a warning and the tree is derived without the cache.
TEST(GenerateContextImplTest, ForeignCacheEntryIsNotTakenForATree) {
  CachePtr cache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
  auto* foreign = new ForeignBlob;
  ASSERT_EQ(cache->insertAndGetTransientBlob(vrd::CT_SHAPETREE, L"k", static_cast<const vrd::TransientBlob*>(foreign)),
            static_cast<const void*>(static_cast<const vrd::TransientBlob*>(foreign)));
  cache->releaseTransientBlob(vrd::CT_SHAPETREE, L"k");
  vrdtest::RecordingLogHandler handler;
  {
    vrdtest::ScopedLogHandler scope(handler, vrd::LOG_WARNING);
    CountingContext context({L"k"}, cache.get(), true);
    EXPECT_NE(context->getShapeTree(0), nullptr);
    EXPECT_EQ(context.mDerivations, (std::map<size_t, int>{{0, 1}}));
  }
  ASSERT_EQ(handler.texts().size(), 1u);
  EXPECT_NE(handler.texts()[0].find(L"holds no shape tree under 'k'"), std::wstring::npos);
}

} // namespace
