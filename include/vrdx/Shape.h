//===- vrdx/Shape.h - An encoder's view of one generated shape ------------===//
#ifndef VRDX_SHAPE_H
#define VRDX_SHAPE_H

#include "vrd/Export.h"
#include "vrdx/Attributable.h"
#include "vrdx/BuiltinShapeAttributes.h"
#include "vrdx/ReportEntries.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class Geometry;
class Material;
class TrimPlane;
struct SRLError;

/// What an encoder sees of one shape of a generated shape tree (or of an
/// initial shape before generation): its attributes by key, its geometry and
/// material, and the errors, print text and reports its rules produced. Views
/// come from the shape iterators; the core implements them. References
/// answered stay valid while the view lives.
class VRD_API Shape : public Attributable, public BuiltinShapeAttributes {
public:
  ~Shape() override;

  /// The shape's id in its tree, counted from 1.
  virtual int32_t getID() const = 0;
  /// The parent's id; 0 for the root.
  virtual int32_t getParentID() const = 0;
  virtual std::shared_ptr<Geometry> getGeometry() const = 0;
  virtual std::shared_ptr<Material> getMaterial() const = 0;
  /// The rule errors recorded for the shape, in the order they were reported.
  virtual const std::vector<std::shared_ptr<SRLError>>& getErrors() const = 0;
  /// Everything the shape's rule printed; empty when nothing.
  virtual const std::wstring& getPrintOutput() const = 0;
  virtual const BoolReportEntries& getBoolReports() const = 0;
  virtual const FloatReportEntries& getFloatReports() const = 0;
  virtual const StringReportEntries& getStringReports() const = 0;
  /// Which rule call created the shape; -1 when no shape-creating call did.
  virtual int64_t getShapeSymbol() const = 0;
  virtual const std::vector<std::shared_ptr<TrimPlane>>& getTrimPlanes() const = 0;

protected:
  Shape() = default;
  Shape(const Shape&) = default;
  Shape& operator=(const Shape&) = default;
};

} // namespace vrdx

#endif // VRDX_SHAPE_H
