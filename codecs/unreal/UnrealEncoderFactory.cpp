//===- codecs/unreal/UnrealEncoderFactory.cpp - The plug-in's one factory -===//
#include "codecs/unreal/UnrealEncoderFactory.h"

#include "codecs/unreal/ds/SceneExporter.h"

#include "vrd/ContentType.h"
#include "vrd/Status.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/StatusException.h"

namespace unreal {

namespace {

std::function<void()>& creationHook() {
  static std::function<void()> hook;
  return hook;
}

// Runs the creation hook before the base is built, so a failing creation
// leaves no worker behind.
const vrd::EncoderInfo* buildEncoderInfo() {
  if (creationHook())
    creationHook()();
  vrdx::EncoderInfoBuilder builder;
  builder.setID(L"com.ostrell.vrd.unreal.encoder");
  builder.setName(L"Unreal Engine");
  builder.setType(vrd::CT_GEOMETRY);
  builder.setExtensions(vrdx::FileExtensions(L".udatasmith"));
  return builder.create();
}

} // namespace

UnrealEncoderFactory::UnrealEncoderFactory()
    : vrdx::EncoderFactory(buildEncoderInfo()), mWorker(std::make_unique<ExecuteOnThread>()) {
  mWorker->run([]() { ds::FDatasmithExporterManager::Initialize(); });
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
}

vrdx::Encoder* UnrealEncoderFactory::create(const vrd::AttributeMap* /*options*/, vrd::Callbacks* /*callbacks*/) const {
  throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: UnrealEncoder");
}

void UnrealEncoderFactory::setCreationHook(std::function<void()> hook) {
  creationHook() = std::move(hook);
}

} // namespace unreal
