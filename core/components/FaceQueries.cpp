//===- core/components/FaceQueries.cpp - Area and orientation of faces ---===//
#include "core/components/FaceQueries.h"

#include "core/components/ComponentGeometry.h"
#include "core/components/ComponentSelectors.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"

namespace {

// Measures one outline by its stored normal. Holes are faces of their own in the mesh, so the
// caller has to subtract them.
double faceArea(const util::Mesh& mesh, uint32_t face) {
  const util::MeshFace& record = mesh.mFaces[face];
  return util::computeFaceArea(mesh.mVertexCoords, record, record.mNormal);
}

} // namespace

void collectFaceComponents(Processor& processor, int32_t comp, std::vector<std::unique_ptr<Component>>& components,
                           std::vector<std::unique_ptr<ComponentSource>>& sources, bool allowNonFaces) {
  const Shape& shape = *processor.mShapeStack.top(true);
  applyComponentGeometry(shape, sources);
  for (const std::unique_ptr<ComponentSource>& source : sources)
    source->extractFaceComponents(components, false, allowNonFaces);
  // Only object and world selectors compare transformed normals, so for other selectors the
  // components are complete at this point.
  const bool object = selectors::isObjectOrStreetSelector(comp);
  const bool world = selectors::isWorldSelector(comp);
  if (!object && !world)
    return;
  util::Matrix<double> transform;
  util::multiplyMatrix4(transform, shape.getPivotMatrix(), shape.getScopeMatrix());
  if (world) {
    // The product is written back into transform, so its right-hand factor is read from a copy.
    util::Matrix<double> objectTransform = transform;
    util::multiplyMatrix4(transform, processor.mDerivationContext->mPivotTransform, objectTransform);
  }
  util::Matrix<double> normals;
  // Normals go through the cofactor matrix because a plain transform tilts them under uneven
  // scaling, and it needs no inverse. With scale (2, 1, 1) the normal (1, 1, 0) becomes (1, 2, 0),
  // still perpendicular to the face direction (1, -1, 0), which becomes (2, -1, 0).
  util::cofactorMatrix4(transform, normals);
  for (const std::unique_ptr<Component>& component : components) {
    if (world)
      component->computeWorldNormal(normals);
    else
      component->computeObjectNormal(normals);
  }
}

double getSelectedFaceArea(Processor& processor, int32_t comp) {
  std::vector<std::unique_ptr<Component>> components;
  std::vector<std::unique_ptr<ComponentSource>> sources;
  collectFaceComponents(processor, comp, components, sources, false);
  double area = 0.0;
  for (const std::unique_ptr<Component>& component : components) {
    if (!component->matches(processor, comp))
      continue;
    // The cast is unchecked: the components extracted here have to be SingleComponent objects, as
    // the area needs one mesh and one face index.
    const auto& single = static_cast<const SingleComponent&>(*component);
    const util::Mesh& mesh = *single.mSource->mMesh;
    area += faceArea(mesh, single.mIndex);
    if (mesh.mHoles.empty())
      continue;
    // A face of area 10 with holes of area 2 and 1 adds 7. A hole index beyond the mesh's faces is
    // ignored.
    if (const util::IndexList* holes = single.mSource->getHoleMap().getHoles(single.mIndex))
      for (uint32_t hole : *holes)
        if (hole < mesh.mFaces.size())
          area -= faceArea(mesh, hole);
  }
  return area;
}

bool hasSelectedFace(Processor& processor, int32_t comp) {
  std::vector<std::unique_ptr<Component>> components;
  std::vector<std::unique_ptr<ComponentSource>> sources;
  // Points and lines are let in here because a match needs no area; getSelectedFaceArea keeps them
  // out.
  collectFaceComponents(processor, comp, components, sources, true);
  for (const std::unique_ptr<Component>& component : components)
    if (component->matches(processor, comp))
      return true;
  return false;
}
