//===- tests/core/entrypoints/GenerateTest.cpp - The generate driver ------===//
#include "vrd/Generate.h"

#include "core/encoders/CoreEncoderFactory.h"
#include "core/encoders/EncoderFakes.h"
#include "core/entrypoints/RuntimeTestSupport.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/occlusion/OcclusionSetImpl.h"
#include "util/threads/ThreadedExecutor.h"
#include "util/threads/ThreadedExecutorPool.h"

#include "vrd/AttributeMapBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vrdtest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Error = RecordingCallbacks::GenerateError;

namespace {

constexpr const wchar_t* kOcclusionEncoder = L"com.ostrell.vrd.core.OcclusionEncoder";

/// A runtime with a recording log handler, callbacks and a row of shapes.
class GenerateTest : public ::testing::Test {
protected:
  GenerateTest() : mScopedLog(mLog, vrd::LOG_TRACE) {}

  /// \p layout: 's' a shape, '0' null, 'f' a foreign shape.
  std::vector<const vrd::InitialShape*> shapes(const std::string& layout) {
    std::vector<const vrd::InitialShape*> result;
    for (char c : layout) {
      if (c == 's')
        result.push_back(&mShapes[result.size()]);
      else if (c == 'f')
        result.push_back(&mForeign);
      else
        result.push_back(nullptr);
    }
    return result;
  }

  vrd::Status run(const std::vector<const vrd::InitialShape*>& initialShapes, std::vector<const wchar_t*> ids,
                  const vrd::AttributeMap* generateOptions = nullptr) {
    std::vector<const vrd::AttributeMap*> options(ids.size(), nullptr);
    return vrd::generate(initialShapes.data(), initialShapes.size(), nullptr, ids.data(), ids.size(), options.data(),
                         &mCallbacks, nullptr, nullptr, nullptr, generateOptions);
  }

  std::vector<std::wstring> events() const { return *mCallbacks.mEvents; }
  bool logged(const std::wstring& text) const {
    const auto texts = mLog.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  util::ThreadedExecutorPool& pool() { return *vrd::getExecutorPool(); }

  RecordingLogHandler mLog;
  ScopedLogHandler mScopedLog;
  ScopedRuntime mRuntime{vrd::LOG_TRACE};
  RecordingCallbacks mCallbacks;
  TestInitialShape mShapes[8];
  ForeignInitialShape mForeign;
};

// Test that every shape is validated and encoded between init and finish, with
// progress in steps of 75/N and a last 100.
TEST_F(GenerateTest, AcceptingEncoderVisitsEveryShapeInOrder) {
  mRuntime.manager().addEncoder(L"E");
  EXPECT_EQ(vrd::STATUS_OK, run(shapes("ssss"), {L"E"}));
  EXPECT_THAT(events(), ElementsAre(L"E init", L"E validate 0", L"E encode 0", L"progress", L"E validate 1",
                                    L"E encode 1", L"progress", L"E validate 2", L"E encode 2", L"progress",
                                    L"E validate 3", L"E encode 3", L"progress", L"E finish", L"progress"));
  EXPECT_THAT(mCallbacks.mProgress, ElementsAre(18.75f, 37.5f, 56.25f, 75.0f, 100.0f));
  EXPECT_THAT(mCallbacks.mErrors, IsEmpty());
}

// Test that progress is summed in single precision and ends at 100 whatever
// the sum reached.
TEST_F(GenerateTest, ProgressIsASinglePrecisionSum) {
  mRuntime.manager().addEncoder(L"E");
  EXPECT_EQ(vrd::STATUS_OK, run(shapes("sssssss"), {L"E"}));
  float p = 0.0f;
  std::vector<float> expected;
  for (int i = 0; i < 7; ++i) {
    p += 75.0f / 7.0f;
    expected.push_back(p);
  }
  expected.push_back(100.0f);
  EXPECT_EQ(expected, mCallbacks.mProgress);
}

// Test that null and foreign shapes are reported with 32, still advance the
// progress, and fail the call with 4.
TEST_F(GenerateTest, NullAndForeignShapesFail) {
  mRuntime.manager().addEncoder(L"E");
  EXPECT_EQ(vrd::STATUS_NOT_ALL_IS_GENERATED, run(shapes("s0s"), {L"E"}));
  EXPECT_THAT(mCallbacks.mErrors, ElementsAre(Error{1, vrd::STATUS_NO_INITIAL_SHAPE,
                                                    L"vrd::generate: shape 1 of 3 is nullptr, ignoring."}));
  EXPECT_THAT(mCallbacks.mProgress, ElementsAre(25.0f, 50.0f, 75.0f, 100.0f));
  EXPECT_THAT(events(), ::testing::Not(Contains(L"E validate 1")));
  EXPECT_TRUE(logged(L"vrd::generate : 1 of 3 initial shapes failed!"));

  mCallbacks.mErrors.clear();
  EXPECT_EQ(vrd::STATUS_NOT_ALL_IS_GENERATED, run(shapes("fs"), {L"E"}));
  EXPECT_THAT(mCallbacks.mErrors, ElementsAre(Error{0, vrd::STATUS_NO_INITIAL_SHAPE,
                                                    L"vrd::generate: shape 0 of 2 is nullptr, ignoring."}));
  EXPECT_TRUE(logged(L"vrd::generate : 1 of 2 initial shapes failed!"));
}

// Test that a refused shape is reported per encoder with 5 and a warning, and
// counted once however many encoders refuse it.
TEST_F(GenerateTest, RefusedShapeCountsOnce) {
  EncoderScript refuseFirst;
  refuseFirst.refuse = {0};
  mRuntime.manager().addEncoder(L"E", refuseFirst);
  mRuntime.manager().addEncoder(L"F", refuseFirst);
  EXPECT_EQ(vrd::STATUS_NOT_ALL_IS_GENERATED, run(shapes("ss"), {L"E", L"F"}));
  EXPECT_THAT(mCallbacks.mErrors,
              ElementsAre(Error{0, vrd::STATUS_INITIAL_SHAPE_NOT_COMPATIBLE,
                                L"vrd::generate: encoder E: shape 0 of 2 is incompatible with encoder."},
                          Error{0, vrd::STATUS_INITIAL_SHAPE_NOT_COMPATIBLE,
                                L"vrd::generate: encoder F: shape 0 of 2 is incompatible with encoder."}));
  EXPECT_TRUE(logged(L"initial shape 0 is not compatible with encoder 'E'"));
  EXPECT_TRUE(logged(L"initial shape 0 is not compatible with encoder 'F'"));
  EXPECT_TRUE(logged(L"vrd::generate : 1 of 2 initial shapes failed!"));
  EXPECT_THAT(events(), ::testing::Not(Contains(L"E encode 0")));
  EXPECT_THAT(events(), Contains(L"F encode 1"));
}

// Test that an encoder's exception is reported through the frame and the next
// encoder still runs for that shape.
TEST_F(GenerateTest, EncodeExceptionIsReportedAndTheNextEncoderRuns) {
  EncoderScript throwing;
  throwing.throwIn = {{1, vrd::STATUS_FILE_READ_FAILED}};
  mRuntime.manager().addEncoder(L"E", throwing);
  mRuntime.manager().addEncoder(L"F");
  EXPECT_EQ(vrd::STATUS_NOT_ALL_IS_GENERATED, run(shapes("ss"), {L"E", L"F"}));
  EXPECT_THAT(mCallbacks.mErrors,
              ElementsAre(Error{1, vrd::STATUS_FILE_READ_FAILED,
                                L"vrd::generate failed, exception caught: 'Could not read from file.'"}));
  EXPECT_TRUE(logged(L"vrd::generate failed, exception caught: 'Could not read from file.'"));
  EXPECT_TRUE(logged(L"Status code = 11 = Could not read from file."));
  EXPECT_THAT(events(), Contains(L"F encode 1"));
  EXPECT_TRUE(logged(L"vrd::generate : 1 of 2 initial shapes failed!"));
}

// Test that progress answering 1 stops encoding but finishes every encoder,
// and 2 stops without finishing; both answer 37.
TEST_F(GenerateTest, ProgressCancels) {
  mRuntime.manager().addEncoder(L"E");
  mRuntime.manager().addEncoder(L"F");
  mCallbacks.mAnswerAfter = {vrd::Callbacks::CANCEL};
  EXPECT_EQ(vrd::STATUS_CANCELED, run(shapes("sss"), {L"E", L"F"}));
  EXPECT_THAT(events(), ElementsAre(L"E init", L"F init", L"E validate 0", L"E encode 0", L"F validate 0",
                                    L"F encode 0", L"progress", L"E finish", L"F finish"));
  EXPECT_TRUE(logged(L"vrd::generate() was cancelled."));

  mCallbacks.mEvents->clear();
  mCallbacks.mProgress.clear();
  mCallbacks.mAnswerAfter = {vrd::Callbacks::CANCEL_NO_FINISH};
  EXPECT_EQ(vrd::STATUS_CANCELED, run(shapes("sss"), {L"E"}));
  EXPECT_THAT(events(), ElementsAre(L"E init", L"E validate 0", L"E encode 0", L"progress"));
}

// Test that zero shapes still init and finish the encoders, with one progress
// call, and zero encoders still visit every shape.
TEST_F(GenerateTest, EmptyShapeAndEncoderLists) {
  mRuntime.manager().addEncoder(L"E");
  EXPECT_EQ(vrd::STATUS_OK, run({}, {L"E"}));
  EXPECT_THAT(events(), ElementsAre(L"E init", L"E finish", L"progress"));
  EXPECT_THAT(mCallbacks.mProgress, ElementsAre(100.0f));

  mCallbacks.mProgress.clear();
  EXPECT_EQ(vrd::STATUS_NOT_ALL_IS_GENERATED, run(shapes("s0"), {}));
  EXPECT_THAT(mCallbacks.mProgress, ElementsAre(37.5f, 75.0f, 100.0f));
  EXPECT_THAT(mCallbacks.mErrors, ElementsAre(Error{1, vrd::STATUS_NO_INITIAL_SHAPE,
                                                    L"vrd::generate: shape 1 of 2 is nullptr, ignoring."}));
}

// Test the failures that end the call before or outside the shape loop.
TEST_F(GenerateTest, FailuresThatEndTheCall) {
  const auto s = shapes("ss");
  const wchar_t* ids[] = {L"E"};
  const vrd::AttributeMap* noOptions[] = {nullptr};
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT,
            vrd::generate(s.data(), s.size(), nullptr, ids, 1, noOptions, nullptr, nullptr, nullptr, nullptr, nullptr));

  mLog.clear();
  EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND, run(s, {L"nope"}));
  EXPECT_TRUE(logged(L"Unknown encoder id 'nope'."));
  EXPECT_TRUE(logged(L"vrd::generate failed, exception caught: 'Encoder not found.'"));
  EXPECT_THAT(events(), IsEmpty());

  mRuntime.manager().addEncoder(L"E", {}, {L"a"});
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, run(s, {L"E"}));

  EncoderScript throwingInit;
  throwingInit.throwInInit = true;
  mRuntime.manager().addEncoder(L"T", throwingInit);
  mRuntime.manager().addEncoder(L"F");
  EXPECT_EQ(vrd::STATUS_FILE_READ_FAILED, run(s, {L"F", L"T"}));
  EXPECT_THAT(events(), ElementsAre(L"F init", L"T init"));
}

// Test that the generate options reach the context and the executor.
TEST_F(GenerateTest, GenerateOptionsReachTheContext) {
  vrdx::GenerateContextImpl::Options seen;
  uint64_t workers = 99;
  EncoderScript probe;
  probe.onInit = [&](vrdx::GenerateContext& context) {
    auto& impl = dynamic_cast<vrdx::GenerateContextImpl&>(context);
    seen = impl.getOptions();
    workers = impl.getExecutor()->getWorkerCount();
  };
  mRuntime.manager().addEncoder(L"P", probe);

  const size_t createdBefore = pool().getCreatedCount();
  MapPtr options = makeOptions([](vrd::AttributeMapBuilder& b) {
    (void)b.setInt(L"numberWorkerThreads", 3);
    (void)b.setBool(L"cacheShapeTree", true);
    (void)b.setBool(L"trackReadAttributes", true);
  });
  EXPECT_EQ(vrd::STATUS_OK, run(shapes("s"), {L"P"}, options.get()));
  EXPECT_EQ(3u, workers);
  EXPECT_TRUE(seen.cacheShapeTree);
  EXPECT_FALSE(seen.trackAttributeAccessLocations);
  EXPECT_TRUE(seen.trackReadAttributes);
  EXPECT_EQ(1u, pool().getIdleCount(3));
  EXPECT_EQ(createdBefore + 1, pool().getCreatedCount());

  MapPtr other =
      makeOptions([](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"trackAttributeAccessLocations", true); });
  EXPECT_EQ(vrd::STATUS_OK, run(shapes("s"), {L"P"}, other.get()));
  EXPECT_EQ(0u, workers);
  EXPECT_FALSE(seen.cacheShapeTree);
  EXPECT_TRUE(seen.trackAttributeAccessLocations);

  MapPtr asFloat = makeOptions([](vrd::AttributeMapBuilder& b) { (void)b.setFloat(L"numberWorkerThreads", 3.0); });
  EXPECT_EQ(vrd::STATUS_OK, run(shapes("s"), {L"P"}, asFloat.get()));
  EXPECT_EQ(0u, workers);

  workers = 99;
  EXPECT_EQ(vrd::STATUS_OK, run(shapes("s"), {L"P"}));
  EXPECT_EQ(0u, workers);
}

// Test that a negative or too large worker count is refused with 30 before an
// executor is taken or a callback is called.
TEST_F(GenerateTest, WorkerCountOutOfRangeIsRefused) {
  mRuntime.manager().addEncoder(L"E");
  MapPtr limit = makeOptions([](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"numberWorkerThreads", 1024); });
  EXPECT_EQ(vrd::STATUS_OK, run(shapes("s"), {L"E"}, limit.get()));

  struct Case {
    int32_t count;
    const wchar_t* line;
  };
  for (const Case& c : {Case{-1, L"vrd::generate: illegal value -1 of the generate option 'numberWorkerThreads' "
                                 L"(allowed: 0 to 1024)"},
                        Case{1025, L"vrd::generate: illegal value 1025 of the generate option "
                                   L"'numberWorkerThreads' (allowed: 0 to 1024)"}}) {
    SCOPED_TRACE(c.count);
    mCallbacks.mEvents->clear();
    const size_t created = pool().getCreatedCount();
    MapPtr options = makeOptions([&](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"numberWorkerThreads", c.count); });
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, run(shapes("s"), {L"E"}, options.get()));
    EXPECT_TRUE(logged(c.line));
    EXPECT_EQ(created, pool().getCreatedCount());
    EXPECT_THAT(events(), IsEmpty());
  }
}

// Test that the executor goes back to the pool after success, cancellation and
// an exception, and that sequential calls reuse it.
TEST_F(GenerateTest, ExecutorReturnsToThePool) {
  EncoderScript throwingInit;
  throwingInit.throwInInit = true;
  mRuntime.manager().addEncoder(L"E");
  mRuntime.manager().addEncoder(L"T", throwingInit);
  MapPtr options = makeOptions([](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"numberWorkerThreads", 5); });
  const size_t created = pool().getCreatedCount();

  EXPECT_EQ(vrd::STATUS_OK, run(shapes("s"), {L"E"}, options.get()));
  EXPECT_EQ(1u, pool().getIdleCount(5));
  mCallbacks.mProgress.clear();
  mCallbacks.mAnswerAfter = {vrd::Callbacks::CANCEL_NO_FINISH};
  EXPECT_EQ(vrd::STATUS_CANCELED, run(shapes("s"), {L"E"}, options.get()));
  EXPECT_EQ(1u, pool().getIdleCount(5));
  EXPECT_EQ(vrd::STATUS_FILE_READ_FAILED, run(shapes("s"), {L"T"}, options.get()));
  EXPECT_EQ(1u, pool().getIdleCount(5));
  EXPECT_EQ(created + 1, pool().getCreatedCount());
}

// Test that each shape gets the next count[j] occlusion sets, and the one-set
// form gives every shape the same set.
TEST_F(GenerateTest, OcclusionSetsAreSharedOutByCount) {
  std::vector<std::vector<const vrd::OcclusionSet*>> seen;
  EncoderScript probe;
  probe.onInit = [&](vrdx::GenerateContext& context) {
    seen.clear();
    for (size_t i = 0; i < context.getInitialShapeCount(); ++i)
      seen.push_back(context.getOcclusionSets(i));
  };
  mRuntime.manager().addEncoder(L"P", probe);
  TestOcclusionSet a, b, c;
  const auto s = shapes("sss");
  const wchar_t* ids[] = {L"P"};
  const vrd::AttributeMap* noOptions[] = {nullptr};
  const vrd::OcclusionSet* sets[] = {&a, &b, &c};
  const size_t counts[] = {2, 0, 1};
  EXPECT_EQ(vrd::STATUS_OK,
            vrd::generate(s.data(), 3, nullptr, ids, 1, noOptions, &mCallbacks, nullptr, sets, counts, nullptr));
  using Sets = std::vector<const vrd::OcclusionSet*>;
  EXPECT_THAT(seen, ElementsAre(Sets{&a, &b}, Sets{}, Sets{&c}));
  // The host's own sets stay in the context but give no occluders.
  EXPECT_TRUE(logged(L"vrd::generate: skipping an occlusion set not made by vrd::OcclusionSet::create"));

  EXPECT_EQ(vrd::STATUS_OK, vrd::generate(s.data(), 3, nullptr, ids, 1, noOptions, &mCallbacks, nullptr,
                                          static_cast<const vrd::OcclusionSet*>(&a)));
  EXPECT_THAT(seen, ElementsAre(Sets{&a}, Sets{&a}, Sets{&a}));
  EXPECT_EQ(vrd::STATUS_OK, vrd::generate(s.data(), 3, nullptr, ids, 1, noOptions, &mCallbacks, nullptr,
                                          static_cast<const vrd::OcclusionSet*>(nullptr)));
  EXPECT_THAT(seen, ElementsAre(Sets{}, Sets{}, Sets{}));

  mCallbacks.mEvents->clear();
  EXPECT_EQ(vrd::STATUS_ARGUMENTS_MISMATCH,
            vrd::generate(s.data(), 3, nullptr, ids, 1, noOptions, &mCallbacks, nullptr, sets, nullptr, nullptr));
  EXPECT_TRUE(logged(L"vrd::generate: occlusion sets given without their counts"));
  EXPECT_THAT(events(), IsEmpty());
}

// Test that the host's occlusion handles reach the context.
TEST_F(GenerateTest, OcclusionHandlesReachTheContext) {
  std::vector<uint64_t> seen;
  EncoderScript probe;
  probe.onInit = [&](vrdx::GenerateContext& context) {
    for (size_t i = 0; i < context.getInitialShapeCount(); ++i)
      seen.push_back(context.getOcclusionHandle(i));
  };
  mRuntime.manager().addEncoder(L"P", probe);
  const auto s = shapes("ss");
  const uint64_t handles[] = {4, 5};
  const wchar_t* ids[] = {L"P"};
  const vrd::AttributeMap* noOptions[] = {nullptr};
  EXPECT_EQ(vrd::STATUS_OK, vrd::generate(s.data(), 2, handles, ids, 1, noOptions, &mCallbacks, nullptr,
                                          static_cast<const vrd::OcclusionSet*>(nullptr)));
  EXPECT_THAT(seen, ElementsAre(4u, 5u));
}

/// generateOccluders with the core's occlusion encoder over fake shapes whose
/// occluders get the handles 7, none (the collection fails) and 9.
class GenerateOccludersTest : public GenerateTest {
protected:
  GenerateOccludersTest() {
    mRuntime.manager().addFactory(vrdx::createOcclusionEncoderFactory());
    mServices->shapes[0].collect = [](const std::wstring&) { return uint64_t{7}; };
    mServices->shapes[1].collect = [](const std::wstring&) -> uint64_t { throw std::runtime_error("no tree"); };
    mServices->shapes[2].collect = [](const std::wstring&) { return uint64_t{9}; };
  }

  vrd::Status runOccluders(const std::vector<const vrd::InitialShape*>& s, uint64_t* handles, vrd::OcclusionSet* set,
                           std::vector<const wchar_t*> ids = {}) {
    std::vector<const vrd::AttributeMap*> options(ids.size(), nullptr);
    return vrd::generateOccluders(s.data(), s.size(), handles, ids.data(), ids.size(), options.data(), &mCallbacks,
                                  nullptr, set);
  }

  std::shared_ptr<FakeServices> mServices = std::make_shared<FakeServices>();
  ScopedServices mScopedServices{mServices};
  OcclusionSetImpl mSet;
};

// Test that a set the core did not make is refused with 40 before anything
// runs.
TEST_F(GenerateOccludersTest, ForeignSetIsRefused) {
  TestOcclusionSet foreign;
  uint64_t handles[3] = {1, 1, 1};
  EXPECT_EQ(vrd::STATUS_ARGUMENTS_MISMATCH, runOccluders(shapes("sss"), handles, &foreign));
  EXPECT_TRUE(logged(L"vrd::generateOccluders: the occlusion set was not made by vrd::OcclusionSet::create"));
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_THAT(mServices->collected, IsEmpty());
  EXPECT_THAT(handles, ElementsAre(1u, 1u, 1u));
}

// Test that exactly one of handles and set given answers 40 without a call.
TEST_F(GenerateOccludersTest, InconsistentArgumentsAreRefused) {
  uint64_t handles[3] = {1, 1, 1};
  EXPECT_EQ(vrd::STATUS_ARGUMENTS_MISMATCH, runOccluders(shapes("sss"), handles, nullptr));
  EXPECT_EQ(vrd::STATUS_ARGUMENTS_MISMATCH, runOccluders(shapes("sss"), nullptr, &mSet));
  EXPECT_TRUE(logged(L"inconsistent occlusionHandles/occlSet arguments"));
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_THAT(handles, ElementsAre(1u, 1u, 1u));
}

// Test that the occlusion encoder runs first, filling the caller's set, the
// caller's encoders follow, and its handles are copied.
TEST_F(GenerateOccludersTest, HandlesOfTheOcclusionEncoderAreCopied) {
  mRuntime.manager().addEncoder(L"E");
  uint64_t handles[3] = {1, 1, 1};
  EXPECT_EQ(vrd::STATUS_OK, runOccluders(shapes("sss"), handles, &mSet, {L"E"}));
  EXPECT_THAT(handles, ElementsAre(7u, 0u, 9u));
  EXPECT_EQ(&mSet, mServices->lastSet);
  EXPECT_THAT(mServices->collected, ElementsAre(L"0 ", L"1 ", L"2 "));
  EXPECT_THAT(mRuntime.manager().mCreated, ElementsAre(kOcclusionEncoder, L"E"));
  EXPECT_EQ(nullptr, mRuntime.manager().mCreatedOptions[1]);
  EXPECT_THAT(events(),
              ElementsAre(L"E init", L"E validate 0", L"E encode 0", L"progress", L"E validate 1", L"E encode 1",
                          L"progress", L"E validate 2", L"E encode 2", L"progress", L"E finish", L"progress"));
}

// Test that the occlusion encoder's options hold exactly the int
// "errorHandling" = 2.
TEST_F(GenerateOccludersTest, OcclusionEncoderOptions) {
  std::vector<std::wstring> keys;
  vrd::Attributable::PrimitiveType type = vrd::Attributable::PT_UNDEFINED;
  int32_t value = 0;
  EncoderScript probe;
  probe.occlusionHandles = {0};
  probe.onOptions = [&](const vrd::AttributeMap* options) {
    size_t count = 0;
    const wchar_t* const* names = options->getKeys(&count);
    keys.assign(names, names + count);
    type = options->getType(L"errorHandling");
    value = options->getInt(L"errorHandling");
  };
  mRuntime.manager().addEncoder(kOcclusionEncoder, probe, {L"errorHandling"});
  EXPECT_EQ(vrd::STATUS_OK, runOccluders(shapes("s"), nullptr, nullptr));
  EXPECT_THAT(keys, ElementsAre(L"errorHandling"));
  EXPECT_EQ(vrd::Attributable::PT_INT, type);
  EXPECT_EQ(2, value);
}

// Test that handles are copied also after a cancellation and with failed
// shapes, and not after an exception; both null runs without collecting.
TEST_F(GenerateOccludersTest, HandlesAfterCancellationFailuresAndExceptions) {
  uint64_t handles[3] = {1, 1, 1};
  mCallbacks.mAnswerAfter = {vrd::Callbacks::CANCEL_NO_FINISH};
  EXPECT_EQ(vrd::STATUS_CANCELED, runOccluders(shapes("sss"), handles, &mSet));
  EXPECT_THAT(handles, ElementsAre(7u, 0u, 0u));

  std::fill(std::begin(handles), std::end(handles), 1);
  mCallbacks.mAnswerAfter.clear();
  EXPECT_EQ(vrd::STATUS_NOT_ALL_IS_GENERATED, runOccluders(shapes("s0s"), handles, &mSet));
  EXPECT_THAT(handles, ElementsAre(7u, 0u, 9u));
  EXPECT_TRUE(logged(L"vrd::generateOccluders : 1 of 3 initial shapes failed!"));
  EXPECT_THAT(mCallbacks.mErrors, ElementsAre(Error{1, vrd::STATUS_NO_INITIAL_SHAPE,
                                                    L"vrd::generateOccluders: shape 1 of 3 is nullptr, ignoring."}));

  std::fill(std::begin(handles), std::end(handles), 1);
  EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND, runOccluders(shapes("sss"), handles, &mSet, {L"nope"}));
  EXPECT_THAT(handles, ElementsAre(1u, 1u, 1u));
  EXPECT_TRUE(logged(L"vrd::generateOccluders failed, exception caught: 'Encoder not found.'"));

  mServices->collected.clear();
  EXPECT_EQ(vrd::STATUS_OK, runOccluders(shapes("sss"), nullptr, nullptr));
  EXPECT_THAT(mServices->collected, IsEmpty());
}

} // namespace

// Test that generate and generateOccluders answer 34 and call nothing while the
// runtime is down.
TEST(GenerateWithoutRuntime, AnswersNotInitialized) {
  RecordingCallbacks callbacks;
  TestInitialShape shape;
  const vrd::InitialShape* shapes[] = {&shape};
  uint64_t handles[1] = {0};
  TestOcclusionSet set;
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED,
            vrd::generate(shapes, 1, nullptr, nullptr, 0, nullptr, &callbacks, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, vrd::generate(shapes, 1, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                                                       static_cast<const vrd::OcclusionSet*>(nullptr)));
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED,
            vrd::generateOccluders(shapes, 1, handles, nullptr, 0, nullptr, &callbacks, nullptr, &set));
  EXPECT_THAT(*callbacks.mEvents, IsEmpty());
}
