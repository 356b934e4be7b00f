//===- codecs/registration/EntryPoints.h - The plug-in's four functions ---===//
#ifndef VRD_CODECS_REGISTRATION_ENTRYPOINTS_H
#define VRD_CODECS_REGISTRATION_ENTRYPOINTS_H

#include "vrd/Export.h"

namespace vrdx {
class ExtensionManager;
}

extern "C" {
/// Registers the rows the plug-in's areas bind, in table order; logs and
/// swallows every failure (the rows before it stay registered).
VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager);
/// Runs the areas' release steps, last row first. The manager deletes the
/// factories itself.
VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager* manager);
/// 3.
VRD_API int getVersionMajor();
/// 3.
VRD_API int getVersionMinor();
}

#endif // VRD_CODECS_REGISTRATION_ENTRYPOINTS_H
