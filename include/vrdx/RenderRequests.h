//===- vrdx/RenderRequests.h - What a host viewport receives --------------===//
//
// The host objects of the shape-view commands "/PK/addShapeTreeToRenderer"
// and "/PK/addShapesToRenderer": the host implements them, passes one by its
// address in the command's "data=" payload, and the core calls them. The
// core never deletes them, and deleting one through these bases does not
// compile. Transforms are 16 doubles in column-major order (elements 12,
// 13 and 14 the translation), applied to points without a perspective
// divide. Meshes and materials handed over live only until the call returns
// (or belong to the shape tree): the host copies what it needs.
//
// The virtual slots and data members are in the order hosts compile
// against; change neither.
//
//===----------------------------------------------------------------------===//
#ifndef VRDX_RENDERREQUESTS_H
#define VRDX_RENDERREQUESTS_H

#include <cstdint>
#include <vector>

namespace util {
class Material;
class Mesh;
class Triangulator;
} // namespace util

namespace vrdx {

class GenerateContext;

/// "/PK/addShapeTreeToRenderer": every leaf's render meshes, then a box
/// around all leaf scopes.
class ShapeTreeRenderRequest {
public:
  /// Once per render mesh, on the generate context's worker threads (several
  /// at once): the mesh, the material to draw it with, the mesh-to-host
  /// transform and the calling worker's triangulator.
  virtual void addMesh(const util::Mesh* mesh, const util::Material* material, const double* transform,
                       util::Triangulator* triangulator) = 0;
  /// Once per leaf when specialAlpha is set, on worker threads: the leaf's
  /// id, its geometry's meshes that have faces (geometry order) and the
  /// geometry-to-host transform.
  virtual void addShapeMeshes(int32_t shapeId, const std::vector<const util::Mesh*>* meshes,
                              const double* transform) = 0;
  /// Once at the end, on the calling thread: the box around every leaf's
  /// scope, already in host coordinates.
  virtual void addBoundsMesh(const util::Mesh* mesh) = 0;

  /// Three doubles: the host position that becomes the zero point.
  const double* origin = nullptr;
  /// Cross-section of the boxes that stand for edges.
  float edgeWidth = 0.0f;
  /// Diameter of the spheres that stand for points.
  float pointSize = 0.0f;
  /// Names every material "/pk/specialAlpha" and enables addShapeMeshes.
  bool specialAlpha = false;
  /// The generate context of the current generation, whose worker threads
  /// run the work; one the core did not make is refused.
  GenerateContext* context = nullptr;

protected:
  ShapeTreeRenderRequest() = default;
  ShapeTreeRenderRequest(const ShapeTreeRenderRequest&) = default;
  ShapeTreeRenderRequest& operator=(const ShapeTreeRenderRequest&) = default;
  ~ShapeTreeRenderRequest() = default;
};

/// "/PK/addShapesToRenderer": decoration meshes for selected shapes, all
/// handed over on the calling thread; every decoration material's name
/// begins with "/pk/decoration/".
class ShapesRenderRequest {
public:
  /// The mesh, its material and the mesh-to-host transform.
  virtual void addMesh(const util::Mesh* mesh, const util::Material* material, const double* transform) = 0;

  /// Bits of flags.
  enum : uint8_t {
    SCOPES = 1,
    PIVOTS = 2,
    GEOMETRY = 4,
    TRIM_PLANES = 8,
    ORIGIN_AXES = 16,
    LOCAL_EDIT_HIGHLIGHT = 32,
  };

  /// Three doubles: the host position that becomes the zero point.
  const double* origin = nullptr;
  /// Which decorations to hand over; other bits are ignored.
  uint8_t flags = 0;
  /// Length of the pivot and origin axes.
  float axisLength = 0.0f;
  /// Half width of the trim-plane bands.
  float borderWidth = 0.0f;
  /// The selected shapes' ids; id 0 is skipped.
  const std::vector<int32_t>* shapeIds = nullptr;

protected:
  ShapesRenderRequest() = default;
  ShapesRenderRequest(const ShapesRenderRequest&) = default;
  ShapesRenderRequest& operator=(const ShapesRenderRequest&) = default;
  ~ShapesRenderRequest() = default;
};

} // namespace vrdx

#endif // VRDX_RENDERREQUESTS_H
