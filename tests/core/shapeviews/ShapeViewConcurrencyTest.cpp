//===- tests/core/shapeviews/ShapeViewConcurrencyTest.cpp - One view, many readers ===//
#include "ShapeViewFixtures.h"

#include "core/materials/MaterialImpl.h"
#include "core/materials/MaterialObjectSupport.h"

#include "util/TrimPlane.h"
#include "vrdx/TrimPlane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const auto* const gShaderEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

// What one pass of reads answers; the lazily made objects by identity.
struct Answers {
  std::vector<std::wstring> keys;
  std::wstring string;
  std::vector<double> floats;
  std::vector<std::wstring> strings;
  std::vector<uint8_t> bools;
  int32_t rows = 0;
  std::wstring colour;
  std::wstring component;
  const void* material = nullptr;
  const void* trimPlane = nullptr;
  size_t trimPlanes = 0;

  bool sameValues(const Answers& o) const {
    return keys == o.keys && string == o.string && floats == o.floats && strings == o.strings && bools == o.bools &&
           rows == o.rows && colour == o.colour && component == o.component && trimPlanes == o.trimPlanes;
  }
};

Answers read(const vrdx::Shape& view) {
  Answers a;
  a.keys = view.getKeys();
  a.string = view.getString(L"s");
  a.floats = view.getFloatArray(L"fa");
  a.strings = view.getStringArray(L"sa");
  a.bools = view.getBoolArray(L"ba");
  a.rows = view.getInt(L"/arrayDimRows/fa");
  a.colour = view.getString(L"material.color.rgb");
  a.component = view.getString(L"comp.sel");
  a.material = view.getMaterial().get();
  const auto& planes = view.getTrimPlanes();
  a.trimPlanes = planes.size();
  a.trimPlane = planes.empty() ? nullptr : planes.front().get();
  return a;
}

void prepare(vrdtest::DeclaredKinds& f) {
  Shape& record = *f.context->mRootShape;
  record.mMaterial.diffuseColor({0.2, 0.4, 0.6});
  record.mCompSel = 19;
  util::MeshFace face(util::IndexList{0, 1, 2});
  for (int i = 0; i < 3; ++i)
    record.mTrimPlanes.push_back(std::make_shared<util::TrimPlane>(
        std::string("plane"), std::vector<util::Vector3<double>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, face,
        util::Vector3<double>{0, 0, 0}, util::Vector3<double>{1, 0, 0}));
}

// Test eight threads reading one fresh view (keys, strings, arrays, row
// counts, material, trim planes, colour and component texts) while another
// registers names under the store's exclusive lock: every pass answers what
// one thread alone answers, and the lazily made objects are made once.
TEST(ShapeViewConcurrency, ReadersAndARegisteringWriter) {
  vrdtest::DeclaredKinds reference;
  prepare(reference);
  const Answers expected = read(*reference.view);
  ASSERT_EQ(expected.rows, 3);
  ASSERT_EQ(expected.trimPlanes, 3u);

  for (int round = 0; round < 20; ++round) {
    vrdtest::DeclaredKinds f;
    prepare(f);
    constexpr int kReaders = 8;
    std::atomic<int> ready{0};
    std::atomic<bool> readersDone{false};
    std::vector<Answers> first(kReaders);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kReaders; ++t)
      threads.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < kReaders + 1)
          std::this_thread::yield();
        first[t] = read(*f.view);
        for (int pass = 0; pass < 20; ++pass) {
          const Answers again = read(*f.view);
          if (!again.sameValues(expected) || again.material != first[t].material ||
              again.trimPlane != first[t].trimPlane)
            mismatches.fetch_add(1);
        }
      });
    threads.emplace_back([&] {
      ready.fetch_add(1);
      int n = 0;
      while (!readersDone.load()) {
        {
          std::unique_lock<ReaderWriterLock> lock(f.context->mAttributeStore.getLock());
          f.context->mAttributeStore.getAttributeId(L"registered" + std::to_wstring(n++), ATTRIBUTE_FLOAT);
        }
        // Taking the lock again at once starves the readers on a machine
        // with few cores: the round then takes minutes instead of moments.
        std::this_thread::yield();
      }
    });
    for (int t = 0; t < kReaders; ++t)
      threads[static_cast<size_t>(t)].join();
    readersDone.store(true);
    threads.back().join();

    EXPECT_EQ(mismatches.load(), 0);
    for (const Answers& a : first) {
      EXPECT_TRUE(a.sameValues(expected));
      EXPECT_EQ(a.material, first[0].material);
      EXPECT_EQ(a.trimPlane, first[0].trimPlane);
    }
  }
}

} // namespace
