//===- codecs/vob/VOBPlugin.h - The VOB plug-in's four functions ----------===//
#ifndef VRD_CODECS_VOB_VOBPLUGIN_H
#define VRD_CODECS_VOB_VOBPLUGIN_H

#include "vrd/Export.h"

namespace vrdx {
class ExtensionManager;
}

extern "C" {
/// Adds the adaptor, decoder, encoder and resolve-map provider factories, in
/// this order, each as soon as it exists. Logs and swallows every failure;
/// the factories added before it stay registered.
VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager);
/// Nothing: the manager deletes the factories itself.
VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager* manager);
/// 3.
VRD_API int getVersionMajor();
/// 3.
VRD_API int getVersionMinor();
}

#endif // VRD_CODECS_VOB_VOBPLUGIN_H
