//===- core/shapes/TrimPlanes.h - Mitre planes of a face shape's edges ----===//
//
// A face that becomes a shape of its own gets one bounded plane per edge
// that bisects the angle to the neighbouring face across it; geometry put
// into the shape later is cut back by these planes, so neighbouring faces
// meet in mitred corners. The planes are kept in the shape's pivot frame.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPES_TRIMPLANES_H
#define VRD_CORE_SHAPES_TRIMPLANES_H

#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/TrimPlane.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Shape;

namespace TrimPlanes {

/// Appends to \p shape's trim planes one plane per edge of face \p face of
/// \p mesh that has a neighbour face in \p edges, in corner order. \p Mc
/// maps the mesh into object coordinates; the planes reach \p size beyond
/// the edge and along the bisector, and none are made for a size <= 0. At
/// a reflex corner the two planes that cross the face are clipped by each
/// other; one clipped away is dropped with a debug log line.
void createTrimPlanes(Shape& shape, const util::Mesh& mesh, const util::MeshEdgeMap& edges,
                      const util::Matrix<double>& Mc, uint32_t face, double size);

/// The plane of the edge from corner vertex \p a to the next corner vertex
/// \p b of face \p face, in the frame \p M maps the mesh into; null for an
/// edge without a neighbour face and for a neighbour folded back onto the
/// face. The quad's normal points to the face's side.
std::shared_ptr<util::TrimPlane> createTrimPlaneForEdge(const util::Mesh& mesh, uint32_t face, uint32_t a,
                                                        uint32_t b, const util::Matrix<double>& M, double size,
                                                        const util::MeshEdgeMap& edges);

/// The trim-plane groups of \p planes: each run of planes that cross their
/// face, taken when the plane before or after the run applies. Copies are
/// made with \p transform. Answers false, with \p groups unspecified, when
/// the walk round the list needs more than \p stepLimit steps.
bool collectTrimPlaneGroups(const std::vector<std::shared_ptr<const util::TrimPlane>>& planes,
                            const std::function<bool(const util::TrimPlane&)>& applies,
                            const util::Matrix<double>& transform,
                            std::vector<std::vector<std::unique_ptr<util::TrimPlane>>>& groups, size_t stepLimit);

} // namespace TrimPlanes

#endif // VRD_CORE_SHAPES_TRIMPLANES_H
