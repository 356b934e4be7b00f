//===- tests/core/encoders/OcclusionEncoderTest.cpp - Occluder handles ----===//
#include "core/encoders/OcclusionEncoder.h"
#include "core/encoders/EncoderTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace vrdtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

MapPtr occlusionOptions(int32_t errorHandling) {
  return makeOptions([&](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"errorHandling", errorHandling); });
}

const std::vector<uint64_t>& handlesOf(vrdx::Encoder& encoder) {
  return dynamic_cast<vrdx::OcclusionHandleSource&>(encoder).getOcclusionHandles();
}

class OcclusionEncoderTest : public ::testing::Test {
protected:
  OcclusionEncoderTest() {
    mServices->shapes[0].collect = [](const std::wstring&) { return uint64_t{7}; };
    mServices->shapes[1].collect = [](const std::wstring&) -> uint64_t { throw std::runtime_error("no tree"); };
    mServices->shapes[2].collect = [](const std::wstring&) { return uint64_t{9}; };
  }

  std::shared_ptr<FakeServices> mServices = std::make_shared<FakeServices>();
  ScopedServices mScope{mServices};
  JournalCallbacks mCallbacks;
  TestOcclusionSet mSet;
};

// Test that each shape's handle lands in its slot, named after the initial
// shape, and that a failure dropped under "errorHandling" 2 leaves 0.
TEST_F(OcclusionEncoderTest, StoresHandlesPerInitialShape) {
  const MapPtr options = occlusionOptions(2);
  EncoderRig rig(vrdx::createOcclusionEncoderFactory, options.get(), mCallbacks, 3, &mSet);
  rig.encoder().init(rig.context());
  EXPECT_THAT(handlesOf(rig.encoder()), ElementsAre(0u, 0u, 0u));
  for (size_t i = 0; i < 3; ++i)
    rig.encoder().encode(rig.context(), i);
  rig.encoder().finish(rig.context());
  EXPECT_THAT(handlesOf(rig.encoder()), ElementsAre(7u, 0u, 9u));
  EXPECT_THAT(mServices->collected, ElementsAre(L"0 lot0", L"1 lot1", L"2 lot2"));
}

// Test that a failed collection leaves encode under "errorHandling" 0.
TEST_F(OcclusionEncoderTest, FailureIsPassedOnWithoutErrorHandling) {
  const MapPtr options = occlusionOptions(0);
  EncoderRig rig(vrdx::createOcclusionEncoderFactory, options.get(), mCallbacks, 3, &mSet);
  rig.encoder().init(rig.context());
  EXPECT_THROW(rig.encoder().encode(rig.context(), 1), std::runtime_error);
  EXPECT_THAT(handlesOf(rig.encoder()), ElementsAre(0u, 0u, 0u));
}

// Test that without an occlusion set nothing is collected and every slot
// stays 0.
TEST_F(OcclusionEncoderTest, NothingWithoutOcclusionSet) {
  const MapPtr options = occlusionOptions(2);
  EncoderRig rig(vrdx::createOcclusionEncoderFactory, options.get(), mCallbacks, 2);
  rig.encoder().init(rig.context());
  rig.encoder().encode(rig.context(), 0);
  rig.encoder().encode(rig.context(), 1);
  EXPECT_THAT(mServices->collected, IsEmpty());
  EXPECT_THAT(handlesOf(rig.encoder()), ElementsAre(0u, 0u));
}

// Test that init grows the list to the shape count and keeps the slots it
// already has.
TEST_F(OcclusionEncoderTest, InitKeepsExistingSlots) {
  const MapPtr options = occlusionOptions(2);
  EncoderRig one(vrdx::createOcclusionEncoderFactory, options.get(), mCallbacks, 1, &mSet);
  one.encoder().init(one.context());
  one.encoder().encode(one.context(), 0);
  EncoderRig three(vrdx::createOcclusionEncoderFactory, options.get(), mCallbacks, 3, &mSet);
  one.encoder().init(three.context());
  EXPECT_THAT(handlesOf(one.encoder()), ElementsAre(7u, 0u, 0u));
}

} // namespace
