//===- tests/core/encoders/AttributeEvalEncoderTest.cpp - Rule attributes -===//
#include "core/encoders/EncoderTestSupport.h"
#include "core/logging/RecordingLogHandler.h"

#include "vrdx/StatusException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vrdtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Type = vrdx::RuleAttributeType;

namespace {

MapPtr evalOptions(int32_t errorHandling, int32_t shapeId) {
  return makeOptions([&](vrd::AttributeMapBuilder& b) {
    (void)b.setInt(L"errorHandling", errorHandling);
    (void)b.setString(L"name", L"SRLReport.txt");
    (void)b.setInt(L"shapeId", shapeId);
  });
}

class AttributeEvalEncoderTest : public ::testing::Test {
protected:
  AttributeEvalEncoderTest() {
    FakeAttributes& a = mServices->shapes[0].attributes;
    a.names = {L"height", L"Style$color", L"unknown", L"visible", L"levels", L"flags", L"tags"};
    a.table = {{L"height", Type::FLOAT},       {L"Style$color", Type::STRING}, {L"visible", Type::BOOL},
               {L"levels", Type::FLOAT_ARRAY}, {L"flags", Type::BOOL_ARRAY},   {L"tags", Type::STRING_ARRAY}};
    a.floats = {{L"height", 12.5}};
    a.strings = {{L"Style$color", L"#ff0000"}};
    a.bools = {{L"visible", true}};
    a.floatArrays = {{L"levels", {{1.0, 2.0, 3.0, 4.0}, 2}}};
    a.boolArrays = {{L"flags", {{true, false, true}, 1}}};
    a.stringArrays = {{L"tags", {{L"a", L"bc"}, 1}}};
  }

  FakeAttributes& attributes() { return mServices->shapes[0].attributes; }

  /// init, encode 0, finish.
  void run(int32_t errorHandling = 2, int32_t shapeId = 0) {
    const MapPtr options = evalOptions(errorHandling, shapeId);
    EncoderRig(vrdx::createAttributeEvalEncoderFactory, options.get(), mCallbacks).runFirstShape();
  }

  std::shared_ptr<FakeServices> mServices = std::make_shared<FakeServices>();
  ScopedServices mScope{mServices};
  JournalCallbacks mCallbacks;
};

// Test that the attributes are reported in the store's order, only those of
// the rule-attribute table, each with its typed callback; arrays with their
// element count and row count.
TEST_F(AttributeEvalEncoderTest, ReportsRuleAttributesInStoreOrder) {
  run();
  EXPECT_THAT(mCallbacks.journal,
              ElementsAre(L"attrFloat 0 1 height=12.5", L"attrString 0 1 Style$color=#ff0000",
                          L"attrBool 0 1 visible=true", L"attrFloatArray 0 1 levels=1,2,3,4 (4/2)",
                          L"attrBoolArray 0 1 flags=101 (3/1)", L"attrStringArray 0 1 tags=a,bc (2/1)"));
}

// Test that a table name without a value throws "Invalid attr key <name>"
// under "errorHandling" 0 and ends this shape's reports silently under 2.
TEST_F(AttributeEvalEncoderTest, MissingValueFollowsErrorHandling) {
  attributes().floats.clear();
  try {
    run(0);
    ADD_FAILURE() << "encode succeeded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Invalid attr key height", e.what());
  }
  EXPECT_THAT(mCallbacks.journal, IsEmpty());

  EXPECT_NO_THROW(run(2));
  EXPECT_THAT(mCallbacks.journal, IsEmpty());
}

// Test that a failing callback stops the shape's reports: thrown under 1,
// dropped under 2.
TEST_F(AttributeEvalEncoderTest, CallbackFailureFollowsErrorHandling) {
  mCallbacks.failOn = L"attrString";
  EXPECT_THROW(run(1), vrdx::StatusException);
  mCallbacks.journal.clear();
  EXPECT_NO_THROW(run(2));
  EXPECT_THAT(mCallbacks.journal, ElementsAre(L"attrFloat 0 1 height=12.5", L"attrString 0 1 Style$color=#ff0000"));
}

// Test that shapeId 1 is logged and refused with status 30 from every encode,
// even under "errorHandling" 2.
TEST_F(AttributeEvalEncoderTest, OnlyShapeIdZeroIsSupported) {
  RecordingLogHandler log;
  ScopedLogHandler scope(log);
  try {
    run(2, 1);
    ADD_FAILURE() << "encode succeeded";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, e.getStatus());
  }
  EXPECT_THAT(log.texts(), ElementsAre(L"com.ostrell.vrd.core.AttributeEvalEncoder : currently only support shapeId 0 "
                                       L"(= initial shape)"));
  EXPECT_THAT(mCallbacks.journal, IsEmpty());
}

// Test that a missing "shapeId" fails init whatever the callbacks are.
TEST_F(AttributeEvalEncoderTest, MissingShapeIdFailsInit) {
  const MapPtr options = makeOptions([](vrd::AttributeMapBuilder& b) {
    (void)b.setInt(L"errorHandling", 2);
    (void)b.setString(L"name", L"SRLReport.txt");
  });
  JournalSimpleCallbacks simple;
  for (vrd::Callbacks* callbacks : std::vector<vrd::Callbacks*>{&mCallbacks, &simple}) {
    RecordingLogHandler log;
    ScopedLogHandler scope(log);
    EncoderRig rig(vrdx::createAttributeEvalEncoderFactory, options.get(), *callbacks);
    try {
      rig.encoder().init(rig.context());
      ADD_FAILURE() << "init succeeded";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, e.getStatus());
    }
    EXPECT_THAT(log.texts(),
                ElementsAre(L"AttributeEvalEncoder::init() : did not find attribute 'shapeId' in options."));
  }
  EXPECT_THAT(simple.journal, IsEmpty());
}

} // namespace
