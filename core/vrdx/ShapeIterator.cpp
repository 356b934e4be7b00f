//===- core/vrdx/ShapeIterator.cpp - The shape iterator family ------------===//
#include "vrdx/ShapeIterator.h"

#include "core/vrdx/NotImplemented.h"

namespace vrdx {

ShapeIterator::~ShapeIterator() = default;
InitialShapeIterator::~InitialShapeIterator() = default;
SRLPrintIterator::~SRLPrintIterator() = default;
SRLErrorIterator::~SRLErrorIterator() = default;
SRLReportIterator::~SRLReportIterator() = default;

// The iterators walk shape trees, which generation does not build yet.

std::shared_ptr<InitialShapeIterator> InitialShapeIterator::create(GenerateContext& /*context*/,
                                                                   size_t /*initialShapeIndex*/) {
  throwNotImplemented("vrdx::InitialShapeIterator::create");
}

std::shared_ptr<SRLPrintIterator> SRLPrintIterator::create(GenerateContext& /*context*/, size_t /*initialShapeIndex*/) {
  throwNotImplemented("vrdx::SRLPrintIterator::create");
}

std::shared_ptr<SRLErrorIterator> SRLErrorIterator::create(GenerateContext& /*context*/, size_t /*initialShapeIndex*/) {
  throwNotImplemented("vrdx::SRLErrorIterator::create");
}

std::shared_ptr<SRLReportIterator> SRLReportIterator::create(GenerateContext& /*context*/,
                                                             size_t /*initialShapeIndex*/) {
  throwNotImplemented("vrdx::SRLReportIterator::create");
}

} // namespace vrdx
