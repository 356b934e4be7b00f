//===- core/shapeviews/RendererCommands.h - A shape tree into a host viewport ===//
//
// What the shape-view commands "/PK/addShapeTreeToRenderer" and
// "/PK/addShapesToRenderer" do with the view's tree: render meshes of every
// leaf, made on the generate context's worker threads, and decoration meshes
// of selected shapes, made on the calling thread.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPEVIEWS_RENDERERCOMMANDS_H
#define VRD_CORE_SHAPEVIEWS_RENDERERCOMMANDS_H

#include "util/Matrix.h"

#include <cstdint>
#include <functional>
#include <memory>

class ShapeTree;

namespace util {
class Mesh;
class TrimPlane;
} // namespace util

namespace vrdx {
class ShapeTreeRenderRequest;
class ShapesRenderRequest;
} // namespace vrdx

/// Told the number of commands out after every hand-out (a seam for tests).
using RenderHandOutObserver = std::function<void(uint64_t commandsOut)>;

/// Hands every leaf of \p tree to \p request: the meshes of its geometry
/// (edges as boxes, points as spheres) with combined materials, on the
/// workers of the request's generate context, then the box around all leaf
/// scopes on the calling thread. Throws std::invalid_argument
/// "addShapeTreeToRenderer: context not made by the core" for a missing or
/// foreign context. The first exception a host call throws on a worker ends
/// the hand-out; once every command is back it leaves on the calling
/// thread, and the executor stays usable.
void addShapeTreeToRenderer(const ShapeTree& tree, vrdx::ShapeTreeRenderRequest& request,
                            const RenderHandOutObserver& afterHandOut = nullptr);

/// Hands the decorations the request's flags select for its shapes to
/// \p request, on the calling thread. Throws util::RuntimeErrorST
/// "ShapeTree::visitSelectedShapes : illegal id <id>" before any call for an
/// id that names no shape.
void addShapesToRenderer(const ShapeTree& tree, vrdx::ShapesRenderRequest& request);

/// The band of \p plane around the edge it was made from: its quad mapped by
/// \p toHost, cut to the rectangle from \p halfWidth before the edge's start
/// to \p halfWidth beyond its end and within \p halfWidth across it.
std::unique_ptr<util::Mesh> makeTrimPlaneBand(const util::TrimPlane& plane, const util::Matrix<double>& toHost,
                                              double halfWidth);

/// How many shape and mesh materials were combined so far in this process
/// (a seam for tests: each pair once per worker and call).
uint64_t countRenderMaterialCombinations();

#endif // VRD_CORE_SHAPEVIEWS_RENDERERCOMMANDS_H
