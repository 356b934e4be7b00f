//===- tests/core/cache/CacheTest.cpp - Cache base and CacheObject::create ===//
#include "vrd/Cache.h"
#include "vrd/CacheObject.h"

#include "core/cache/CacheTestSupport.h"

#include <gtest/gtest.h>

namespace {

using cachetest::DeletionLog;
using cachetest::TestBlob;

// Reaches the protected helper the way an implementation does.
class CacheImplementation : public vrd::Cache {
public:
  using vrd::Cache::deleteTransientBlob;
};

// A blob whose cache-facing base is not at offset zero.
class OtherBase {
public:
  virtual ~OtherBase() = default;
  virtual int tag() const { return 7; }
  long mPadding = 0;
};

class MixedBlob : public OtherBase, public TestBlob {
public:
  explicit MixedBlob(DeletionLog& log) : TestBlob(L"mixed", log) {}
};

// Test that a null blob is ignored.
TEST(Cache, DeleteTransientBlobIgnoresNull) {
  CacheImplementation::deleteTransientBlob(nullptr);
}

// Test that a blob is deleted once through its virtual destructor, also when
// the pointer is that of a base at a non-zero offset.
TEST(Cache, DeleteTransientBlobRunsTheVirtualDestructor) {
  DeletionLog log;
  const TestBlob* plain = new TestBlob(L"plain", log);
  CacheImplementation::deleteTransientBlob(plain);
  EXPECT_EQ(std::vector<std::wstring>{L"plain"}, log.names());

  auto* mixed = new MixedBlob(log);
  const TestBlob* asBlob = mixed;
  ASSERT_NE(static_cast<const void*>(mixed), static_cast<const void*>(asBlob));
  CacheImplementation::deleteTransientBlob(asBlob);
  EXPECT_EQ((std::vector<std::wstring>{L"plain", L"mixed"}), log.names());
}

// Test that only the two cache kinds are made.
TEST(CacheObject, CreateAnswersNullForUnknownKinds) {
  for (int kind : {2, -1, 1000})
    EXPECT_EQ(nullptr, vrd::CacheObject::create(static_cast<vrd::CacheObject::CacheType>(kind))) << kind;
  for (int kind : {0, 1}) {
    vrd::CacheObject* cache = vrd::CacheObject::create(static_cast<vrd::CacheObject::CacheType>(kind));
    ASSERT_NE(nullptr, cache) << kind;
    cache->destroy();
  }
}

} // namespace
