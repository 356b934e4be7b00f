//===- tests/core/extensions/plugins/TestPluginEvents.h - Plug-in journal -===//
//
// Test plug-ins are linked without the core: the test executable that loads
// them exports the core's symbols and this journal function.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_EXTENSIONS_PLUGINS_TESTPLUGINEVENTS_H
#define VRD_TESTS_CORE_EXTENSIONS_PLUGINS_TESTPLUGINEVENTS_H

#include "vrd/Export.h"

namespace vrdx {
class ExtensionManager;
}

/// Appends \p event to the test executable's journal of plug-in events.
extern "C" VRD_API void vrdTestPluginEvent(const char* event);

#endif // VRD_TESTS_CORE_EXTENSIONS_PLUGINS_TESTPLUGINEVENTS_H
