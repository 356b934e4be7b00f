//===- tests/core/entrypoints/RuntimeTestSupport.h - Doubles for generate -===//
#ifndef VRD_TESTS_CORE_RUNTIME_RUNTIMETESTSUPPORT_H
#define VRD_TESTS_CORE_RUNTIME_RUNTIMETESTSUPPORT_H

#include "core/entrypoints/Runtime.h"
#include "core/generation/OcclusionHandleSource.h"
#include "support/NullCallbacks.h"
#include "support/TestInitialShapes.h"
#include "support/UnusedExtensionManager.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Callbacks.h"
#include "vrd/Init.h"
#include "vrd/OcclusionSet.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrdtest {

/// The runtime tests' name for an extension initial shape with nothing in it.
using TestInitialShape = EmptyInitialShape;

using MapPtr = std::unique_ptr<const vrd::AttributeMap, vrdx::VRDUtils::ObjectDestroyer>;

/// A new attribute map with what \p fill sets.
inline MapPtr makeOptions(const std::function<void(vrd::AttributeMapBuilder&)>& fill) {
  // Held by an owner, so the builder is destroyed on return and also when fill throws. The map
  // returned below has an owner of its own.
  std::unique_ptr<vrd::AttributeMapBuilder, vrdx::VRDUtils::ObjectDestroyer> builder(
      vrd::AttributeMapBuilder::create());
  fill(*builder);
  return MapPtr(builder->createAttributeMap());
}

/// A host's own occlusion set: not one the core made.
class TestOcclusionSet : public vrd::OcclusionSet {
public:
  TestOcclusionSet() = default;
  ~TestOcclusionSet() override = default;
  // Hands the buffer back unwritten and sets neither size nor status, so a caller must not rely on
  // them.
  char* toXML(char* result, size_t* /*resultSize*/, vrd::Status* /*stat*/) const override { return result; }
  // Reports success for any handles without looking at them.
  vrd::Status dispose(const uint64_t* /*handles*/, size_t /*count*/) override { return vrd::STATUS_OK; }
};

/// Callbacks that record generate errors and progress; progress answers
/// mAnswerAfter[n] at its n-th call (CONTINUE beyond the list).
class RecordingCallbacks : public NullCallbacks {
public:
  // One reported error. The comparison covers all three fields, so tests can match whole entries.
  struct GenerateError {
    size_t index;
    vrd::Status status;
    std::wstring message;
    bool operator==(const GenerateError& o) const {
      return index == o.index && status == o.status && message == o.message;
    }
  };

  // Copies the message into a string, so it must not be null but may be freed after the call. The
  // journal entry carries the index alone, such as "generateError 2".
  vrd::Status generateError(size_t isIndex, vrd::Status status, const wchar_t* message) override {
    mErrors.push_back({isIndex, status, message});
    mEvents->push_back(L"generateError " + std::to_wstring(isIndex));
    return vrd::STATUS_OK;
  }
  Continuation progress(float percentageCompleted) override {
    mProgress.push_back(percentageCompleted);
    mEvents->push_back(L"progress");
    // The call has already been added, so the first call has n = 0. With two entries in
    // mAnswerAfter, the third call has n = 2 and answers CONTINUE.
    const size_t n = mProgress.size() - 1;
    return n < mAnswerAfter.size() ? mAnswerAfter[n] : CONTINUE;
  }

  std::vector<GenerateError> mErrors;
  std::vector<float> mProgress;
  std::vector<Continuation> mAnswerAfter;
  /// The shared journal of encoder and callback calls.
  std::shared_ptr<std::vector<std::wstring>> mEvents = std::make_shared<std::vector<std::wstring>>();
};

/// How a RecordingEncoder behaves.
struct EncoderScript {
  std::set<size_t> refuse;                ///< validate answers false
  std::map<size_t, vrd::Status> throwIn;  ///< encode throws StatusException
  bool throwInInit = false;               ///< init throws StatusException(11)
  std::vector<uint64_t> occlusionHandles; ///< handed out as occlusion handles
  // Called by init after its journal entry, and skipped when throwInInit is set.
  std::function<void(vrdx::GenerateContext&)> onInit;
  // Called after onInit with the options the encoder holds, so a test can inspect them.
  std::function<void(const vrd::AttributeMap*)> onOptions;
};

/// An encoder that journals every call into the callbacks' journal (when the
/// callbacks are RecordingCallbacks) and behaves as its script says.
class RecordingEncoder : public vrdx::Encoder, public vrdx::OcclusionHandleSource {
public:
  RecordingEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks,
                   EncoderScript script)
      : vrdx::Encoder(id, options, callbacks), mScript(std::move(script)) {
    // The cast gives null for other callbacks and for a null pointer. The encoder then gets a
    // private journal, so record() has one to write to in either case. Sharing ownership keeps the
    // journal valid even if the callbacks are destroyed first.
    if (auto* recording = dynamic_cast<RecordingCallbacks*>(callbacks))
      mEvents = recording->mEvents;
    else
      mEvents = std::make_shared<std::vector<std::wstring>>();
  }

  vrd::ContentType getContentType() const override { return vrd::CT_UNDEFINED; }

  void init(vrdx::GenerateContext& context) override {
    // Written before the scripted throw, so a failed init still shows in the journal. The same
    // order holds in encode.
    record(L"init");
    if (mScript.throwInInit)
      throw vrdx::StatusException(vrd::STATUS_FILE_READ_FAILED);
    if (mScript.onInit)
      mScript.onInit(context);
    if (mScript.onOptions)
      mScript.onOptions(getOptions());
  }
  bool validate(vrdx::GenerateContext& /*context*/, size_t i) const override {
    record(L"validate " + std::to_wstring(i));
    // Shapes not listed in refuse are accepted, so an empty script accepts all.
    return mScript.refuse.count(i) == 0;
  }
  void encode(vrdx::GenerateContext& /*context*/, size_t i) override {
    record(L"encode " + std::to_wstring(i));
    auto it = mScript.throwIn.find(i);
    if (it != mScript.throwIn.end())
      throw vrdx::StatusException(it->second);
  }
  void finish(vrdx::GenerateContext& /*context*/) override { record(L"finish"); }

  // Refers into this encoder's own script, so the reference is valid as long as the encoder lives.
  const std::vector<uint64_t>& getOcclusionHandles() const override { return mScript.occlusionHandles; }

private:
  // Puts the encoder's id first, as in "id encode 0". Callback entries have no id, so one journal
  // shows how calls of several encoders and the callbacks interleave.
  void record(const std::wstring& what) const { mEvents->push_back(getID() + L" " + what); }

  EncoderScript mScript;
  std::shared_ptr<std::vector<std::wstring>> mEvents;
};

/// A stand-in extension manager that makes RecordingEncoders by id, refusing
/// unknown ids and option maps whose keys are not the encoder's. Encoder
/// factories added with addFactory serve the ids that have no script.
class FakeExtensionManager : public vrdtest::UnusedExtensionManager {
public:
  struct EncoderEntry {
    EncoderScript script;
    std::set<std::wstring> optionKeys;
  };

  // Adding an id again replaces its script and keys. Without option keys, the encoder accepts null
  // or empty options and refuses any key.
  void addEncoder(const std::wstring& id, EncoderScript script = {}, std::set<std::wstring> optionKeys = {}) {
    std::lock_guard<std::mutex> lock(mMutex);
    mEncoders[id] = {std::move(script), std::move(optionKeys)};
  }

  std::shared_ptr<vrdx::Encoder> createEncoder(const std::wstring& id, const vrd::AttributeMap* options,
                                               vrd::Callbacks* callbacks) override {
    std::lock_guard<std::mutex> lock(mMutex);
    // Noted before any check, so refused requests are listed too. mCreatedOptions grows in step,
    // and the same index in both describes one request.
    mCreated.push_back(id);
    mCreatedOptions.push_back(options);
    auto it = mEncoders.find(id);
    auto factory = mFactories.find(id);
    // A script takes precedence over a factory with the same id. Encoders from factories skip the
    // option key check below.
    if (it == mEncoders.end() && factory != mFactories.end())
      return std::shared_ptr<vrdx::Encoder>(factory->second->create(options, callbacks));
    if (it == mEncoders.end()) {
      vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Unknown encoder id '%ls'.") % id;
      throw vrdx::StatusException(vrd::STATUS_ENCODER_NOT_FOUND);
    }
    // Null options leave this empty and so count as a map without keys.
    std::set<std::wstring> keys;
    if (options != nullptr) {
      size_t count = 0;
      const wchar_t* const* names = options->getKeys(&count);
      keys.insert(names, names + count);
    }
    // The sets must be equal: with keys a and b registered, a map holding just a is refused, and
    // so is one holding a, b and c.
    if (keys != it->second.optionKeys)
      throw std::invalid_argument("The specified default options for '" + std::string(id.begin(), id.end()) +
                                  "' do not match the supported option key set.");
    // The script is copied, so encoders made under one id do not share its data.
    return std::make_shared<RecordingEncoder>(id, options, callbacks, it->second.script);
  }

  void init(const wchar_t* const* pluginPaths, size_t count) override {
    std::lock_guard<std::mutex> lock(mMutex);
    // Copies the strings, so the caller's array may go away. Each call adds one entry, an empty
    // one when count is 0.
    std::vector<std::wstring> paths(pluginPaths, pluginPaths + count);
    mInitCalls.push_back(paths);
  }

  void addFactory(vrdx::ExtensionFactory* factory) override {
    // Takes ownership at once, so a factory of the wrong kind is deleted when the exception below
    // leaves.
    std::unique_ptr<vrdx::ExtensionFactory> owned(factory);
    auto* encoderFactory = dynamic_cast<vrdx::EncoderFactory*>(factory);
    if (encoderFactory == nullptr)
      throw std::logic_error("only encoder factories are used");
    std::lock_guard<std::mutex> lock(mMutex);
    // Ownership moves from the local owner to the map, which deletes an earlier factory with the
    // same id.
    owned.release();
    mFactories[encoderFactory->getID()].reset(encoderFactory);
  }

  // These lists are filled under the mutex but read by tests without it, so read them when no call
  // into the manager is running.
  std::vector<std::wstring> mCreated;
  std::vector<const vrd::AttributeMap*> mCreatedOptions;
  std::vector<std::vector<std::wstring>> mInitCalls;

private:
  std::mutex mMutex;
  std::map<std::wstring, EncoderEntry> mEncoders;
  std::map<std::wstring, std::unique_ptr<vrdx::EncoderFactory>> mFactories;
};

/// Starts the runtime with a fresh FakeExtensionManager for the scope and
/// shuts it down at the end.
class ScopedRuntime {
public:
  explicit ScopedRuntime(vrd::LogLevel level = vrd::LOG_WARNING) {
    // The maker captures this object, which is why copying is deleted and the destructor removes
    // the maker.
    vrd::setExtensionManagerMakerForTesting([this] {
      auto manager = std::make_unique<FakeExtensionManager>();
      // Borrowed: the manager itself is handed over to the runtime, and its pointer is kept for
      // manager().
      mManager = manager.get();
      return manager;
    });
    mHandle = vrd::init(nullptr, 0, level, &mStatus);
  }
  ~ScopedRuntime() {
    // Null when start-up failed. The maker is removed in both cases, since a later init would
    // otherwise write into a dead object.
    if (mHandle != nullptr)
      mHandle->destroy();
    vrd::setExtensionManagerMakerForTesting(nullptr);
  }
  ScopedRuntime(const ScopedRuntime&) = delete;
  ScopedRuntime& operator=(const ScopedRuntime&) = delete;

  // Needs a start-up that made its manager; if the runtime was already up, init makes none and the
  // pointer stays null.
  FakeExtensionManager& manager() { return *mManager; }
  vrd::Status status() const { return mStatus; }

private:
  FakeExtensionManager* mManager = nullptr;
  const vrd::Object* mHandle = nullptr;
  // Starts as an error, so a status that init never wrote does not look like success.
  vrd::Status mStatus = vrd::STATUS_UNSPECIFIED_ERROR;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_RUNTIME_RUNTIMETESTSUPPORT_H
