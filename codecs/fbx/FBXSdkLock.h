//===- codecs/fbx/FBXSdkLock.h - The lock of every FBX file operation -----===//
#ifndef VRD_CODECS_FBX_FBXSDKLOCK_H
#define VRD_CODECS_FBX_FBXSDKLOCK_H

#include <mutex>

namespace fbx {

/// The plug-in's one recursive mutex. A decode or an embedded-file scan holds
/// it for its whole call; the encoder holds it only within one call (never
/// between encoder calls: held across encode calls it would stall every other
/// thread's decode for the rest of a generate call).
std::recursive_mutex& sdkMutex();

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXSDKLOCK_H
