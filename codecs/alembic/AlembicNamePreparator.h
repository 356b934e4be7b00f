//===- codecs/alembic/AlembicNamePreparator.h - Names of Alembic objects --===//
#ifndef VRD_CODECS_ALEMBIC_ALEMBICNAMEPREPARATOR_H
#define VRD_CODECS_ALEMBIC_ALEMBICNAMEPREPARATOR_H

#include "vrdx/AsciiFileNamePreparator.h"

#include <cstdint>
#include <string>

namespace alembic {

/// The names of one Alembic run. Materials, meshes, shapes, groups and
/// textures (kinds 0 to 4) get a name of their kind when empty and are
/// reduced to the Alembic name characters; file names (kind 5) and initial
/// shapes (kind 6) keep what the ASCII file-name step makes of them.
class AlembicNamePreparator : public vrdx::AsciiFileNamePreparator {
public:
  AlembicNamePreparator();
  ~AlembicNamePreparator() override;

  void legalize(std::wstring& name, uint32_t entityKind) const override;
};

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_ALEMBICNAMEPREPARATOR_H
