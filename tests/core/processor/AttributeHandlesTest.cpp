//===- tests/core/processor/AttributeHandlesTest.cpp - Reading attributes by handle ===//
#include "ProcessorFixtures.h"

#include "core/attributestore/AttributeStore.h"
#include "core/processor/AttributeHandles.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/values/Constants.h"

#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

namespace H = AttributeHandles;

GC::StringPtr text(const std::wstring& value) {
  return std::make_shared<std::wstring>(value);
}

/// A processor over a real store and map store, on one shape whose index
/// set the test fills; a recorder, and a recording tracker when asked.
struct HandleRun {
  explicit HandleRun(util::Version version = {2, 10}, bool tracking = false) {
    auto rules = std::make_shared<SRB>();
    rules->mCompilerVersion = version;
    context = vrdproc::makeContext(rules);
    processor = std::make_unique<Processor>(context, true, tracking, nullptr);
    processor->mShapeStack.push(std::make_unique<Shape>());
  }
  AttributeStore& store() { return context->mAttributeStore; }
  /// Gives the shape \p value for the float \p name; answers the id.
  int32_t setFloat(const std::wstring& name, double value) {
    Shape* shape = processor->mShapeStack.top(false);
    auto set = shape->mAttrIndexSet != nullptr ? std::make_shared<AttributeStore::AttrIndexSet>(*shape->mAttrIndexSet)
                                               : std::make_shared<AttributeStore::AttrIndexSet>();
    std::unique_lock<ReaderWriterLock> lock(store().getLock());
    const int32_t id = store().getAttributeId(name, 2);
    store().setFloat(set->list(2), id, value);
    shape->setAttrIndexSet(set);
    return id;
  }
  int32_t registerOnly(const std::wstring& name, int32_t type) {
    std::unique_lock<ReaderWriterLock> lock(store().getLock());
    return store().getAttributeId(name, type);
  }
  AttributeDependencyRecorder& recorder() { return *processor->mAccessRecorder; }
  double handle(const std::wstring& name) { return H::handleOfName(*processor, name, text(name)); }

  std::shared_ptr<DerivationContext> context;
  std::unique_ptr<Processor> processor;
};

/// Makes \p code the running method's, its pc at 0, so that a handle
/// look-up sees it as the code after the call.
struct RunningCode {
  RunningCode(Processor& processor, std::vector<uint8_t> code) {
    method.mCode = std::move(code);
    Frame& frame = processor.mFrameStack.next(&processor.mOperandStack);
    processor.mFrameStack.activate();
    frame.mMethod = &method;
    frame.mPc = 0;
  }
  SRB::Method method;
};

// Test the two name rewrites and that a value found records a read.
TEST(AttributeHandlesTest, RewritesFindTheShortName) {
  struct Case {
    const char* what;
    util::Version version;
    std::wstring name;
    bool found;
  };
  const Case cases[] = {
      {"style prefix", {2, 10}, L"a$b", true},
      {"import prefix, old rule file", {1, 1}, L"p$x.y", true},
      {"import prefix, newer rule file", {1, 2}, L"p$x.y", false},
      {"no '$': no rewrite", {1, 1}, L"x.y", false},
  };
  for (const Case& c : cases) {
    HandleRun run(c.version);
    run.recorder().mCollectReads = true;
    run.setFloat(L"b", 1.5);
    const int32_t y = run.setFloat(L"y", 2.5);
    const double handle = run.handle(c.name);
    EXPECT_EQ(handle != 0.0, c.found) << c.what;
    if (c.found) {
      EXPECT_GT(handle, 0.0) << c.what;
      EXPECT_EQ(H::peekFloat(*run.processor, handle), c.name == L"a$b" ? 1.5 : 2.5) << c.what;
      EXPECT_EQ(run.recorder().mReads.size(), 1u) << c.what;
    }
    if (c.name == L"p$x.y" && c.found) {
      EXPECT_EQ(run.recorder().mReads.count(y), 1u);
    }
  }
}

// Test frames: a name without a value opens one unless reads are collected;
// the next store write closes it under the written id.
TEST(AttributeHandlesTest, MissingValuesOpenFrames) {
  HandleRun run;
  const int32_t width = run.setFloat(L"w", 3.0);
  run.registerOnly(L"h", 2);
  run.recorder().mCollectReads = true;
  EXPECT_EQ(run.handle(L"h"), 0.0);
  EXPECT_TRUE(run.recorder().mRecords.empty()) << "the driver's runs record no frames";

  run.recorder().mCollectReads = false;
  EXPECT_EQ(run.handle(L"h"), 0.0);
  ASSERT_EQ(run.recorder().mRecords.size(), 1u);
  EXPECT_EQ(run.recorder().mRecords[0].mName, L"h");
  EXPECT_NE(run.handle(L"w"), 0.0);
  run.processor->setFloatAttribute(text(L"h"), 6.0);
  const int32_t h = run.store().getAttributeIdOrThrow(L"h");
  EXPECT_TRUE(run.recorder().mRecords.empty());
  EXPECT_EQ(run.recorder().mDependencies.at(h), (std::vector<int32_t>{width}));
}

// Test map mode: a local load followed by an invokestatic of a listed call
// site, every read within the code.
TEST(AttributeHandlesTest, MapModeReadsTheNextInstructions) {
  const std::vector<int32_t> sites = {3, 7, 300};
  struct Case {
    const char* what;
    std::vector<uint8_t> code;
    bool mapMode;
  };
  const Case cases[] = {
      {"iload_1, listed site", {27, 184, 0, 7}, true},
      {"iload_1, other site", {27, 184, 0, 8}, false},
      {"aload with index, listed site", {25, 4, 184, 1, 44}, true},
      {"dload_3, listed site", {41, 184, 0, 3}, true},
      {"iload with index", {21, 9, 184, 0, 3}, true},
      {"another opcode", {87, 184, 0, 7}, false},
      {"load, then no invokestatic", {27, 182, 0, 7}, false},
      {"code ends after the call", {}, false},
      {"code ends after the load", {27}, false},
      {"code ends inside the call", {27, 184, 0}, false},
      {"index byte missing", {25}, false},
  };
  for (const Case& c : cases) {
    // The code is copied to an exact-size buffer so ASan sees any read past it.
    std::vector<uint8_t> code(c.code);
    code.shrink_to_fit();
    EXPECT_EQ(H::isMapModeCall(code, 0, sites), c.mapMode) << c.what;
  }
  EXPECT_FALSE(H::isMapModeCall({27, 184, 0, 7}, 4, sites)) << "pc at the end";
  EXPECT_FALSE(H::isMapModeCall({27, 184, 0, 7}, -1, sites));
}

// Test the map handles of the street widths and of hand-filled bool and
// string maps.
TEST(AttributeHandlesTest, MapHandles) {
  HandleRun run;
  run.context->mRuleClass->mHandleCallSites = {7};
  MapAttributeStoreBuilder& maps = run.context->mMapAttributeStore;
  const int32_t streets = maps.registerName(L"streetWidth");
  maps.addFloat(streets, 0.0, 3.0);
  maps.addFloat(streets, 2.0, 5.0);
  const int32_t flags = maps.registerName(L"flags");
  maps.mBools = {0, 1};
  maps.mBoolMaps[flags] = {{true, 1}};
  const int32_t labels = maps.registerName(L"labels");
  maps.mStrings = {L"north"};
  maps.mStringMaps[labels] = {{L"n", 0}};

  {
    RunningCode code(*run.processor, {41, 184, 0, 7});
    EXPECT_EQ(run.handle(L"streetWidth"), -static_cast<double>(streets));
    EXPECT_EQ(run.handle(L"absent"), 0.0);
    EXPECT_TRUE(run.recorder().mRecords.empty()) << "map mode opens no frame";
  }
  const double street = -static_cast<double>(streets);
  const double two = H::keyedHandle(*run.processor, street, 2.0);
  EXPECT_EQ(two, -2.0) << "value 1 of the list";
  EXPECT_EQ(H::peekFloat(*run.processor, two), 5.0);
  EXPECT_EQ(H::keyedHandle(*run.processor, street, 1.0), 0.0);
  const double flag = H::keyedHandle(*run.processor, -static_cast<double>(flags), true);
  EXPECT_TRUE(H::peekBool(*run.processor, flag));
  EXPECT_EQ(H::keyedHandle(*run.processor, -static_cast<double>(flags), false), 0.0);
  const double label = H::keyedHandle(*run.processor, -static_cast<double>(labels), std::wstring(L"n"));
  EXPECT_EQ(*H::peekString(*run.processor, label), L"north");
  EXPECT_EQ(H::keyedHandle(*run.processor, static_cast<double>(streets), 2.0), 0.0) << "a positive handle";
  EXPECT_EQ(H::keyedHandle(*run.processor, 0.0, 2.0), 0.0);
}

// Test the peeks of handle 0, of map handles of arrays, and of handles
// outside their lists, NaN and beyond 32 bits.
TEST(AttributeHandlesTest, PeeksOfEdgeHandles) {
  HandleRun run;
  Processor& p = *run.processor;
  EXPECT_FALSE(H::peekBool(p, 0.0));
  const double nan = H::peekFloat(p, 0.0);
  EXPECT_TRUE(std::isnan(nan));
  uint64_t bits = 0;
  std::memcpy(&bits, &nan, sizeof bits);
  EXPECT_NE(bits & (uint64_t(1) << 51), 0u) << "a quiet NaN";
  EXPECT_EQ(H::peekString(p, 0.0), GC::emptyString());
  EXPECT_EQ(H::peekBoolArray(p, 0.0), GC::emptyBoolArray());
  EXPECT_EQ(H::peekFloatArray(p, 0.0), GC::emptyFloatArray());
  EXPECT_EQ(H::peekStringArray(p, 0.0), GC::emptyStringArray());

  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { H::peekBoolArray(p, -1.0); }),
            "map handles not supported for peeking bool arrays!");
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { H::peekFloatArray(p, -1.0); }),
            "map handles not supported for peeking float arrays!");
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { H::peekStringArray(p, -1.0); }),
            "map handles not supported for peeking string arrays!");

  run.context->mMapAttributeStore.mFloats = {1.0, 2.0, 3.0};
  EXPECT_EQ(vrdtest::thrownText<std::out_of_range>([&] { H::peekFloat(p, -6.0); }),
            "map attribute value position 5 out of range (FLOAT, 3 values)");
  run.setFloat(L"a", 1.0);
  EXPECT_EQ(vrdtest::thrownText<std::out_of_range>([&] { H::peekFloat(p, 1e6); }),
            "attribute value position 999999 out of range (FLOAT, 1 values)");
  // Handles that are no 32-bit integers read as 0.
  for (double odd : {std::nan(""), 1e10, -1e10, HUGE_VAL})
    EXPECT_TRUE(std::isnan(H::peekFloat(p, odd))) << odd;
  EXPECT_EQ(H::keyedHandle(p, std::nan(""), 2.0), 0.0);
}

// Test the three-string form: the parts are joined in the run cache's text
// buffer and looked up as one name.
TEST(AttributeHandlesTest, ThreePartNames) {
  HandleRun run;
  run.setFloat(L"Default$imp.h", 4.0);
  const double handle = H::handleOfParts(*run.processor, text(L"Default$"), text(L"imp."), text(L"h"));
  EXPECT_EQ(H::peekFloat(*run.processor, handle), 4.0);
  EXPECT_EQ(run.processor->mRunCache->mTextBuffer, L"Default$imp.h");
}

// Test that the tracker notes a read only for names the rule class
// declares, also while local edits are applied.
TEST(AttributeHandlesTest, TrackerNotesDeclaredNames) {
  HandleRun run({2, 10}, true);
  run.context->mRuleClass->mAttributeTypes[L"h"] = 2;
  SRTracker& tracker = *run.processor->mSRTracker;
  tracker.newRoot();
  run.handle(L"h");
  run.handle(L"undeclared");
  tracker.mApplying = true;
  run.handle(L"h");
  ASSERT_EQ(tracker.mRoot->mAccesses.size(), 2u);
  EXPECT_EQ(*tracker.mRoot->mAccesses[0].first, L"h");
  EXPECT_EQ(tracker.mRoot->mAccesses[0].second, 0);
}

// Test the recorder's operations in both flag states.
TEST(AttributeHandlesTest, RecorderOperations) {
  struct Case {
    const char* what;
    bool collectReads;
    std::function<void(AttributeDependencyRecorder&)> act;
    std::function<void(const AttributeDependencyRecorder&)> check;
  };
  using R = AttributeDependencyRecorder;
  const Case cases[] = {
      {"read, collecting", true, [](R& r) { r.openFrame(L"a"), r.recordRead(4); },
       [](const R& r) {
         EXPECT_EQ(r.mReads.count(4), 1u);
         EXPECT_TRUE(r.mRecords[0].mIds.empty());
       }},
      {"read, recording frames", false, [](R& r) { r.openFrame(L"a"), r.recordRead(4); },
       [](const R& r) {
         EXPECT_TRUE(r.mReads.empty());
         EXPECT_EQ(r.mRecords[0].mIds, std::vector<int32_t>{4});
       }},
      {"non-attribute without a frame", false, [](R& r) { r.recordNonAttribute(); },
       [](const R& r) { EXPECT_TRUE(r.mRecords.empty()); }},
      {"non-attribute with a frame, collecting", true, [](R& r) { r.openFrame(L"a"), r.recordNonAttribute(); },
       [](const R& r) { EXPECT_EQ(r.mRecords[0].mIds, std::vector<int32_t>{-1}); }},
      {"nested frames", false,
       [](R& r) {
         r.openFrame(L"outer"), r.recordRead(1), r.openFrame(L"inner"), r.recordRead(2);
         r.completeWrite(9);
       },
       [](const R& r) {
         EXPECT_EQ(r.mDependencies.at(9), std::vector<int32_t>{2});
         ASSERT_EQ(r.mRecords.size(), 1u);
         EXPECT_EQ(r.mRecords[0].mIds, (std::vector<int32_t>{1, 9})) << "the written id goes to the parent";
       }},
      {"write while collecting", true, [](R& r) { r.openFrame(L"a"), r.completeWrite(9); },
       [](const R& r) {
         EXPECT_TRUE(r.mDependencies.empty());
         EXPECT_EQ(r.mRecords.size(), 1u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    R recorder;
    recorder.mCollectReads = c.collectReads;
    c.act(recorder);
    c.check(recorder);
  }
}

// Test the style selectors: the list grows to the index, names drop their
// import counts, and indices outside [0, maxArraySize) are refused.
TEST(AttributeHandlesTest, StyleSelectors) {
  HandleRun run;
  Processor& p = *run.processor;
  H::setStyleSelector(p, 5, 1);
  H::setStyleSelector(p, 2, 7);
  EXPECT_EQ(run.context->mStyleSelectors, (std::vector<int32_t>{0, 0, 7}));
  EXPECT_EQ(H::getStyleSelector(p, 7), 0) << "beyond the end";
  EXPECT_EQ(H::getStyleSelector(p, -3), 0);
  for (int32_t index : {-1, 100000})
    EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { H::setStyleSelector(p, index, 1); }),
              "illegal style selector index " + std::to_string(index));
  run.context->mSettings.maxArraySize = -5;
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { H::setStyleSelector(p, 0, 1); }),
            "illegal style selector index 0");

  H::setStyleSelector(p, L"a.b", 3);
  EXPECT_EQ(H::getStyleSelector(p, L"a-1.b"), 3);
  EXPECT_EQ(H::getStyleSelector(p, L"never"), 0);
  EXPECT_THROW(H::getStyleSelector(p, L"a-1"), std::out_of_range);
}

// Test the rows through the dispatch: a handle and a peek as the compiled
// code calls them.
TEST(AttributeHandlesTest, RowsThroughTheDispatch) {
  HandleRun run;
  run.setFloat(L"Default$h", 3.0);
  Processor& p = *run.processor;
  p.mOperandStack.pushObject(text(L"Default$h"));
  p.callBuiltin(p.mOperandStack, BuiltinDispatch::findRow("_$getHandle", "string"));
  p.callBuiltin(p.mOperandStack, BuiltinDispatch::findRow("_$peekFloat", "float"));
  EXPECT_EQ(p.mOperandStack.popDouble(), 3.0);
  p.mOperandStack.pushInt(2);
  p.mOperandStack.pushInt(9);
  p.callBuiltin(p.mOperandStack, BuiltinDispatch::findRow("_$setStyleSelector", "int,int"));
  p.mOperandStack.pushInt(2);
  p.callBuiltin(p.mOperandStack, BuiltinDispatch::findRow("_$getStyleSelector", "int"));
  EXPECT_EQ(p.mOperandStack.popInt(), 9);
}

} // namespace

namespace {

// Test the body of _$propagateUserSetAttrs through its row: the recorder is
// paused and its table taken as the used attributes, the open record notes
// shape state, and the shape gets the root's user-set value under the
// counted name.
TEST(AttributeHandlesTest, PropagationThroughItsRow) {
  HandleRun run;
  run.context->mRootShape = std::make_unique<Shape>();
  auto rootSet = std::make_shared<AttributeStore::AttrIndexSet>();
  {
    std::unique_lock<ReaderWriterLock> lock(run.store().getLock());
    const int32_t id = run.store().getAttributeId(L"Default$imp.height", 2);
    run.store().setFloat(rootSet->list(2), id, 7.5);
  }
  run.context->mRootShape->setAttrIndexSet(rootSet);
  run.context->mUserSetNames[2] = {L"Default$imp.height"};
  AttributeDependencyRecorder& recorder = run.recorder();
  recorder.openFrame(L"x");
  recorder.mDependencies[1] = {};
  Processor& p = *run.processor;
  p.mOperandStack.pushObject(text(L"imp-1."));
  p.callBuiltin(p.mOperandStack, BuiltinDispatch::findRow("_$propagateUserSetAttrs", "string"));
  EXPECT_TRUE(recorder.mCollectReads) << "paused until the next import count";
  EXPECT_TRUE(recorder.mDependencies.empty());
  EXPECT_EQ(recorder.mRecords[0].mIds, (std::vector<int32_t>{-1, -1}));
  EXPECT_EQ(H::peekFloat(p, run.handle(L"Default$imp-1.height")), 7.5);
}

} // namespace
