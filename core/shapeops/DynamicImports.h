//===- core/shapeops/DynamicImports.h - Counted prefixes of dynamic imports ===//
#ifndef VRD_CORE_SHAPEOPS_DYNAMICIMPORTS_H
#define VRD_CORE_SHAPEOPS_DYNAMICIMPORTS_H

#include <string>

class Processor;

namespace ShapeOps {

/// _$appendDynamicImportCount: \p prefix followed by "0." when no rule occurs
/// twice on the chain from the processor's predecessor shape up, else by the
/// derivation's next count for \p prefix (1, 2, ...) and ".". Fills the
/// derivation's attribute-name snapshot once and, when reads are tracked,
/// resumes recording them.
std::wstring appendDynamicImportCount(Processor& processor, const std::wstring& prefix);

} // namespace ShapeOps

#endif // VRD_CORE_SHAPEOPS_DYNAMICIMPORTS_H
