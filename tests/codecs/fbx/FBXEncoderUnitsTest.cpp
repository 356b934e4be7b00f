//===- tests/codecs/fbx/FBXEncoderUnitsTest.cpp - The FBX encoder's stream and transforms ===//
#include "FbxLogScope.h"
#include "codecs/common/InitializedRuntimeTest.h"
#include "codecs/common/RecordingOutputCallbacks.h"
#include "codecs/fbx/FBXEncoder.h"
#include "codecs/fbx/FBXEncoderState.h"
#include "codecs/fbx/FBXNodeTransform.h"
#include "codecs/fbx/FBXPlugin.h"
#include "codecs/fbx/FBXSdkLock.h"
#include "codecs/fbx/VrdFbxStream.h"

#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using fbx::VrdFbxStream;

// Returns a copy, so a comparison works on the calls recorded up to this point.
std::vector<std::wstring> callsOf(const vrdtest::RecordingOutputCallbacks& callbacks) {
  return callbacks.calls;
}

// Collects every logged text that contains the part at any position. Repeats are kept, so a size
// of 1 shows that a message was logged and was not logged twice.
std::vector<std::wstring> textsAt(const vrdtest::RecordingLogHandler& log, const std::wstring& part) {
  std::vector<std::wstring> found;
  for (const std::wstring& text : log.texts())
    if (text.find(part) != std::wstring::npos)
      found.push_back(text);
  return found;
}

} // namespace

// Test the buffering: a 3000-byte write reaches the host as 1024 and 1976 bytes, a position after 10 more
// bytes is the host's tell plus 10, and the rest is written at close before the host's close.
TEST(VrdFbxStream, BuffersWritesAndTellsThroughTheBuffer) {
  vrdtest::RecordingOutputCallbacks callbacks;
  // The host's answer to a tell is set by hand and does not grow with the writes, so the 5010
  // expected below can only be this value plus the bytes still in the buffer.
  callbacks.position = 5000;
  const std::vector<size_t> indices{4, 9};
  VrdFbxStream stream(callbacks, L"base_name.fbx", indices, false);
  EXPECT_EQ(fbxio::StreamState::Empty, stream.state());
  ASSERT_TRUE(stream.open(nullptr));
  EXPECT_EQ(fbxio::StreamState::Open, stream.state());
  const std::string bytes(3000, 'x');
  // The caller is told the full 3000 bytes although the host receives them in two pieces.
  EXPECT_EQ(3000u, stream.write(bytes.data(), bytes.size()));
  EXPECT_EQ(10u, stream.write(bytes.data(), 10));
  // Asking for the position must not flush: in the list below "tell" comes before the write of the
  // last 10 bytes.
  EXPECT_EQ(5010, stream.position());
  ASSERT_TRUE(stream.close());
  EXPECT_EQ(fbxio::StreamState::Closed, stream.state());
  EXPECT_EQ(
      std::vector<std::wstring>({L"open com.ostrell.vrd.codecs.FBXEncoder 1 base_name.fbx 0", L"write 7 bytes 1024",
                                 L"write 7 bytes 1976", L"tell", L"write 7 bytes 10", L"close 7"}),
      callsOf(callbacks));
  EXPECT_EQ(0, stream.error());
}

// Test that seeks flush the buffer first and pass the origins 0, 1 and anything else as 0, 1 and 2.
TEST(VrdFbxStream, SeekOriginsReachTheHostAsZeroOneTwo) {
  vrdtest::RecordingOutputCallbacks callbacks;
  const std::vector<size_t> indices;
  // The last constructor argument reaches the host's open call as the final number of its record:
  // true gives 1 here, false gave 0 in the test above.
  VrdFbxStream stream(callbacks, L"a.fbx", indices, true);
  ASSERT_TRUE(stream.open(nullptr));
  // These three bytes stay in the buffer until the first seek. The later seeks find it empty, so
  // the list below holds a single write.
  stream.write("abc", 3);
  stream.seek(4, fbxio::SeekOrigin::Begin);
  stream.seek(-2, fbxio::SeekOrigin::Current);
  // The cast makes a value beyond the two origins used above, which drives the mapping into its
  // remaining case, 2.
  stream.seek(1, static_cast<fbxio::SeekOrigin>(7));
  // An absolute position is passed on as a seek from the beginning, hence "seek 12 0".
  stream.setPosition(12);
  EXPECT_EQ(std::vector<std::wstring>({L"open com.ostrell.vrd.codecs.FBXEncoder 1 a.fbx 1", L"write 7 bytes 3",
                                       L"seek 4 0", L"seek -2 1", L"seek 1 2", L"seek 12 0"}),
            callsOf(callbacks));
  char buffer[4];
  // The stream only writes: a read gives 0 bytes and sets the error, which stays set until
  // clearError.
  EXPECT_EQ(0u, stream.read(buffer, 4));
  EXPECT_EQ(1, stream.error());
  stream.clearError();
  EXPECT_EQ(0, stream.error());
}

// Test the open and close failures: "File already exists." marks the stream skipped with only the warning;
// another status logs the open error; a failing buffer write at close logs the close error and sets the error.
TEST(VrdFbxStream, OpenAndCloseFailures) {
  // Declared before the scope that uses it, so the scope is destroyed first. All three blocks
  // below add to this one log.
  vrdtest::RecordingLogHandler log;
  fbxtest::LogScope scope(log);
  const std::vector<size_t> indices;
  {
    vrdtest::RecordingOutputCallbacks callbacks;
    callbacks.openStatus = vrd::STATUS_FILE_ALREADY_EXISTS;
    VrdFbxStream stream(callbacks, L"base_name.fbx", indices, true);
    EXPECT_FALSE(stream.open(nullptr));
    // A skipped file also makes open return false, so callers need this flag to tell it from a
    // real failure.
    EXPECT_TRUE(stream.skipped());
    EXPECT_EQ(1u, textsAt(log, L"Encoder 'com.ostrell.vrd.codecs.FBXEncoder' : must not override, skipping write "
                               L"operation of 'base_name.fbx'.")
                      .size());
    // This has to be checked before the next block runs, because that block logs "failed to open"
    // into the same log.
    EXPECT_TRUE(textsAt(log, L"failed to open").empty());
  }
  {
    vrdtest::RecordingOutputCallbacks callbacks;
    callbacks.openStatus = vrd::STATUS_COULD_NOT_OPEN_FILE;
    VrdFbxStream stream(callbacks, L"base_name.fbx", indices, false);
    EXPECT_FALSE(stream.open(nullptr));
    EXPECT_FALSE(stream.skipped());
    EXPECT_EQ(1, stream.error());
    EXPECT_EQ(1u,
              textsAt(log, L"Encoder 'com.ostrell.vrd.codecs.FBXEncoder' : failed to open file/block 'base_name.fbx'.")
                  .size());
  }
  {
    vrdtest::RecordingOutputCallbacks callbacks;
    VrdFbxStream stream(callbacks, L"b.fbx", indices, false);
    ASSERT_TRUE(stream.open(nullptr));
    stream.write("abc", 3);
    // The status changes only after the open and the write have succeeded. The three bytes are
    // still buffered, so the failure first shows when close flushes them.
    callbacks.writeStatus = vrd::STATUS_UNSPECIFIED_ERROR;
    EXPECT_FALSE(stream.close());
    EXPECT_EQ(1, stream.error());
    EXPECT_EQ(L"close 7", callbacks.calls.back()); // the host's output is closed all the same
    EXPECT_EQ(1u, textsAt(log, L"Encoder 'com.ostrell.vrd.codecs.FBXEncoder' : failed to close file/block.").size());
  }
}

// Test 500 seeded instance matrices (rotations, non-uniform scales, mirrors): the decomposed translation, XYZ
// rotation and scaling recomposed in the FBX order give the 16 values back within 1e-9.
TEST(FBXNodeTransform, RecomposesSeededMatrices) {
  // The fixed seed makes the matrices repeat from run to run with the same standard library, so
  // the traced index of a failure is enough to find it again.
  std::mt19937_64 random(20261228);
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  // The lower bound keeps each axis away from zero. With a scale of zero the matrix would lose
  // that axis and its rotation could not be recovered.
  std::uniform_real_distribution<double> scale(0.05, 20.0);
  std::uniform_real_distribution<double> shift(-1000.0, 1000.0);
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    fbxio::Vec3 s{scale(random), scale(random), scale(random)};
    // Every third matrix gets one negative axis: i = 0 negates index 1 and i = 3 negates index 2.
    // This makes the determinant negative, which no rotation with positive scales can reproduce.
    if (i % 3 == 0)
      s[static_cast<size_t>(i % 2 + 1)] = -s[static_cast<size_t>(i % 2 + 1)]; // a mirror
    fbxio::Vec3 degrees{angle(random), angle(random), angle(random)};
    // Holds for i = 7, 57 and so on up to 457, ten matrices in all. With the middle angle at 90
    // degrees the other two turn about the same axis, so only their combination is determined.
    if (i % 50 == 7)
      degrees[1] = 90.0; // gimbal lock
    // The product applies the scaling first, then the rotation, then the translation. The
    // recomposition below has to use the same order.
    const fbxio::Matrix m = fbxio::Matrix::translation({shift(random), shift(random), shift(random)}) *
                            fbxio::Matrix::rotation(degrees, 0) * fbxio::Matrix::scaling(s);
    const std::vector<double> values(m.m.begin(), m.m.end());
    const fbx::NodeTransform t = fbx::decomposeTransformation(values);
    // The matrices are compared, not the angles and scales, because different factors can describe
    // the same matrix: a mirror may come back on another axis, and at gimbal lock the angles may
    // be shared out differently.
    const fbxio::Matrix back = fbxio::Matrix::translation(t.translation) * fbxio::Matrix::rotation(t.rotation, 0) *
                               fbxio::Matrix::scaling(t.scaling);
    // The tolerance is absolute for values up to 1 and relative above: an entry of 800 may differ
    // by 8e-7, an entry of 0.5 by 1e-9.
    for (size_t k = 0; k < 16; ++k)
      EXPECT_NEAR(values[k], back.m[k], 1e-9 * std::max(1.0, std::abs(values[k]))) << k;
  }
  // An empty vector is valid input and gives a scaling of 1 on each axis, not a read of 16 values
  // that are not there.
  EXPECT_EQ(fbxio::Vec3({1, 1, 1}), fbx::decomposeTransformation({}).scaling);
}

namespace {

/// Recording callbacks whose writes fail while failWrites is set, and that keep the generate errors.
class FailingCallbacks : public vrdtest::RecordingOutputCallbacks {
public:
  // Can be switched between two encode calls, so one encoder can be seen failing and then
  // recovering.
  bool failWrites = false;
  // One text for each generateError call, in the order of the calls.
  std::vector<std::wstring> errors;
  std::string bytes; ///< everything written
  // The base call comes first so that failing writes also appear in the call log. Its result is
  // dropped, and failWrites alone decides the status. The bytes are appended in order of arrival,
  // with no regard to seeks or to which file they belong to, so they can be read back as a file
  // only when a single file was written front to back.
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
    RecordingOutputCallbacks::write(handle, data, size);
    bytes.append(reinterpret_cast<const char*>(data), size);
    return failWrites ? vrd::STATUS_FILE_WRITE_FAILED : vrd::STATUS_OK;
  }
  // Joins index, status and message with spaces, so one comparison covers all three: shape 0 with
  // status 8 gives "0 8 " followed by the message.
  vrd::Status generateError(size_t index, vrd::Status status, const wchar_t* message) override {
    errors.push_back(std::to_wstring(index) + L" " + std::to_wstring(status) + L" " + message);
    return vrd::STATUS_OK;
  }
};

using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

// The two common options are set before fill runs, so a test can override them, as the empty-name
// test does with MEMORY_BUDGET in place of START_SHAPE. The returned pointer owns the map and must
// be kept while an encoder or a shape uses it.
MapPtr encoderOptions(const std::function<void(vrd::AttributeMapBuilder&)>& fill) {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setBool(L"includeMaterials", false);
  builder->setString(L"fileGranularity", L"START_SHAPE");
  fill(*builder);
  return MapPtr(builder->createAttributeMap());
}

/// A unit square whose rule file does not exist, so its derivation fails.
vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> underivable(const wchar_t* name,
                                                               std::vector<MapPtr>& attributeMaps) {
  vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
  // Four corners of three coordinates each, all with y = 0, listed around the edge of the square.
  // This makes the 12 values passed below and one face of 4 indices.
  const double vertices[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
  const uint32_t indices[] = {0, 1, 2, 3};
  const uint32_t counts[] = {4};
  // EXPECT is used here because this function returns a value, and the ASSERT macros work only in
  // functions returning void.
  EXPECT_EQ(vrd::STATUS_OK, builder->setGeometry(vertices, 12, indices, 4, counts, 1));
  // The caller's vector takes the map, which keeps it alive after this function returns.
  attributeMaps.push_back(encoderOptions([](vrd::AttributeMapBuilder&) {}));
  // The name shows up again in the output: under START_SHAPE the shape "a" is written to
  // base_name_a.fbx.
  EXPECT_EQ(vrd::STATUS_OK,
            builder->setAttributes(L"bin/missing.srb", L"Default$Lot", 0, name, attributeMaps.back().get(), nullptr));
  return vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>(builder->createInitialShape());
}

// Keeps only the records that begin with "open ", since rfind with position 0 matches at the start
// alone. The whole record is returned, so file name and final flag can be compared too.
std::vector<std::wstring> opened(const vrdtest::RecordingOutputCallbacks& callbacks) {
  std::vector<std::wstring> names;
  for (const std::wstring& call : callbacks.calls)
    if (call.rfind(L"open ", 0) == 0)
      names.push_back(call);
  return names;
}

/// The core started without plug-in folders, with the FBX factories registered by hand.
class FBXEncoderCalls : public vrdtest::InitializedRuntimeTest {
protected:
  // The base has to start the core first, because the factories are then registered with its
  // extension manager.
  void SetUp() override {
    vrdtest::InitializedRuntimeTest::SetUp();
    registerExtensionFactories(&vrdx::ExtensionManager::instance());
  }
};

} // namespace

// Test encode's fallback, failure and lock: a shape whose derivation fails reaches its file with its footprint
// and generateError gets its index, status and message; a host write failing in the middle of a file gives
// "[fbx] Failed exporting (error: ...), aborting." and 43 with the host's output closed, and the next shape is
// exported normally under the next name; after every encode the FBX lock is free for another thread.
TEST_F(FBXEncoderCalls, FallbackFailureAndLock) {
  vrdtest::RecordingLogHandler log;
  fbxtest::LogScope scope(log);
  // Declared before the shapes, so the maps are destroyed after the shapes that were built with
  // them.
  std::vector<MapPtr> maps;
  const auto a = underivable(L"a", maps);
  const auto b = underivable(L"b", maps);
  // The array only borrows the pointers; a and b keep the ownership and have to outlive the
  // context.
  const vrd::InitialShape* shapes[] = {a.get(), b.get()};
  vrdx::GenerateContext context(shapes, 2, nullptr, nullptr, nullptr);
  FailingCallbacks callbacks;
  const MapPtr options = encoderOptions([](vrd::AttributeMapBuilder&) {});
  fbx::FBXEncoder encoder(L"com.ostrell.vrd.codecs.FBXEncoder", options.get(), &callbacks);
  // init has to come before the first encode and before any use of state().
  encoder.init(context);
  // The lock is tried from a second thread because a try on the owning thread proves nothing: it
  // is undefined for a plain mutex and succeeds for a recursive one. The join comes before the
  // return, so the result is read only after the thread has written it.
  const auto lockIsFree = [] {
    bool locked = false;
    std::thread([&] {
      locked = fbx::sdkMutex().try_lock();
      if (locked)
        fbx::sdkMutex().unlock();
    }).join();
    return locked;
  };

  // Two failures meet in this encode: the derivation fails and is replaced by the footprint, then
  // writing that footprint to the host fails.
  callbacks.failWrites = true;
  try {
    encoder.encode(context, 0);
    // Reached only when encode returns normally. It records the failure without leaving the test.
    ADD_FAILURE() << "no failure";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, e.getStatus());
  }
  EXPECT_TRUE(lockIsFree());
  // Only the failed derivation goes through generateError; the failed export leaves encode as an
  // exception. This is an ASSERT because the next lines read the first element.
  ASSERT_EQ(1u, callbacks.errors.size());
  EXPECT_EQ(0u, callbacks.errors[0].rfind(L"0 ", 0));
  EXPECT_NE(std::wstring::npos, callbacks.errors[0].find(L"FBXEncoder::encode failed, exception caught: '"));
  EXPECT_EQ(1u, textsAt(log, L"[fbx] Failed exporting (error: ").size());
  EXPECT_EQ(L"close 7", callbacks.calls.back());
  // A failed export must drop its shapes and its scene and must not count the file. Otherwise the
  // next encode would write the shape of index 0 again.
  EXPECT_TRUE(encoder.state()->initialShapeIndices.empty());
  EXPECT_EQ(nullptr, encoder.state()->scene);
  EXPECT_EQ(0, encoder.state()->fileCount);

  callbacks.failWrites = false;
  encoder.encode(context, 1);
  EXPECT_TRUE(lockIsFree());
  // Two files were opened but one was completed, and only that one is counted.
  EXPECT_EQ(1, encoder.state()->fileCount);
  EXPECT_EQ((std::vector<std::wstring>{L"open com.ostrell.vrd.codecs.FBXEncoder 1 base_name_a.fbx 0",
                                       L"open com.ostrell.vrd.codecs.FBXEncoder 1 base_name_b.fbx 0"}),
            opened(callbacks));
  EXPECT_EQ(L"close 7", callbacks.calls.back());
  // finish releases the state, so every check on state() has to stand before this call.
  encoder.finish(context);
  EXPECT_EQ(nullptr, encoder.state());
}

// Test that with errorFallback false nothing of a failing shape is written and encode reports the failure.
TEST_F(FBXEncoderCalls, NoFallbackRethrows) {
  std::vector<MapPtr> maps;
  const auto a = underivable(L"a", maps);
  const vrd::InitialShape* shapes[] = {a.get()};
  vrdx::GenerateContext context(shapes, 1, nullptr, nullptr, nullptr);
  FailingCallbacks callbacks;
  // Fills one more option on top of the common ones, so this differs from the test above in the
  // fallback alone.
  const MapPtr options = encoderOptions([](vrd::AttributeMapBuilder& b) { b.setBool(L"errorFallback", false); });
  fbx::FBXEncoder encoder(L"com.ostrell.vrd.codecs.FBXEncoder", options.get(), &callbacks);
  encoder.init(context);
  EXPECT_ANY_THROW(encoder.encode(context, 0));
  // Called before the checks, so they also show that finish writes nothing left over from the
  // failed shape.
  encoder.finish(context);
  EXPECT_TRUE(opened(callbacks).empty());
  // Without the fallback the exception is the only report; generateError is not called as well.
  EXPECT_TRUE(callbacks.errors.empty());
}

// Test the exception table through the fallback: each kind thrown where encode derives gives its status, message
// and error lines under "FBXEncoder::encode", and the shape still reaches its file with its footprint.
TEST_F(FBXEncoderCalls, ExceptionTableThroughTheFallback) {
  struct Case {
    const char* name;
    // Run by the encode hook, so the exception starts inside encode.
    std::function<void()> thrower;
    // The status and the message below are those expected in the single generateError call.
    vrd::Status status;
    std::wstring message;
    std::vector<std::wstring> lines; ///< a line ending in "*" is compared up to it
  };
  const std::wstring caught = L"FBXEncoder::encode failed, exception caught: '";
  // The rows differ in what is logged. RuntimeErrorST adds a stack trace, which varies and is
  // compared by its start only; StatusException adds a line with its code; bad_alloc reports its
  // status with no text and no error line. The int is no std::exception and reaches the handler
  // for unknown exceptions.
  const std::vector<Case> cases = {
      {"RuntimeErrorST", [] { throw util::RuntimeErrorST("boom"); }, vrd::STATUS_UNSPECIFIED_ERROR,
       caught + L"boom'", {caught + L"boom'", L"Stacktrace: *"}},
      {"StatusException", [] { throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE); },
       vrd::STATUS_COULD_NOT_OPEN_FILE, caught + L"Could not open file.'",
       {caught + L"Could not open file.'", L"Status code = 8 = Could not open file."}},
      {"bad_alloc", [] { throw std::bad_alloc(); }, vrd::STATUS_OUT_OF_MEM, L"", {}},
      {"runtime_error", [] { throw std::runtime_error("x"); }, vrd::STATUS_UNSPECIFIED_ERROR, caught + L"x'",
       {caught + L"x'"}},
      {"int", [] { throw 42; }, vrd::STATUS_UNSPECIFIED_ERROR, L"FBXEncoder::encode failed, unknown exception caught.",
       {L"FBXEncoder::encode failed, unknown exception caught."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new log, context and encoder for each case keep the lines of one exception out of the
    // counts of the next.
    vrdtest::RecordingLogHandler log;
    std::vector<vrdtest::RecordingLogHandler::Record> errors;
    std::vector<MapPtr> maps;
    const auto a = underivable(L"a", maps);
    const vrd::InitialShape* shapes[] = {a.get()};
    vrdx::GenerateContext context(shapes, 1, nullptr, nullptr, nullptr);
    FailingCallbacks callbacks;
    const MapPtr options = encoderOptions([](vrd::AttributeMapBuilder&) {});
    fbx::FBXEncoder encoder(L"com.ostrell.vrd.codecs.FBXEncoder", options.get(), &callbacks);
    encoder.init(context);
    // The hook refers to the current case, which is valid because the encoder ends with the same
    // loop pass. It ignores the index it receives.
    encoder.setEncodeHook([&](size_t) { c.thrower(); });
    {
      // The scope covers the encode call alone, so messages from init and finish are not compared
      // with the table.
      fbxtest::LogScope scope(log);
      encoder.encode(context, 0);
    }
    for (const auto& record : log.records())
      if (record.level >= vrd::LOG_ERROR)
        errors.push_back(record);
    // The sizes must match before the loop indexes both lists. It also shows that bad_alloc logs
    // no error at all.
    ASSERT_EQ(c.lines.size(), errors.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const std::wstring& want = c.lines[i];
      // Drops the star and compares the rest with the start of the logged text: "Stacktrace: *"
      // accepts any text beginning with "Stacktrace: ".
      if (!want.empty() && want.back() == L'*')
        EXPECT_EQ(0u, errors[i].text.rfind(want.substr(0, want.size() - 1), 0)) << util::toUTF8FromUTF16(errors[i].text);
      else
        EXPECT_EQ(want, errors[i].text);
      // The filter above lets higher levels through too, so this check rejects anything more
      // severe than an error.
      EXPECT_EQ(vrd::LOG_ERROR, errors[i].level);
    }
    EXPECT_EQ(std::vector<std::wstring>{L"0 " + std::to_wstring(c.status) + L" " + c.message}, callbacks.errors);
    EXPECT_EQ(std::vector<std::wstring>{L"open com.ostrell.vrd.codecs.FBXEncoder 1 base_name_a.fbx 0"},
              opened(callbacks));
    Assimp::Importer importer;
    // The importer owns the scene and has to live as long as it is read. The flags are 0, so no
    // post-processing such as triangulation changes the vertex count checked below.
    const aiScene* scene = importer.ReadFileFromMemory(callbacks.bytes.data(), callbacks.bytes.size(), 0, "fbx");
    ASSERT_NE(nullptr, scene) << importer.GetErrorString();
    ASSERT_EQ(1u, scene->mNumMeshes);
    EXPECT_EQ(4u, scene->mMeshes[0]->mNumVertices); // the unit square footprint
    encoder.finish(context);
  }
}

namespace {

/// The core's preparator, with every fetched instance's shape name emptied.
class NamelessPreparator : public vrdx::EncodePreparator {
public:
  // Takes over the preparator it wraps. The other methods pass their calls on to it, so only the
  // fetched names differ from a normal run.
  explicit NamelessPreparator(std::shared_ptr<vrdx::EncodePreparator> inner) : mInner(std::move(inner)) {}
  void add(vrd::Cache* cache, const vrd::InitialShape* initialShape, size_t initialShapeIndex) override {
    mInner->add(cache, initialShape, initialShapeIndex);
  }
  void add(vrd::Cache* cache, const std::shared_ptr<vrdx::Shape>& shape, const vrd::AttributeMap* attributes,
           const std::shared_ptr<vrdx::Reports>& reports) override {
    mInner->add(cache, shape, attributes, reports);
  }
  // The names are emptied after the inner preparator has finished its own work with them. Each
  // instance gets a pointer to an empty string, not a null pointer, so code that reads the name
  // can still dereference it.
  void fetchFinalizedInstances(std::vector<FinalizedInstance>& instances, const PreparationFlags& flags,
                               vrd::SimpleOutputCallbacks* callbacks) override {
    mInner->fetchFinalizedInstances(instances, flags, callbacks);
    for (FinalizedInstance& instance : instances)
      getBase(instance).mShapeName = std::make_shared<std::wstring>();
  }
  void getBoundingBox(vrdx::BoundingBox& box) override { mInner->getBoundingBox(box); }
  uint64_t estimateSize(bool countEveryInstance) const override { return mInner->estimateSize(countEveryInstance); }
  void clear() override { mInner->clear(); }

private:
  std::shared_ptr<vrdx::EncodePreparator> mInner;
};

// Appends the node's name before those of its children, so the list shows parents first and
// siblings in their stored order. The node must not be null.
void nodeNames(const aiNode* node, std::vector<std::string>& out) {
  out.push_back(node->mName.C_Str());
  for (unsigned i = 0; i < node->mNumChildren; ++i)
    nodeNames(node->mChildren[i], out);
}

} // namespace

// Test that empty shape names in the AS_GENERATED layout give the nodes "Node", then "Node_1".
TEST_F(FBXEncoderCalls, EmptyShapeNamesGiveNodeThenNode_1) {
  std::vector<MapPtr> maps;
  const auto a = underivable(L"a", maps);
  const auto b = underivable(L"b", maps);
  const vrd::InitialShape* shapes[] = {a.get(), b.get()};
  vrdx::GenerateContext context(shapes, 2, nullptr, nullptr, nullptr);
  FailingCallbacks callbacks;
  // Replaces the START_SHAPE default, so both shapes share one file and their node names can
  // collide.
  const MapPtr options = encoderOptions([](vrd::AttributeMapBuilder& o) {
    o.setString(L"fileGranularity", L"MEMORY_BUDGET");
    o.setInt(L"memoryBudget", 0);
    o.setString(L"meshGranularity", L"AS_GENERATED");
  });
  fbx::FBXEncoder encoder(L"com.ostrell.vrd.codecs.FBXEncoder", options.get(), &callbacks);
  encoder.init(context);
  // This has to stand between init, which sets up the preparator, and the first encode, which uses
  // it. The wrapper receives the old pointer before the assignment replaces it, so the inner
  // preparator stays alive.
  encoder.state()->preparator = std::make_shared<NamelessPreparator>(encoder.state()->preparator);
  vrdtest::RecordingLogHandler log;
  fbxtest::LogScope scope(log);
  encoder.encode(context, 0);
  encoder.encode(context, 1);
  // The bytes are read only after finish, when both shapes are in the shared file.
  encoder.finish(context);
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(callbacks.bytes.data(), callbacks.bytes.size(), 0, "fbx");
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  std::vector<std::string> names;
  nodeNames(scene->mRootNode, names);
  // The walk gives the root first. The second node gets a suffix because its name is already taken
  // in this file.
  EXPECT_EQ((std::vector<std::string>{"RootNode", "Node", "Node_1"}), names);
}

// Test that a tempPath naming nothing on disk is replaced by outputPath, and an existing one is kept.
TEST_F(FBXEncoderCalls, MissingTempPathBecomesTheOutputPath) {
  // Asks the system for its temporary directory, so the path exists on whichever platform runs the
  // test.
  const std::wstring existing = std::filesystem::temp_directory_path().wstring();
  // Runs only init, with no shapes at all, since the path is settled there. The path is returned
  // by value because the encoder ends with this call.
  const auto tempPathAfterInit = [](const std::wstring& tempPath) {
    const MapPtr options = encoderOptions([&](vrd::AttributeMapBuilder& o) {
      o.setString(L"tempPath", tempPath.c_str());
      o.setString(L"outputPath", L"/out/models");
    });
    vrdx::GenerateContext context(nullptr, 0, nullptr, nullptr, nullptr);
    FailingCallbacks callbacks;
    fbx::FBXEncoder encoder(L"com.ostrell.vrd.codecs.FBXEncoder", options.get(), &callbacks);
    encoder.init(context);
    return encoder.state()->tempPath;
  };
  EXPECT_EQ(L"/out/models", tempPathAfterInit(L"/nonexistent/vrd-fbx-temp"));
  EXPECT_EQ(L"/out/models", tempPathAfterInit(L""));
  // An existing path has to come back unchanged, character for character.
  EXPECT_EQ(existing, tempPathAfterInit(existing));
}

// Test an open failing with a status other than "File already exists." inside encode: the stream's and the
// exporter's error lines, 43, and nothing counted as written.
TEST_F(FBXEncoderCalls, FailedOpenAbortsTheExport) {
  std::vector<MapPtr> maps;
  const auto a = underivable(L"a", maps);
  const vrd::InitialShape* shapes[] = {a.get()};
  vrdx::GenerateContext context(shapes, 1, nullptr, nullptr, nullptr);
  FailingCallbacks callbacks;
  // With this status the open fails before any byte is written, unlike failWrites, which lets the
  // file open first.
  callbacks.openStatus = vrd::STATUS_COULD_NOT_OPEN_FILE;
  const MapPtr options = encoderOptions([](vrd::AttributeMapBuilder&) {});
  fbx::FBXEncoder encoder(L"com.ostrell.vrd.codecs.FBXEncoder", options.get(), &callbacks);
  encoder.init(context);
  vrdtest::RecordingLogHandler log;
  fbxtest::LogScope scope(log);
  try {
    encoder.encode(context, 0);
    ADD_FAILURE() << "no failure";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, e.getStatus());
  }
  // Two layers report the same failure: the stream names the file, and the exporter adds its own
  // line.
  EXPECT_EQ(1u, textsAt(log, L"Encoder 'com.ostrell.vrd.codecs.FBXEncoder' : failed to open file/block "
                             L"'base_name_a.fbx'.")
                    .size());
  // The text says "initializing", which sets a failed open apart from the "Failed exporting" line
  // of a write that fails later.
  EXPECT_EQ(1u, textsAt(log, L"[fbx] Failed initializing exporter (error: ").size());
  EXPECT_EQ(0, encoder.state()->fileCount);
  EXPECT_EQ(nullptr, encoder.state()->scene);
  // finish must also work after a failed encode, when there is no scene left to write.
  encoder.finish(context);
}
