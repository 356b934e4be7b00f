//===- util/MeshBase.h - Polymorphic root of the internal meshes ----------===//
#ifndef UTIL_MESHBASE_H
#define UTIL_MESHBASE_H

#include "vrd/Export.h"

namespace util {

/// The common root of util::Mesh and util::TriangleMesh; no data.
class VRD_API MeshBase {
public:
  MeshBase() = default;
  MeshBase(const MeshBase&) = default;
  MeshBase& operator=(const MeshBase&) = default;
  virtual ~MeshBase();
};

} // namespace util

#endif // UTIL_MESHBASE_H
