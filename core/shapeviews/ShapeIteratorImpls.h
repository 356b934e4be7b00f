//===- core/shapeviews/ShapeIteratorImpls.h - Iterators over shape trees --===//
#ifndef VRD_CORE_SHAPEVIEWS_SHAPEITERATORIMPLS_H
#define VRD_CORE_SHAPEVIEWS_SHAPEITERATORIMPLS_H

#include "vrdx/ShapeIterator.h"

#include <cstdint>
#include <memory>
#include <vector>

class DerivationContext;
class ShapeTree;

namespace vrdx {

// The iterators behind the create functions, made over a tree or a prepared
// derivation context that the caller already has. Each collects its shapes
// once, here, and then hands out one new view per getNext.

/// Every leaf of \p tree in its leaf-list order.
std::shared_ptr<LeafIterator> makeLeafIterator(std::shared_ptr<ShapeTree> tree);
/// Every shape of \p tree, breadth first from the root.
std::shared_ptr<BreadthFirstIterator> makeBreadthFirstIterator(std::shared_ptr<ShapeTree> tree);
/// Every shape of \p tree, depth first (pre-order).
std::shared_ptr<DepthFirstIterator> makeDepthFirstIterator(std::shared_ptr<ShapeTree> tree);
/// The shapes of \p tree named by \p ids, in list order. Throws
/// util::RuntimeErrorST for an id that names no shape; nothing is made then.
std::shared_ptr<SelectedShapesIterator> makeSelectedShapesIterator(std::shared_ptr<ShapeTree> tree,
                                                                   const std::vector<int32_t>& ids);
/// The initial shape's own view once (no tree): \p context's root record.
std::shared_ptr<InitialShapeIterator> makeInitialShapeIterator(std::shared_ptr<DerivationContext> context);
/// The shapes of \p tree with print output, by ascending id.
std::shared_ptr<SRLPrintIterator> makeSRLPrintIterator(std::shared_ptr<ShapeTree> tree);
/// The shapes of \p tree with rule errors, by ascending id; its asset errors
/// are those of the tree's derivation context.
std::shared_ptr<SRLErrorIterator> makeSRLErrorIterator(std::shared_ptr<ShapeTree> tree);
/// The shapes of \p tree with bool, float or string reports, by ascending
/// id, each once.
std::shared_ptr<SRLReportIterator> makeSRLReportIterator(std::shared_ptr<ShapeTree> tree);

} // namespace vrdx

#endif // VRD_CORE_SHAPEVIEWS_SHAPEITERATORIMPLS_H
