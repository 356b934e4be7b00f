//===- codecs/unreal/UnrealPlugin.h - The Unreal plug-in's four functions -===//
#ifndef VRD_CODECS_UNREAL_UNREALPLUGIN_H
#define VRD_CODECS_UNREAL_UNREALPLUGIN_H

#include "vrd/Export.h"

namespace vrdx {
class ExtensionManager;
}

extern "C" {
/// Adds the encoder factory, creating it (with its worker and the Datasmith
/// layer's start-up) on the first call; later calls add the same factory.
/// Never throws: a failure is one line on the standard error stream.
VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager);
/// Nothing: the manager deletes the factory, which stops the worker.
VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager* manager);
/// 3.
VRD_API int getVersionMajor();
/// 3.
VRD_API int getVersionMinor();
}

#endif // VRD_CODECS_UNREAL_UNREALPLUGIN_H
