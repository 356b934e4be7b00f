//===- codecs/alembic/ResidentMemory.h - The process's resident size ------===//
#ifndef VRD_CODECS_ALEMBIC_RESIDENTMEMORY_H
#define VRD_CODECS_ALEMBIC_RESIDENTMEMORY_H

namespace alembic {

/// The process's resident size in MiB, for the encoder's log lines; 0 when
/// the system does not tell.
double residentMebibytes();

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_RESIDENTMEMORY_H
