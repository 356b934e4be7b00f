//===- vrd/Init.h - Starting and stopping the runtime ---------------------===//
#ifndef VRD_INIT_H
#define VRD_INIT_H

#include "vrd/Export.h"
#include "vrd/LogLevel.h"
#include "vrd/Object.h"
#include "vrd/Status.h"

#include <cstddef>

namespace vrd {

/// Starts the runtime, or adds plug-in paths when it is already up, and
/// answers a new library handle. The runtime stays up while any handle lives:
/// destroying the last one (destroy()) shuts it down, and from then on every
/// entry point that needs the runtime answers 34 ("Not initialized.") until
/// the next init. Every call first sets the global log level to \p level.
/// \p pluginPaths holds \p pluginPathCount wide NUL-terminated paths of
/// plug-in files or folders; plug-ins that fail to load are logged and
/// skipped. On failure answers null and sets \p stat (may be null) to the
/// failure's status; on success sets it to 0. Safe on any thread; never
/// answers 35. Keep a handle alive while other calls of the host API run.
VRD_API const Object* init(const wchar_t* const* pluginPaths, size_t pluginPathCount, LogLevel level,
                           Status* stat = nullptr);

} // namespace vrd

#endif // VRD_INIT_H
