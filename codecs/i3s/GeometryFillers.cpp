//===- codecs/i3s/GeometryFillers.cpp - Features from the generated shapes ===//
#include "codecs/i3s/GeometryFillers.h"

#include "codecs/i3s/MergeableNodeContent.h"
#include "codecs/i3s/NotImplemented.h"

namespace i3s {

namespace {

class PerInitialShapeGeometryFiller : public GeometryFiller {
public:
  explicit PerInitialShapeGeometryFiller(std::shared_ptr<MergeableNodeContent> content)
      : mContent(std::move(content)) {}
  void addShape(const std::shared_ptr<vrdx::Shape>&) override {
    throwNotImplemented("PerInitialShapeGeometryFiller::addShape");
  }
  void finishInitialShape(size_t) override { throwNotImplemented("PerInitialShapeGeometryFiller::finishInitialShape"); }
  void addFallbackShape(const vrdx::InitialShape&) override {
    throwNotImplemented("PerInitialShapeGeometryFiller::addFallbackShape");
  }

private:
  std::shared_ptr<MergeableNodeContent> mContent;
};

class PerLeafShapeGeometryFiller : public GeometryFiller {
public:
  explicit PerLeafShapeGeometryFiller(std::shared_ptr<MergeableNodeContent> content) : mContent(std::move(content)) {}
  void addShape(const std::shared_ptr<vrdx::Shape>&) override {
    throwNotImplemented("PerLeafShapeGeometryFiller::addShape");
  }
  void finishInitialShape(size_t) override {}
  void addFallbackShape(const vrdx::InitialShape&) override {
    throwNotImplemented("PerLeafShapeGeometryFiller::addFallbackShape");
  }

private:
  std::shared_ptr<MergeableNodeContent> mContent;
};

} // namespace

std::unique_ptr<GeometryFiller> createGeometryFiller(int featureGranularity,
                                                     const std::shared_ptr<MergeableNodeContent>& content,
                                                     size_t /*initialShapeIndex*/,
                                                     const std::wstring& /*initialShapeName*/,
                                                     const vrd::AttributeMap* /*initialShapeAttributes*/,
                                                     vrdx::GenerateContext& /*context*/, bool /*emitReports*/) {
  if (featureGranularity == 0)
    return std::make_unique<PerInitialShapeGeometryFiller>(content);
  return std::make_unique<PerLeafShapeGeometryFiller>(content);
}

} // namespace i3s
