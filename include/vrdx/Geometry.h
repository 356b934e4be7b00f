//===- vrdx/Geometry.h - Geometry content ---------------------------------===//
#ifndef VRDX_GEOMETRY_H
#define VRDX_GEOMETRY_H

#include "vrd/Export.h"
#include "vrdx/Attributable.h"
#include "vrdx/Content.h"

#include <memory>
#include <vector>

namespace vrdx {

class BoundingBox;
class Mesh;
class URI;

/// A decoded geometry: a list of meshes, the URI it came from and a set of
/// attributes. Never changes once made; shared through std::shared_ptr.
class VRD_API Geometry : public Content, public Attributable {
public:
  ~Geometry() override;

  /// The box around all meshes.
  virtual const BoundingBox& getBoundingBox() const = 0;

  /// The URI the geometry was decoded from; may be empty.
  std::shared_ptr<URI> getURI() const { return mURI; }
  const std::vector<std::shared_ptr<Mesh>>& getMeshes() const { return mMeshes; }

protected:
  /// A geometry without meshes.
  explicit Geometry(const std::shared_ptr<URI>& uri);
  /// A geometry with a copy of the mesh list.
  Geometry(const std::shared_ptr<URI>& uri, const std::vector<std::shared_ptr<Mesh>>& meshes);

  std::shared_ptr<URI> mURI;
  std::vector<std::shared_ptr<Mesh>> mMeshes;
};

} // namespace vrdx

#endif // VRDX_GEOMETRY_H
