//===- core/shapes/ShapeMaterials.h - Materials of shapes being merged ----===//
//
// What the collapses of a nested derivation and the restore of tracked
// geometry ask of a list of shapes before their meshes are joined: the
// dominant mesh kind, whether they share one material, and a shape's
// material carried into its meshes when they do not.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPES_SHAPEMATERIALS_H
#define VRD_CORE_SHAPES_SHAPEMATERIALS_H

#include "util/Material.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <vector>

class Shape;

/// Faces (1) as soon as a mesh of a shape has faces, else edges (2) when one
/// has lines, else vertices (3) when one has points, else 0. Null shapes
/// and shapes without elements are passed over.
int dominantMeshKind(const std::vector<const Shape*>& shapes);

/// Whether the shapes that have a mesh of \p kind (the first non-empty
/// mesh of that kind decides) carry equal own material values; \p out
/// becomes the first such shape's material, or the empty material (default
/// shader, no own values) when they differ or none takes part.
bool commonMaterial(const std::vector<const Shape*>& shapes, int kind, util::Material& out);

/// Carries \p material's own values over every material of the meshes of
/// the proxy in \p slot (made private first); false, nothing changed, when
/// the material has the empty material's values.
bool applyMaterialToGeometry(GeometryAssetProxyRef& slot, const util::Material& material);

#endif // VRD_CORE_SHAPES_SHAPEMATERIALS_H
