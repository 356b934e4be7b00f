//===- codecs/usd/USDPlugin.h - The USD plug-in's four functions ----------===//
#ifndef VRD_CODECS_USD_USDPLUGIN_H
#define VRD_CODECS_USD_USDPLUGIN_H

#include "vrd/Export.h"

namespace vrdx {
class ExtensionManager;
}

extern "C" {
/// Adds the encoder, decoder, resolve-map provider and adaptor factories, in
/// this order, each made on first use. Logs and swallows every failure; the
/// factories added before it stay registered. There is no diagnostics
/// delegate to install: the USD layer reports by exceptions and warning
/// texts, never to a process-wide sink.
VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager);
/// Nothing: the manager deletes the factories itself.
VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager* manager);
/// 3.
VRD_API int getVersionMajor();
/// 3.
VRD_API int getVersionMinor();
}

#endif // VRD_CODECS_USD_USDPLUGIN_H
