//===- codecs/i3s/NotImplemented.h - Parts of the encoder still missing ---===//
#ifndef VRD_CODECS_I3S_NOTIMPLEMENTED_H
#define VRD_CODECS_I3S_NOTIMPLEMENTED_H

namespace i3s {

/// Throws vrdx::StatusException 1 "not implemented: <operation>" for a step
/// of the scene-layer writing that is not built yet.
[[noreturn]] void throwNotImplemented(const char* operation);

} // namespace i3s

#endif // VRD_CODECS_I3S_NOTIMPLEMENTED_H
