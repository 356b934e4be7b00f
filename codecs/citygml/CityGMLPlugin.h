//===- codecs/citygml/CityGMLPlugin.h - The plug-in's four functions --===//
#ifndef VRD_CODECS_CITYGML_CITYGMLPLUGIN_H
#define VRD_CODECS_CITYGML_CITYGMLPLUGIN_H

#include "vrd/Export.h"

namespace vrdx {
class ExtensionManager;
}

extern "C" {
/// Adds the decoder factory, then the encoder factory, each as soon as it
/// exists. Logs and swallows every failure; a factory added before it stays
/// registered.
VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager);
/// Nothing: the manager deletes the factories itself.
VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager* manager);
/// 3.
VRD_API int getVersionMajor();
/// 3.
VRD_API int getVersionMinor();
}

#endif // VRD_CODECS_CITYGML_CITYGMLPLUGIN_H
