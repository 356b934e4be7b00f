//===- core/shapes/ShapeMaterials.cpp - Materials of shapes being merged --===//
#include "core/shapes/ShapeMaterials.h"

#include "core/shapes/Shape.h"
#include "util/Shader.h"

namespace {

util::Material emptyMaterial() {
  return util::Material(util::Shader::getDefaultShader());
}

bool hasElements(const Shape& shape) {
  if (!shape.mGeometry)
    return false;
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
    if (mesh != nullptr && !mesh->isEmpty())
      return true;
  return false;
}

} // namespace

// Type 1 wins at once; otherwise the smallest nonzero type is kept, so types 3, 0, 2 give 2. With
// no typed mesh the answer is 0.
int dominantMeshKind(const std::vector<const Shape*>& shapes) {
  int kind = 0;
  for (const Shape* shape : shapes) {
    if (shape == nullptr || !shape->mGeometry)
      continue;
    for (const util::Mesh* mesh : shape->mGeometry->mMeshes) {
      const int type = mesh ? mesh->getMeshType() : 0;
      if (type == 1)
        return 1;
      if (type != 0 && (kind == 0 || type < kind))
        kind = type;
    }
  }
  return kind;
}

// Compares each shape that takes part with the first such shape. If none takes part, the result is
// true with the empty material in out.
bool commonMaterial(const std::vector<const Shape*>& shapes, int kind, util::Material& out) {
  out = emptyMaterial();
  const Shape* reference = nullptr;
  for (const Shape* shape : shapes) {
    if (shape == nullptr || !hasElements(*shape))
      continue;
    // One non-empty mesh of the wanted kind is enough; shapes without one cannot cause a mismatch.
    bool takesPart = false;
    for (const util::Mesh* mesh : shape->mGeometry->mMeshes)
      if (mesh != nullptr && !mesh->isEmpty() && mesh->getMeshType() == kind) {
        takesPart = true;
        break;
      }
    if (!takesPart)
      continue;
    if (reference == nullptr) {
      reference = shape;
    } else if (!(shape->mMaterial.getValues() == reference->mMaterial.getValues())) {
      out = emptyMaterial();
      return false;
    }
  }
  if (reference)
    out = reference->mMaterial;
  return true;
}

// Returns false, with the slot left undetached, when it is empty or the material's values equal
// the default ones.
bool applyMaterialToGeometry(GeometryAssetProxyRef& slot, const util::Material& material) {
  if (!slot || material.getValues() == emptyMaterial().getValues())
    return false;
  GeometryAssetProxy::detach(slot);
  for (util::Mesh* mesh : slot->mMeshes) {
    if (mesh == nullptr)
      continue;
    // The overrides go to the mesh's own material and to every entry of its material list, so both
    // carry them.
    mesh->mMaterial = util::Material::withOverrides(mesh->mMaterial, material.getValues());
    for (util::Material& run : mesh->mMaterials)
      run = util::Material::withOverrides(run, material.getValues());
  }
  return true;
}
