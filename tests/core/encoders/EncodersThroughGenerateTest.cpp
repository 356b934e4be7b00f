//===- tests/core/encoders/EncodersThroughGenerateTest.cpp - Core encoders in vrd::generate ===//
#include "core/encoders/EncoderTestSupport.h"
#include "core/occlusion/OcclusionSetImpl.h"

#include "vrd/Generate.h"
#include "vrd/Init.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vrdtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

/// The runtime with the real extension manager, fake shapes behind the core
/// encoders and two initial shapes.
class EncodersThroughGenerateTest : public ::testing::Test {
protected:
  // The member initialisers have already run at this point, so the fake services are in place
  // through mScope before vrd::init starts.
  EncodersThroughGenerateTest() {
    mHandle = vrd::init(nullptr, 0, vrd::LOG_FATAL, &mStatus);
    for (size_t i = 0; i < 2; ++i) {
      FakeInitialShapeData& data = mServices->shapes[i];
      data.initialShape = std::make_shared<FakeShape>(1);
      // The text carries the shape index, so a journal entry shows its origin: index 1 yields
      // "srlPrint 1 1 shape 1\n", with the index first and the FakeShape id second.
      data.initialShape->print(L"shape " + std::to_wstring(i) + L"\n");
    }
  }
  // This body runs before the members are destroyed, so the runtime goes away while mScope,
  // mServices and mCallbacks still exist.
  ~EncodersThroughGenerateTest() override {
    if (mHandle != nullptr)
      mHandle->destroy();
  }

  vrd::Status generate(const wchar_t* id, const vrd::AttributeMap* options) {
    const vrd::InitialShape* shapes[] = {&mShapes[0], &mShapes[1]};
    const wchar_t* ids[] = {id};
    const vrd::AttributeMap* optionMaps[] = {options};
    return vrd::generate(shapes, 2, nullptr, ids, 1, optionMaps, &mCallbacks, nullptr,
                         static_cast<const vrd::OcclusionSet*>(nullptr), nullptr);
  }

  vrd::Status mStatus = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* mHandle = nullptr;
  std::shared_ptr<FakeServices> mServices = std::make_shared<FakeServices>();
  // Declared after mServices because members are initialised in declaration order and this one is
  // built from that pointer; placed above it, it would read a shared_ptr that is not yet
  // constructed.
  ScopedServices mScope{mServices};
  JournalCallbacks mCallbacks;
  NamedInitialShape mShapes[2] = {NamedInitialShape(L"a"), NamedInitialShape(L"b")};
};

// Test that a failing callback makes the shape fail only under
// "errorHandling" 0; by default the generate call succeeds.
TEST_F(EncodersThroughGenerateTest, ErrorHandlingDecidesWhetherTheShapeFails) {
  ASSERT_EQ(vrd::STATUS_OK, mStatus);
  mCallbacks.failOn = L"srlPrint 0";

  const MapPtr ignore = makeOptions([](vrd::AttributeMapBuilder& b) {
    (void)b.setInt(L"errorHandling", 2);
    (void)b.setString(L"name", L"SRLPrint.txt");
  });
  EXPECT_EQ(vrd::STATUS_OK, generate(L"com.ostrell.vrd.core.SRLPrintEncoder", ignore.get()));
  // The refused call is journalled too, so both prints appear; shape 0's failure is dropped and
  // leaves no generateError entry.
  EXPECT_THAT(mCallbacks.journal, ElementsAre(L"srlPrint 0 1 shape 0\n", L"srlPrint 1 1 shape 1\n"));

  mCallbacks.journal.clear();
  const MapPtr none = makeOptions([](vrd::AttributeMapBuilder& b) {
    (void)b.setInt(L"errorHandling", 0);
    (void)b.setString(L"name", L"SRLPrint.txt");
  });
  EXPECT_EQ(vrd::STATUS_NOT_ALL_IS_GENERATED, generate(L"com.ostrell.vrd.core.SRLPrintEncoder", none.get()));
  ASSERT_EQ(3u, mCallbacks.journal.size());
  EXPECT_EQ(L"srlPrint 0 1 shape 0\n", mCallbacks.journal[0]);
  // With position 0, rfind can match only at the start of the entry, so a result of 0 means it has
  // this prefix; the message after it is left open.
  EXPECT_EQ(0u, mCallbacks.journal[1].rfind(L"generateError 0 10 ", 0)) << mCallbacks.journal[1];
  EXPECT_EQ(L"srlPrint 1 1 shape 1\n", mCallbacks.journal[2]);
}

// Test that vrd::generateOccluders copies the real occlusion encoder's
// handles, 0 for the shape whose collection failed.
TEST_F(EncodersThroughGenerateTest, OccluderHandlesReachTheHost) {
  ASSERT_EQ(vrd::STATUS_OK, mStatus);
  mServices->shapes[0].collect = [](const std::wstring&) { return uint64_t{41}; };
  mServices->shapes[1].collect = [](const std::wstring&) -> uint64_t { throw std::runtime_error("no tree"); };
  OcclusionSetImpl set;
  // Prefilled with 5 so that the expected 0 for shape 1 proves the slot was written.
  uint64_t handles[2] = {5, 5};
  const vrd::InitialShape* shapes[] = {&mShapes[0], &mShapes[1]};
  EXPECT_EQ(vrd::STATUS_OK,
            vrd::generateOccluders(shapes, 2, handles, nullptr, 0, nullptr, &mCallbacks, nullptr, &set));
  EXPECT_THAT(handles, ElementsAre(41u, 0u));
  EXPECT_THAT(mServices->collected, ElementsAre(L"0 a", L"1 b"));
  // The exception from shape 1 shows up only as handle 0: the status stays OK and no callback is
  // journalled.
  EXPECT_THAT(mCallbacks.journal, IsEmpty());
}

} // namespace
