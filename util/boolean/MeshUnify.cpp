//===- util/boolean/MeshUnify.cpp - One mesh from a list of meshes --------===//
#include "util/boolean/MeshUnify.h"

#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/Shader.h"
#include "util/boolean/BooleanTolerances.h"
#include "util/boolean/MeshBoolean.h"
#include "util/mesh/OpenEdges.h"

#include <stdexcept>

namespace util {

namespace {

/// Operation codes the unify runs.
constexpr uint32_t kUnion = 0;
constexpr uint32_t kBothCut = 16;
constexpr uint32_t kClosedWholeOpenOutside = 18;
constexpr uint32_t kOpenOutsideClosedWhole = 21;

/// Boundary vertices closer than this are welded before the unify.
constexpr double kUnifyBoundaryWeld = 1e-8;

/// Duplicate-face modes of the mesh kernel: the same corner order (tags
/// merged into the kept face), the opposite order (both go).
constexpr uint32_t kDuplicatesSameOrder = 1;
constexpr uint32_t kDuplicatesOppositeOrder = 0;

/// One accumulation step: \p accumulator becomes the result of operation
/// \p code with \p mesh, or gets \p mesh appended when the operands are
/// disjoint or the engine fails (which sets \p failed).
void accumulate(std::unique_ptr<Mesh>& accumulator, const Mesh& mesh, uint32_t code, bool& failed) {
  if (!accumulator) {
    accumulator = std::make_unique<Mesh>(mesh);
    return;
  }
  std::unique_ptr<Mesh> result;
  {
    MeshBoolean engine(*accumulator, mesh);
    if (!engine.compute(true))
      failed = true;
    else if (!engine.disjoint())
      result = engine.createResult(code, nullptr);
  }
  if (result)
    accumulator = std::move(result);
  else
    accumulator->append(mesh, true, false);
}

/// A cleaned copy of \p mesh: boundary vertices welded, short edges and
/// thin corners collapsed, duplicate faces removed.
std::unique_ptr<Mesh> preparedCopy(const Mesh& mesh) {
  VertexSelection boundary(mesh.mVertexCoords.size());
  markBoundaryVertices(*mesh.getEdgeMap(), boundary);
  auto copy = std::make_unique<Mesh>(mesh);
  try {
    copy->mergeVertices(kUnifyBoundaryWeld, 0, 0, false, nullptr, false, &boundary);
  } catch (const std::exception&) {
    // A coordinate that is not finite: nothing was welded; the engine
    // refuses such a mesh and the step appends it.
  }
  copy->removeZeroLengthEdges(kBooleanShortEdge);
  const double height = kBooleanZeroAngleHeight;
  while (copy->removeZeroAngles(kBooleanZeroAngleDegrees, &height) > 0)
    if (copy->removeZeroLengthEdges(kBooleanShortEdge) == 0)
      break;
  copy->removeDuplicateFaces(kDuplicatesSameOrder, false, nullptr);
  copy->removeDuplicateFaces(kDuplicatesOppositeOrder, false, nullptr);
  // The duplicates are emptied in place.
  copy->removeEmptyFaces();
  copy->invalidateCaches();
  return copy;
}

} // namespace

std::unique_ptr<Mesh> unifyMeshList(const std::vector<const Mesh*>& meshes, bool& failed) {
  std::unique_ptr<Mesh> closedAccumulator, openAccumulator;
  bool closedFirst = false;
  for (const Mesh* mesh : meshes) {
    if (mesh->isClosedSurface()) {
      if (!openAccumulator)
        closedFirst = true;
      accumulate(closedAccumulator, *mesh, kUnion, failed);
    } else {
      accumulate(openAccumulator, *mesh, kBothCut, failed);
    }
  }
  if (closedAccumulator && openAccumulator) {
    std::unique_ptr<Mesh> result;
    {
      MeshBoolean engine(*closedAccumulator, *openAccumulator);
      if (!engine.compute(true))
        failed = true;
      else if (!engine.disjoint())
        result = engine.createResult(closedFirst ? kClosedWholeOpenOutside : kOpenOutsideClosedWhole, nullptr);
    }
    if (result)
      return result;
    if (closedFirst) {
      closedAccumulator->append(*openAccumulator, true, false);
      return closedAccumulator;
    }
    openAccumulator->append(*closedAccumulator, true, false);
    return openAccumulator;
  }
  return closedAccumulator ? std::move(closedAccumulator) : std::move(openAccumulator);
}

std::unique_ptr<Mesh> unifyMeshes(const std::vector<const Mesh*>& meshes, bool& failed) {
  if (meshes.empty())
    return nullptr;
  std::vector<std::unique_ptr<Mesh>> prepared;
  for (const Mesh* mesh : meshes) {
    if (mesh->mFaces.empty())
      continue;
    std::unique_ptr<Mesh> copy = preparedCopy(*mesh);
    if (copy->mFaces.empty())
      continue;
    std::vector<std::unique_ptr<Mesh>> components;
    copy->splitConnectedComponents(components);
    if (!components.empty()) {
      std::vector<const Mesh*> parts;
      for (const auto& component : components)
        parts.push_back(component.get());
      copy = unifyMeshList(parts, failed);
    }
    prepared.push_back(std::move(copy));
  }
  if (prepared.empty())
    return std::make_unique<Mesh>("empty", Material(Shader::getDefaultShader()));
  if (prepared.size() == 1)
    return std::move(prepared.front());
  std::vector<const Mesh*> list;
  for (const auto& mesh : prepared)
    list.push_back(mesh.get());
  return unifyMeshList(list, failed);
}

} // namespace util
