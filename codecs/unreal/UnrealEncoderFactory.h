//===- codecs/unreal/UnrealEncoderFactory.h - The plug-in's one factory ---===//
#ifndef VRD_CODECS_UNREAL_UNREALENCODERFACTORY_H
#define VRD_CODECS_UNREAL_UNREALENCODERFACTORY_H

#include "codecs/unreal/ExecuteOnThread.h"

#include "vrdx/EncoderFactory.h"
#include "vrdx/Singleton.h"

#include <functional>
#include <memory>

namespace unreal {

/// The Unreal encoder's factory, one per process. It owns the plug-in's
/// worker thread, and so brackets the Datasmith layer's life: creating it
/// starts the worker and runs the layer's start-up there; destroying it runs
/// the shut-down there, stops the worker and joins it, then forgets the
/// instance, so a later start builds a fresh one.
class UnrealEncoderFactory : public vrdx::EncoderFactory, public vrdx::Singleton<UnrealEncoderFactory> {
public:
  /// The plug-in makes its factory through instance(). Throws
  /// std::logic_error "UnrealEncoderFactory: a factory already exists" while
  /// another one lives (there is one worker per process), before anything
  /// is started.
  UnrealEncoderFactory();
  ~UnrealEncoderFactory() override;

  /// Throws vrdx::StatusException 1 "not implemented: UnrealEncoder": the
  /// encoder does not exist yet.
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override;

  /// The worker every Datasmith call of the plug-in runs on.
  ExecuteOnThread& worker() const { return *mWorker; }

  /// For tests: \p hook runs at the start of every factory creation; a
  /// throwing hook makes the creation fail. An empty function removes it.
  static void setCreationHook(std::function<void()> hook);

private:
  std::unique_ptr<ExecuteOnThread> mWorker;
};

} // namespace unreal

#endif // VRD_CODECS_UNREAL_UNREALENCODERFACTORY_H
