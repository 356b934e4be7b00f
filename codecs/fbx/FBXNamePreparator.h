//===- codecs/fbx/FBXNamePreparator.h - Names as FBX files carry them -----===//
#ifndef VRD_CODECS_FBX_FBXNAMEPREPARATOR_H
#define VRD_CODECS_FBX_FBXNAMEPREPARATOR_H

#include "vrdx/DefaultNamePreparator.h"

#include <cstdint>
#include <string>

namespace fbx {

/// Entity kinds of the FBX encoder's names.
enum EntityKind : uint32_t {
  MATERIAL_NAME = 0,
  MESH_NAME = 1,
  SHAPE_NAME = 2,
  NODE_NAME = 3,
  TEXTURE_NAME = 4,
  FILE_NAME = 5
};

/// The core's name rules, plus: an empty material, mesh, shape, node or
/// texture name gets the word of its kind; in text mode such names also lose
/// "%", tab, line feed, carriage return and both quotes, which break the
/// text form's quoted names.
class FBXNamePreparator : public vrdx::DefaultNamePreparator {
public:
  FBXNamePreparator() : vrdx::DefaultNamePreparator(L"_", L"_") {}
  void legalize(std::wstring& name, uint32_t entityKind) const override;

  void setTextMode(bool textMode) { mTextMode = textMode; }
  bool isTextMode() const { return mTextMode; }

private:
  bool mTextMode = false;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXNAMEPREPARATOR_H
