//===- core/shapes/ShapeImpl.h - The core's view of one shape -------------===//
#ifndef VRD_CORE_SHAPES_SHAPEIMPL_H
#define VRD_CORE_SHAPES_SHAPEIMPL_H

#include "core/encoders/CoreEncoderServices.h"

#include "vrdx/Shape.h"

#include <memory>
#include <string>
#include <vector>

class DerivationContext;
class Shape;
class ShapeTree;

namespace vrdx {

/// What an encoder sees of one shape record: its ids, the rule errors, print
/// text and reports recorded for it, and its rule attributes through
/// RuleAttributeSource. A view shares the ownership of its derivation context
/// and tree, so it stays valid after the iterator that made it is gone; the
/// record is borrowed and never changed.
///
/// Attributes by key, geometry, material, trim planes, the shape symbol and
/// the built-in attributes are not built yet: they throw StatusException 1
/// "not implemented: ShapeImpl::<member>".
class ShapeImpl final : public vrdx::Shape, public RuleAttributeSource {
public:
  /// A view of \p record, which lives in \p tree, or, when \p tree is empty,
  /// is \p context's initial shape record; then the rule output is the one
  /// the attribute initialisation left in \p context and the report lists
  /// are empty.
  ShapeImpl(const ::Shape* record, std::shared_ptr<DerivationContext> context, std::shared_ptr<ShapeTree> tree);
  ~ShapeImpl() override;

  int32_t getID() const override;
  int32_t getParentID() const override;
  const std::vector<std::shared_ptr<SRLError>>& getErrors() const override;
  const std::wstring& getPrintOutput() const override;
  const BoolReportEntries& getBoolReports() const override;
  const FloatReportEntries& getFloatReports() const override;
  const StringReportEntries& getStringReports() const override;

  const AttributeStore& getAttributeStore() const override;
  AttributeStore::AttrIndexSetPtr getAttrIndexSet() const override;
  /// Throws std::logic_error when the context has no rule class loaded.
  const SRB& getRuleClass() const override;

  std::shared_ptr<Geometry> getGeometry() const override;
  std::shared_ptr<Material> getMaterial() const override;
  int64_t getShapeSymbol() const override;
  const std::vector<std::shared_ptr<TrimPlane>>& getTrimPlanes() const override;

  const std::vector<std::wstring>& getKeys() const override;
  bool hasKey(const std::wstring& key) const override;
  uint8_t getType(const std::wstring& key) const override;
  uint8_t getBool(const std::wstring& key) const override;
  int32_t getInt(const std::wstring& key) const override;
  double getFloat(const std::wstring& key) const override;
  const std::wstring& getString(const std::wstring& key) const override;
  const std::vector<uint8_t>& getBoolArray(const std::wstring& key) const override;
  const std::vector<int32_t>& getIntArray(const std::wstring& key) const override;
  const std::vector<double>& getFloatArray(const std::wstring& key) const override;
  const std::vector<std::wstring>& getStringArray(const std::wstring& key) const override;
  void* getBlindData(const std::wstring& key) const override;

  const ::Shape* getRecord() const { return mShape; }
  const std::shared_ptr<ShapeTree>& getShapeTree() const { return mShapeTree; }
  const std::shared_ptr<DerivationContext>& getDerivationContext() const { return mContext; }

protected:
#define VRD_SHAPEIMPL_GETTER(type, id) type id() const override;
#define VRD_SHAPEIMPL_BOOL(id) VRD_SHAPEIMPL_GETTER(bool, id)
#define VRD_SHAPEIMPL_MATERIAL_BOOL(id) VRD_SHAPEIMPL_BOOL(material_##id)
#define VRD_SHAPEIMPL_FLOAT(id) VRD_SHAPEIMPL_GETTER(double, id)
#define VRD_SHAPEIMPL_MATERIAL_FLOAT(id) VRD_SHAPEIMPL_FLOAT(material_##id)
#define VRD_SHAPEIMPL_STRING(id) VRD_SHAPEIMPL_GETTER(const std::wstring&, id)
#define VRD_SHAPEIMPL_MATERIAL_STRING(id) VRD_SHAPEIMPL_STRING(material_##id)
  VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRD_SHAPEIMPL_BOOL, VRD_SHAPEIMPL_MATERIAL_BOOL)
  VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRD_SHAPEIMPL_FLOAT, VRD_SHAPEIMPL_MATERIAL_FLOAT)
  VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRD_SHAPEIMPL_STRING, VRD_SHAPEIMPL_MATERIAL_STRING)
#undef VRD_SHAPEIMPL_MATERIAL_STRING
#undef VRD_SHAPEIMPL_STRING
#undef VRD_SHAPEIMPL_MATERIAL_FLOAT
#undef VRD_SHAPEIMPL_FLOAT
#undef VRD_SHAPEIMPL_MATERIAL_BOOL
#undef VRD_SHAPEIMPL_BOOL
#undef VRD_SHAPEIMPL_GETTER

private:
  const std::shared_ptr<DerivationContext> mContext;
  const std::shared_ptr<ShapeTree> mShapeTree;
  const ::Shape* const mShape;
};

} // namespace vrdx

#endif // VRD_CORE_SHAPES_SHAPEIMPL_H
