//===- core/components/CompBlindData.h - A component as a rule value -----===//
#ifndef VRD_CORE_COMPONENTS_COMPBLINDDATA_H
#define VRD_CORE_COMPONENTS_COMPBLINDDATA_H

#include "core/components/ComponentData.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace GC {

/// The value a pred selector function receives: one component of a running
/// component operation. mIndex counts in mComponents, or in mEdges when
/// mComponents is empty.
class CompBlindData {
public:
  int32_t mIndex = 0;
  std::shared_ptr<ComponentData> mData;

  CompBlindData(int32_t index, std::shared_ptr<ComponentData> data) : mIndex(index), mData(std::move(data)) {}
};

} // namespace GC

#endif // VRD_CORE_COMPONENTS_COMPBLINDDATA_H
