//===- core/meshes/TrimPlaneImpl.h - The core's extension trim plane ------===//
#ifndef VRD_CORE_MESHES_TRIMPLANEIMPL_H
#define VRD_CORE_MESHES_TRIMPLANEIMPL_H

#include "vrdx/TrimPlane.h"

#include <memory>

namespace util {
class TrimPlane;
}

namespace vrdx {

/// The trim plane the core hands to extensions: the core plane's edge end
/// points and flags, with \p mesh made from the plane's own mesh.
class TrimPlaneImpl final : public TrimPlane {
public:
  TrimPlaneImpl(const util::TrimPlane& plane, const std::shared_ptr<Mesh>& mesh);
};

} // namespace vrdx

#endif // VRD_CORE_MESHES_TRIMPLANEIMPL_H
