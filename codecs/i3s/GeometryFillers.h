//===- codecs/i3s/GeometryFillers.h - Features from the generated shapes --===//
#ifndef VRD_CODECS_I3S_GEOMETRYFILLERS_H
#define VRD_CODECS_I3S_GEOMETRYFILLERS_H

#include <cstddef>
#include <memory>
#include <string>

namespace vrd {
class AttributeMap;
}
namespace vrdx {
class GenerateContext;
class InitialShape;
class Reports;
class Shape;
} // namespace vrdx

namespace i3s {

class MergeableNodeContent;

/// Puts the leaf shapes of one initial shape into its content as features.
class GeometryFiller {
public:
  virtual ~GeometryFiller() = default;
  /// One leaf shape, in leaf iteration order.
  virtual void addShape(const std::shared_ptr<vrdx::Shape>& shape) = 0;
  /// After the last leaf shape.
  virtual void finishInitialShape(size_t initialShapeIndex) = 0;
  /// The initial shape's own geometry, in place of failed leaf shapes.
  virtual void addFallbackShape(const vrdx::InitialShape& initialShape) = 0;
};

/// \p reports with the feature's \p name as a string report keyed "name"
/// (or "name_<n>" past the bool and float keys); the very same object when
/// the key is already a string report, a new empty set for null.
std::shared_ptr<vrdx::Reports> withNameReport(const std::shared_ptr<vrdx::Reports>& reports, const std::wstring& name);

/// One feature per initial shape for \p featureGranularity 0, else one per
/// leaf shape; reports are gathered when \p emitReports.
std::unique_ptr<GeometryFiller> createGeometryFiller(int featureGranularity,
                                                     const std::shared_ptr<MergeableNodeContent>& content,
                                                     size_t initialShapeIndex, const std::wstring& initialShapeName,
                                                     const vrd::AttributeMap* initialShapeAttributes,
                                                     vrdx::GenerateContext& context, bool emitReports);

} // namespace i3s

#endif // VRD_CODECS_I3S_GEOMETRYFILLERS_H
