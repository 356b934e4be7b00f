//===- codecs/usd/usdio/GeomAuthoring.h - Geometry prims and their fields -===//
//
// Each call authors exactly the fields of the geometry schema it is named
// after, on the stage's root layer.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_GEOMAUTHORING_H
#define VRD_CODECS_USD_USDIO_GEOMAUTHORING_H

#include "codecs/usd/usdio/Stage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace usdio {

/// The prim's model kind ("component", "group", "assembly").
void setKind(const Prim& prim, const std::string& kind);

Prim defineXform(Stage& stage, const Path& path);
Prim defineMesh(Stage& stage, const Path& path);
Prim defineGeomSubset(Stage& stage, const Path& path);

/// point3f[] points, x y z per point.
AttributeSpec& setMeshPoints(const Prim& mesh, std::vector<float> xyz);
/// int[] faceVertexCounts.
AttributeSpec& setFaceVertexCounts(const Prim& mesh, std::vector<int32_t> counts);
/// int[] faceVertexIndices.
AttributeSpec& setFaceVertexIndices(const Prim& mesh, std::vector<int32_t> indices);
/// uniform token subdivisionScheme ("none", "catmullClark", …).
AttributeSpec& setSubdivisionScheme(const Prim& mesh, const std::string& scheme);
/// float3[] extent: the lowest and highest corner of the points \p xyz;
/// nothing for no points.
void setExtent(const Prim& prim, const std::vector<float>& xyz);

struct TopologyCheck {
  bool valid = true;
  std::string reason; ///< empty when valid
};
/// Counts not negative, summing to the index count; every index within the
/// \p pointCount points.
TopologyCheck validateTopology(const std::vector<int32_t>& counts, const std::vector<int32_t>& indices,
                               size_t pointCount);

/// "primvars:<name>" of \p typeName with \p value and \p interpolation
/// ("constant", "uniform", "vertex", "varying", "faceVarying"); with
/// \p indices also "primvars:<name>:indices" (int[]).
AttributeSpec& createPrimvar(const Prim& prim, const std::string& name, const std::string& typeName,
                             const std::string& interpolation, Value value,
                             const std::vector<int32_t>* indices = nullptr);

/// matrix4d xformOp:transform (rows of four) and uniform token[]
/// xformOpOrder = ["xformOp:transform"].
void makeMatrixXform(const Prim& prim, const std::vector<double>& rowMajor16);

/// Prepends \p schema ("MaterialBindingAPI") to the applied API schemas.
void applyAPISchema(const Prim& prim, const std::string& schema);
/// rel material:binding = <material>.
void bindMaterial(const Prim& prim, const Path& material);

/// The child \p name of \p mesh: a GeomSubset with uniform token
/// elementType "face", uniform token familyName "materialBind", int[]
/// indices \p faces, bound to \p material.
Prim createMaterialBindSubset(Stage& stage, const Prim& mesh, const std::string& name, std::vector<int32_t> faces,
                              const Path& material);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_GEOMAUTHORING_H
