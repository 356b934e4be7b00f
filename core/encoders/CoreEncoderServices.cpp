//===- core/encoders/CoreEncoderServices.cpp - The real services ----------===//
#include "core/encoders/CoreEncoderServices.h"

#include "core/vrdx/NotImplemented.h"

#include "vrdx/ShapeIterator.h"

namespace vrdx {

RuleAttributeValues::~RuleAttributeValues() = default;
CoreEncoderServices::~CoreEncoderServices() = default;

std::shared_ptr<ShapeIterator> CoreEncoderServices::createInitialShapeIterator(GenerateContext& context,
                                                                               size_t initialShapeIndex) const {
  return InitialShapeIterator::create(context, initialShapeIndex);
}

std::shared_ptr<SRLErrorIterator> CoreEncoderServices::createSRLErrorIterator(GenerateContext& context,
                                                                              size_t initialShapeIndex) const {
  return SRLErrorIterator::create(context, initialShapeIndex);
}

std::shared_ptr<ShapeIterator> CoreEncoderServices::createSRLPrintIterator(GenerateContext& context,
                                                                           size_t initialShapeIndex) const {
  return SRLPrintIterator::create(context, initialShapeIndex);
}

std::shared_ptr<ShapeIterator> CoreEncoderServices::createSRLReportIterator(GenerateContext& context,
                                                                            size_t initialShapeIndex) const {
  return SRLReportIterator::create(context, initialShapeIndex);
}

// The attribute store and the shape trees are not built yet.

std::unique_ptr<RuleAttributeValues> CoreEncoderServices::getRuleAttributeValues(const Shape& /*initialShape*/) const {
  throwNotImplemented("rule attribute values of a shape");
}

uint64_t CoreEncoderServices::collectOccluders(GenerateContext& /*context*/, size_t /*initialShapeIndex*/,
                                               vrd::OcclusionSet& /*set*/,
                                               const std::wstring& /*initialShapeName*/) const {
  throwNotImplemented("occluder collection from a shape tree");
}

static std::shared_ptr<const CoreEncoderServices>& replacement() {
  static std::shared_ptr<const CoreEncoderServices> services;
  return services;
}

const CoreEncoderServices& CoreEncoderServices::get() {
  static const CoreEncoderServices real;
  const std::shared_ptr<const CoreEncoderServices>& services = replacement();
  return services ? *services : real;
}

void CoreEncoderServices::replace(std::shared_ptr<const CoreEncoderServices> services) {
  replacement() = std::move(services);
}

} // namespace vrdx
