//===- codecs/vob/VOBNamePreparator.h - Names as VOB files carry them -----===//
#ifndef VRD_CODECS_VOB_VOBNAMEPREPARATOR_H
#define VRD_CODECS_VOB_VOBNAMEPREPARATOR_H

#include "vrdx/AsciiFileNamePreparator.h"

#include <cstdint>
#include <string>

namespace vob {

/// ASCII file names, and material, mesh, shape, node and texture names
/// (kinds 0 to 4) without tabs and line feeds, which the file's names must
/// not carry.
class VOBNamePreparator : public vrdx::AsciiFileNamePreparator {
public:
  VOBNamePreparator() : vrdx::AsciiFileNamePreparator(L"_", L"_") {}
  void legalize(std::wstring& name, uint32_t entityKind) const override;
};

} // namespace vob

#endif // VRD_CODECS_VOB_VOBNAMEPREPARATOR_H
