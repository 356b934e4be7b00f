//===- core/resolvemap/NestedResolveMaps.h - Files with their own maps ----===//
//
// A builder entry may name a file that carries its own resolve map (a model
// with embedded textures, a package). Whether a file can, and making its map,
// belong to the extension manager and the data back end; the builder reaches
// them only through these two functions.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RESOLVEMAP_NESTEDRESOLVEMAPS_H
#define VRD_CORE_RESOLVEMAP_NESTEDRESOLVEMAPS_H

#include "vrd/Status.h"

#include <functional>
#include <string>

namespace vrd {

class ResolveMap;

/// Whether a decoder flagged for embedded resources handles files with
/// \p extension (lower-case, with its leading "."). Answers false while the
/// runtime is down (for example before vrd::init).
bool isEmbeddedResourceExtension(const std::wstring& extension);

/// The resolve map carried by the file at the URI text \p value, made by
/// vrd::createResolveMap without unpacking; the caller owns it. Null with a
/// non-zero status on failure; 34 while the runtime is down.
const ResolveMap* createNestedResolveMap(const std::wstring& value, Status* stat);

/// The running runtime's answers for the two functions above: start-up
/// installs them and shut-down removes them (empty functions). Not
/// thread-safe: the host keeps the runtime up while builders are in use.
void installNestedResolveMapServices(std::function<bool(const std::wstring&)> test,
                                     std::function<const ResolveMap*(const std::wstring&, Status*)> factory);

/// Test hooks: replace the two functions above, ahead of the installed
/// services; an empty function restores them. Not thread-safe: set them while no builder is in use.
void setEmbeddedResourceExtensionTestForTesting(std::function<bool(const std::wstring&)> test);
void setNestedResolveMapFactoryForTesting(std::function<const ResolveMap*(const std::wstring&, Status*)> factory);

} // namespace vrd

#endif // VRD_CORE_RESOLVEMAP_NESTEDRESOLVEMAPS_H
