//===- core/shapeviews/ShapeImpl.h - The core's view of one shape ---------===//
#ifndef VRD_CORE_SHAPEVIEWS_SHAPEIMPL_H
#define VRD_CORE_SHAPEVIEWS_SHAPEIMPL_H

#include "core/encoders/CoreEncoderServices.h"

#include "vrdx/Shape.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DerivationContext;
class Shape;
class ShapeTree;

namespace vrdx {

class MaterialImpl;

/// What an encoder sees of one shape record: its ids, attributes by key (the
/// built-in ones, the rule attributes the rule class declares and four
/// identity keys), geometry, material, trim planes, the rule errors, print
/// text and reports recorded for it. A view shares the ownership of its
/// derivation context and tree, so it stays valid after the iterator that
/// made it is gone; the record is borrowed and never changed.
///
/// Views may be read from several threads. The key list, the material and
/// the trim planes are made once, on first use; every string or array handed
/// out is kept in a holder for the view's life, one per call. The view's
/// mutexes are always taken before the attribute store's lock, never while
/// holding it.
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

  // The built-in getters, callable by name inside the core.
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
  /// The declared type code (1 to 6) of \p name in the rule class, else 0;
  /// \p hash is std::hash of the name.
  int32_t declaredCode(const std::wstring& name, std::size_t hash) const;
  /// False when no built-in key begins with the first character of \p key,
  /// which spares rule names ("Default$height") the built-in tables.
  bool mayBeBuiltinKey(const std::wstring& key) const;
  /// Rows of the shape's array value of \p name of kind \p code; 0 for
  /// other kinds or without a value. Takes the store's lock shared.
  uint64_t arrayRows(const std::wstring& name, int32_t code) const;
  /// True when \p key is a "/arrayDimRows/" key of the key list.
  bool isListedRowKey(const std::wstring& key) const;
  template <typename T>
  using Find = bool (AttributeStore::*)(const AttributeStore::AttrIndexSet&, int32_t, const std::wstring&,
                                        const util::Version&, T&) const;
  /// The rule attribute look-up with the name rewrites, under the store's
  /// lock held shared; \p hash is std::hash of the name.
  template <typename T> bool findRuleValue(const std::wstring& name, std::size_t hash, Find<T> find, T& value) const;
  template <typename E, typename T>
  const std::vector<T>& getArray(const std::wstring& key, int32_t code, const char* typeName,
                                 Find<std::shared_ptr<GC::Array<E>>> find,
                                 std::vector<std::shared_ptr<std::vector<T>>>& holders) const;
  /// Keeps \p text among the string holders and answers it.
  const std::wstring& holdString(std::wstring text) const;

  const std::shared_ptr<DerivationContext> mContext;
  const std::shared_ptr<ShapeTree> mShapeTree;
  const ::Shape* const mShape;

  mutable std::mutex mKeysMutex;
  mutable std::vector<std::wstring> mKeys;

  mutable std::mutex mValuesMutex;
  mutable std::shared_ptr<MaterialImpl> mMaterial;
  mutable std::vector<GC::StringPtr> mStringHolders;
  mutable std::vector<std::shared_ptr<std::vector<uint8_t>>> mBoolArrayHolders;
  mutable std::vector<std::shared_ptr<std::vector<double>>> mFloatArrayHolders;
  mutable std::vector<std::shared_ptr<std::vector<std::wstring>>> mStringArrayHolders;
  mutable std::vector<std::shared_ptr<TrimPlane>> mTrimPlanes;
};

/// The shape symbol of \p record: -1 when no shape-creating call of a rule
/// made it, 0 when one made it without a rule, else the rule's file number
/// and index in the low 32 bits and the import index above them.
int64_t computeShapeSymbol(const ::Shape& record);

} // namespace vrdx

#endif // VRD_CORE_SHAPEVIEWS_SHAPEIMPL_H
