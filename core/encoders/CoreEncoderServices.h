//===- core/encoders/CoreEncoderServices.h - What core encoders read ------===//
#ifndef VRD_CORE_ENCODERS_COREENCODERSERVICES_H
#define VRD_CORE_ENCODERS_COREENCODERSERVICES_H

#include "core/attributestore/AttributeStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SRB;

namespace vrd {
class OcclusionSet;
} // namespace vrd

namespace vrdx {

class GenerateContext;
class Shape;
class ShapeIterator;
class SRLErrorIterator;

/// The value types of the derivation's rule-attribute table.
enum class RuleAttributeType : int {
  NONE = 0, ///< the table does not hold the name
  BOOL = 1,
  FLOAT = 2,
  STRING = 3,
  BOOL_ARRAY = 4,
  FLOAT_ARRAY = 5,
  STRING_ARRAY = 6,
};

/// An array attribute value: its elements row after row, and its row count.
template <typename T> struct RuleAttributeArray {
  std::vector<T> values;
  size_t rows = 0;
};

/// The rule attribute values of one initial shape: the derivation's attribute
/// store seen through the shape's index set. Each find answers false when the
/// shape has no value of that type under the name or its rewrites.
class RuleAttributeValues {
public:
  virtual ~RuleAttributeValues();
  /// The names registered in the store, in registration order.
  virtual std::vector<std::wstring> copyAttributeNames() const = 0;
  /// The type the rule-attribute table gives \p name.
  virtual RuleAttributeType getType(const std::wstring& name) const = 0;
  virtual bool findBool(const std::wstring& name, bool& value) const = 0;
  virtual bool findFloat(const std::wstring& name, double& value) const = 0;
  virtual bool findString(const std::wstring& name, std::wstring& value) const = 0;
  virtual bool findBoolArray(const std::wstring& name, RuleAttributeArray<bool>& value) const = 0;
  virtual bool findFloatArray(const std::wstring& name, RuleAttributeArray<double>& value) const = 0;
  virtual bool findStringArray(const std::wstring& name, RuleAttributeArray<std::wstring>& value) const = 0;
};

/// What a core shape view holds to read its shape's rule attributes: the
/// derivation's attribute store, the shape's index set and the rule class.
/// The core's shape views implement it beside vrdx::Shape; the references
/// stay valid while the view lives.
class RuleAttributeSource {
public:
  virtual ~RuleAttributeSource();
  virtual const AttributeStore& getAttributeStore() const = 0;
  virtual AttributeStore::AttrIndexSetPtr getAttrIndexSet() const = 0;
  virtual const SRB& getRuleClass() const = 0;
};

/// Everything the core's encoders read of generated shapes: shape iterators,
/// rule attribute values and occluder collection. The encoders never reach
/// those subsystems directly, so tests can put fake shapes behind them.
class CoreEncoderServices {
public:
  virtual ~CoreEncoderServices();

  virtual std::shared_ptr<ShapeIterator> createInitialShapeIterator(GenerateContext& context,
                                                                    size_t initialShapeIndex) const;
  virtual std::shared_ptr<SRLErrorIterator> createSRLErrorIterator(GenerateContext& context,
                                                                   size_t initialShapeIndex) const;
  virtual std::shared_ptr<ShapeIterator> createSRLPrintIterator(GenerateContext& context,
                                                                size_t initialShapeIndex) const;
  virtual std::shared_ptr<ShapeIterator> createSRLReportIterator(GenerateContext& context,
                                                                 size_t initialShapeIndex) const;

  /// The rule attribute values of \p initialShape, a view handed out by the
  /// initial-shape iterator: by default its RuleAttributeSource read under
  /// the store's lock, with the rule class's attribute types. Throws
  /// std::invalid_argument "shape view has no rule attributes" for a view
  /// that is no RuleAttributeSource. The answer lives no longer than the view.
  virtual std::unique_ptr<RuleAttributeValues> getRuleAttributeValues(const Shape& initialShape) const;

  /// Makes the shape tree of the initial shape, adds its occluders to \p set
  /// as one entry named \p initialShapeName and answers the entry's handle.
  virtual uint64_t collectOccluders(GenerateContext& context, size_t initialShapeIndex, vrd::OcclusionSet& set,
                                    const std::wstring& initialShapeName) const;

  /// The services in use: the real ones unless a test replaced them.
  static const CoreEncoderServices& get();
  /// Puts \p services in place of the real ones (null restores them). For
  /// tests; not to be called while a generate call runs.
  static void replace(std::shared_ptr<const CoreEncoderServices> services);
};

} // namespace vrdx

#endif // VRD_CORE_ENCODERS_COREENCODERSERVICES_H
