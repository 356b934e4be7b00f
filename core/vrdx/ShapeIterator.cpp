//===- core/vrdx/ShapeIterator.cpp - The shape iterator family ------------===//
#include "vrdx/ShapeIterator.h"

namespace vrdx {

// The key functions; the create functions live with the shape views.
ShapeIterator::~ShapeIterator() = default;
LeafIterator::~LeafIterator() = default;
BreadthFirstIterator::~BreadthFirstIterator() = default;
DepthFirstIterator::~DepthFirstIterator() = default;
SelectedShapesIterator::~SelectedShapesIterator() = default;
InitialShapeIterator::~InitialShapeIterator() = default;
SRLPrintIterator::~SRLPrintIterator() = default;
SRLErrorIterator::~SRLErrorIterator() = default;
SRLReportIterator::~SRLReportIterator() = default;

} // namespace vrdx
