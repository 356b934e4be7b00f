//===- codecs/obj/OBJNamePreparator.h - Names as OBJ files carry them -----===//
#ifndef VRD_CODECS_OBJ_OBJNAMEPREPARATOR_H
#define VRD_CODECS_OBJ_OBJNAMEPREPARATOR_H

#include "vrdx/DefaultNamePreparator.h"

#include <cstdint>
#include <string>

namespace obj {

/// Entity kinds of the OBJ names.
enum EntityKind : uint32_t {
  MATERIAL_NAME = 0,
  MESH_NAME = 1,
  SHAPE_NAME = 2,
  GROUP_NAME = 3,
  TEXTURE_NAME = 4,
  FILE_NAME = 5
};

/// White space as the wide-character runtime classifies it, independent of
/// the process locale.
bool isWideSpace(wchar_t c);

/// Replaces white space, '"', '#' and '\'' by '_': OBJ and MTL statements
/// end a name at a blank and a reader takes '#' for a comment.
void replaceStatementBreakers(std::wstring& name);

/// The core's name rules, plus: an empty material, mesh, shape, group or
/// texture name gets a word of its kind, and such names lose the characters
/// that break an OBJ statement.
class OBJNamePreparator : public vrdx::DefaultNamePreparator {
public:
  OBJNamePreparator() : vrdx::DefaultNamePreparator(L"_", L"_") {}
  void legalize(std::wstring& name, uint32_t entityKind) const override;
};

} // namespace obj

#endif // VRD_CODECS_OBJ_OBJNAMEPREPARATOR_H
