//===- codecs/unreal/ds/MeshElement.h - An exported mesh of the scene -----===//
#ifndef VRD_CODECS_UNREAL_DS_MESHELEMENT_H
#define VRD_CODECS_UNREAL_DS_MESHELEMENT_H

#include "codecs/unreal/ds/Element.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace unreal::ds {

/// A mesh written to its own file (FDatasmithMeshExporter) and the material
/// names bound to its slots.
class IDatasmithMeshElement : public IDatasmithElement {
public:
  using IDatasmithElement::IDatasmithElement;

  /// The mesh file, a full path.
  const wchar_t* GetFile() const { return mFile.c_str(); }
  void SetFile(const wchar_t* file) { mFile = file != nullptr ? file : L""; }

  /// Binds \p materialName to slot \p slotId; a slot bound again takes the
  /// new name. Slots keep the order of their first binding.
  void SetMaterial(const wchar_t* materialName, int32_t slotId) {
    const std::wstring name = materialName != nullptr ? materialName : L"";
    for (auto& slot : mSlots)
      if (slot.first == slotId) {
        slot.second = name;
        return;
      }
    mSlots.emplace_back(slotId, name);
  }
  int32_t GetMaterialSlotCount() const { return static_cast<int32_t>(mSlots.size()); }
  /// (slot id, material name) of the \p index-th slot; throws
  /// std::out_of_range outside [0, count).
  const std::pair<int32_t, std::wstring>& GetMaterialSlotAt(int32_t index) const {
    return mSlots.at(static_cast<std::size_t>(index));
  }

private:
  std::wstring mFile;
  std::vector<std::pair<int32_t, std::wstring>> mSlots;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_MESHELEMENT_H
