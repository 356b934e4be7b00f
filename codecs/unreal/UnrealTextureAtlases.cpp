//===- codecs/unreal/UnrealTextureAtlases.cpp - The atlases of one group --===//
#include "codecs/unreal/UnrealTextureAtlases.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

namespace unreal {

void UnrealTextureAtlases::requireAtlases() const {
  throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: unreal::UnrealTextureAtlases");
}

} // namespace unreal
