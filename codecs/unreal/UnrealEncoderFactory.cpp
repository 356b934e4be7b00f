//===- codecs/unreal/UnrealEncoderFactory.cpp - The plug-in's one factory -===//
#include "codecs/unreal/UnrealEncoderFactory.h"

#include "codecs/unreal/UnrealEncoderInfo.h"
#include "codecs/unreal/ds/SceneExporter.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <atomic>
#include <stdexcept>

namespace unreal {

namespace {

std::function<void()>& creationHook() {
  static std::function<void()> hook;
  return hook;
}

// Set from the start of a creation until the factory is gone: a second
// factory would start a second worker.
std::atomic<bool> factoryLives{false};

// Whether the creation running on this thread made the claim, so that its
// failure releases only its own claim, never a living factory's.
thread_local bool claimedHere = false;

// Runs the creation hook and claims the process's one factory before the
// base is built, so a failing creation leaves no worker behind.
const vrd::EncoderInfo* claimAndBuildEncoderInfo() {
  claimedHere = false;
  if (creationHook())
    creationHook()();
  bool expected = false;
  if (!factoryLives.compare_exchange_strong(expected, true))
    throw std::logic_error("UnrealEncoderFactory: a factory already exists");
  claimedHere = true;
  return buildUnrealEncoderInfo();
}

} // namespace

UnrealEncoderFactory::UnrealEncoderFactory() try
    : vrdx::EncoderFactory(claimAndBuildEncoderInfo()), mWorker(std::make_unique<ExecuteOnThread>()) {
  mWorker->run([]() { ds::FDatasmithExporterManager::Initialize(); });
} catch (...) {
  if (claimedHere)
    factoryLives.store(false);
  claimedHere = false;
  // A handler of a constructor's try block rethrows.
}

UnrealEncoderFactory::~UnrealEncoderFactory() {
  try {
    mWorker->run([]() { ds::FDatasmithExporterManager::Shutdown(); });
  } catch (...) {
    // The shut-down's failure must not keep the worker running.
  }
  try {
    mWorker->shutdown();
  } catch (...) {
    // Destroyed on the worker itself: ~ExecuteOnThread ends the process.
  }
  factoryLives.store(false);
}

vrdx::Encoder* UnrealEncoderFactory::create(const vrd::AttributeMap* /*options*/, vrd::Callbacks* /*callbacks*/) const {
  throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: UnrealEncoder");
}

void UnrealEncoderFactory::setCreationHook(std::function<void()> hook) {
  creationHook() = std::move(hook);
}

} // namespace unreal
