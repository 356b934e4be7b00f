//===- codecs/vob/vxp/Handle.h - The export layer's opaque handle ---------===//
#ifndef VRD_CODECS_VOB_VXP_HANDLE_H
#define VRD_CODECS_VOB_VXP_HANDLE_H

namespace vxp {

struct HandleTag;

/// A pointer-sized value that names one object of the layer. It is never
/// dereferenced: the layer looks it up, so a stale or forged value only makes
/// the call fail.
using Handle = HandleTag*;

/// What a handle names; a call given a handle of another kind fails.
enum class HandleKind { Object, Material, MaterialLayer, Mesh, Node };

} // namespace vxp

#endif // VRD_CODECS_VOB_VXP_HANDLE_H
