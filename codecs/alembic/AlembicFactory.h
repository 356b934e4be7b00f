//===- codecs/alembic/AlembicFactory.h - The Alembic encoder's factory ----===//
//
// One instance per load of the plug-in (vrdx::Singleton), handed to the
// extension manager, which deletes it at shut-down; the instance pointer is
// forgotten then, so a later start-up in the same process builds a fresh
// factory.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ALEMBIC_ALEMBICFACTORY_H
#define VRD_CODECS_ALEMBIC_ALEMBICFACTORY_H

#include "codecs/alembic/AlembicEncoder.h"
#include "codecs/alembic/AlembicOptionsValidator.h"
#include "codecs/encoder_support/EncoderFactorySingleton.h"

namespace alembic {

class AlembicEncoderFactory
    : public common::EncoderFactorySingleton<AlembicEncoderFactory, AlembicEncoder, AlembicOptionsValidator> {
public:
  /// The encoder's description (AlembicEncoderInfo.h).
  static const vrd::EncoderInfo* buildEncoderInfo();

private:
  friend class vrdx::Singleton<AlembicEncoderFactory>;
  AlembicEncoderFactory() = default;
};

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_ALEMBICFACTORY_H
