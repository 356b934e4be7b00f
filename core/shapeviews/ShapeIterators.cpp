//===- core/shapeviews/ShapeIterators.cpp - The iterators' create functions ===//
#include "core/generation/GenerateContextImpl.h"
#include "core/shapeviews/ShapeIteratorImpls.h"

#include <stdexcept>

namespace vrdx {

// Every generate context the core hands to encoders is its own; another one
// has no trees to walk.
static GenerateContextImpl& coreContext(GenerateContext& context) {
  // The pointer form of the cast answers null on a mismatch instead of throwing std::bad_cast, so
  // the caller gets the message below.
  auto* impl = dynamic_cast<GenerateContextImpl*>(&context);
  if (impl == nullptr)
    throw std::invalid_argument("shape iterators walk the trees of the core's generate context only");
  return *impl;
}

// The iterator takes a share of the tree and does not keep the generate context.
std::shared_ptr<LeafIterator> LeafIterator::create(GenerateContext& context, size_t initialShapeIndex) {
  return makeLeafIterator(coreContext(context).getShapeTree(initialShapeIndex));
}

std::shared_ptr<BreadthFirstIterator> BreadthFirstIterator::create(GenerateContext& context, size_t initialShapeIndex) {
  return makeBreadthFirstIterator(coreContext(context).getShapeTree(initialShapeIndex));
}

std::shared_ptr<DepthFirstIterator> DepthFirstIterator::create(GenerateContext& context, size_t initialShapeIndex) {
  return makeDepthFirstIterator(coreContext(context).getShapeTree(initialShapeIndex));
}

// The id list is read during this call only, so the caller may change or drop it afterwards. An id
// that names no shape makes the call throw.
std::shared_ptr<SelectedShapesIterator>
SelectedShapesIterator::create(GenerateContext& context, size_t initialShapeIndex, const std::vector<int32_t>& ids) {
  return makeSelectedShapesIterator(coreContext(context).getShapeTree(initialShapeIndex), ids);
}

// Asks for the prepared derivation context instead of a shape tree, because the one view handed
// out is built from the context's root record.
std::shared_ptr<InitialShapeIterator> InitialShapeIterator::create(GenerateContext& context, size_t initialShapeIndex) {
  return makeInitialShapeIterator(coreContext(context).prepareInitialShape(initialShapeIndex));
}

std::shared_ptr<SRLPrintIterator> SRLPrintIterator::create(GenerateContext& context, size_t initialShapeIndex) {
  return makeSRLPrintIterator(coreContext(context).getShapeTree(initialShapeIndex));
}

// The tree passed on also leads to the asset errors, which the iterator fetches from the tree's
// derivation context on request.
std::shared_ptr<SRLErrorIterator> SRLErrorIterator::create(GenerateContext& context, size_t initialShapeIndex) {
  return makeSRLErrorIterator(coreContext(context).getShapeTree(initialShapeIndex));
}

// The three report kinds are merged further down, so a caller sees a shape with several kinds
// once.
std::shared_ptr<SRLReportIterator> SRLReportIterator::create(GenerateContext& context, size_t initialShapeIndex) {
  return makeSRLReportIterator(coreContext(context).getShapeTree(initialShapeIndex));
}

} // namespace vrdx
