//===- core/shapes/ShapeImpl.cpp - The core's view of one shape -----------===//
#include "core/shapes/ShapeImpl.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/shapes/Shape.h"
#include "core/vrdx/NotImplemented.h"

#include "vrdx/SRLError.h"

#include <stdexcept>

namespace vrdx {

namespace {

// What a view without a tree answers for its reports; never changed.
const BoolReportEntries kNoBoolReports;
const FloatReportEntries kNoFloatReports;
const StringReportEntries kNoStringReports;

// Being noreturn, it lets the getters below end without a return statement, even those that
// promise a reference and have no object to refer to.
[[noreturn]] void notImplemented(const char* member) {
  throwNotImplemented(std::string("ShapeImpl::") + member);
}

} // namespace

// Both pointers are taken by value and moved in, while the record is kept as a raw pointer. It
// must therefore belong to the given tree or context, whose shared ownership is what keeps it
// alive for the view.
ShapeImpl::ShapeImpl(const ::Shape* record, std::shared_ptr<DerivationContext> context, std::shared_ptr<ShapeTree> tree)
    : mContext(std::move(context)), mShapeTree(std::move(tree)), mShape(record) {}

ShapeImpl::~ShapeImpl() = default;

int32_t ShapeImpl::getID() const {
  return mShape->mId;
}

// A record without a parent answers 0, so callers see 0 where the chain of parents ends.
int32_t ShapeImpl::getParentID() const {
  return mShape->mParent != nullptr ? mShape->mParent->mId : 0;
}

// The tree looks errors up by the record's id, so the record must be one of that tree's own.
// Without a tree no lookup takes place and the context's list from initialisation is returned
// whole.
const std::vector<std::shared_ptr<SRLError>>& ShapeImpl::getErrors() const {
  return mShapeTree ? mShapeTree->getErrors(mShape->mId) : mContext->mInitErrors;
}

const std::wstring& ShapeImpl::getPrintOutput() const {
  return mShapeTree ? mShapeTree->getPrintOutput(mShape->mId) : mContext->mInitPrints;
}

// The fallback is a namespace-scope constant and not a local, because the caller receives a
// reference that has to outlive this call. The float and string versions below rely on the same
// arrangement.
const BoolReportEntries& ShapeImpl::getBoolReports() const {
  return mShapeTree ? mShapeTree->getBoolReports(mShape->mId) : kNoBoolReports;
}

const FloatReportEntries& ShapeImpl::getFloatReports() const {
  return mShapeTree ? mShapeTree->getFloatReports(mShape->mId) : kNoFloatReports;
}

const StringReportEntries& ShapeImpl::getStringReports() const {
  return mShapeTree ? mShapeTree->getStringReports(mShape->mId) : kNoStringReports;
}

// The store comes from the context, so views on one context share it; the index set below comes
// from the record and differs by shape. A reader of rule attributes needs both.
const AttributeStore& ShapeImpl::getAttributeStore() const {
  return mContext->mAttributeStore;
}

AttributeStore::AttrIndexSetPtr ShapeImpl::getAttrIndexSet() const {
  return mShape->mAttrIndexSet;
}

// The class is tested at each call and not at construction, so a view on a context without one can
// still serve ids, errors, prints and reports.
const SRB& ShapeImpl::getRuleClass() const {
  if (!mContext->mRuleClass)
    throw std::logic_error("ShapeImpl: the derivation context has no rule class");
  return *mContext->mRuleClass;
}

std::shared_ptr<Geometry> ShapeImpl::getGeometry() const {
  notImplemented("getGeometry");
}
std::shared_ptr<Material> ShapeImpl::getMaterial() const {
  notImplemented("getMaterial");
}
int64_t ShapeImpl::getShapeSymbol() const {
  notImplemented("getShapeSymbol");
}
const std::vector<std::shared_ptr<TrimPlane>>& ShapeImpl::getTrimPlanes() const {
  notImplemented("getTrimPlanes");
}
const std::vector<std::wstring>& ShapeImpl::getKeys() const {
  notImplemented("getKeys");
}
// This throws as well and does not answer false, so it cannot be used to probe for a key before
// calling a getter.
bool ShapeImpl::hasKey(const std::wstring& /*key*/) const {
  notImplemented("hasKey");
}
uint8_t ShapeImpl::getType(const std::wstring& /*key*/) const {
  notImplemented("getType");
}
uint8_t ShapeImpl::getBool(const std::wstring& /*key*/) const {
  notImplemented("getBool");
}
int32_t ShapeImpl::getInt(const std::wstring& /*key*/) const {
  notImplemented("getInt");
}
double ShapeImpl::getFloat(const std::wstring& /*key*/) const {
  notImplemented("getFloat");
}
const std::wstring& ShapeImpl::getString(const std::wstring& /*key*/) const {
  notImplemented("getString");
}
const std::vector<uint8_t>& ShapeImpl::getBoolArray(const std::wstring& /*key*/) const {
  notImplemented("getBoolArray");
}
const std::vector<int32_t>& ShapeImpl::getIntArray(const std::wstring& /*key*/) const {
  notImplemented("getIntArray");
}
const std::vector<double>& ShapeImpl::getFloatArray(const std::wstring& /*key*/) const {
  notImplemented("getFloatArray");
}
const std::vector<std::wstring>& ShapeImpl::getStringArray(const std::wstring& /*key*/) const {
  notImplemented("getStringArray");
}
void* ShapeImpl::getBlindData(const std::wstring& /*key*/) const {
  notImplemented("getBlindData");
}

// Defines one throwing getter. The id is turned into text for the message, so the name reported is
// that of the method being defined.
#define VRD_SHAPEIMPL_GETTER(type, id)                                                                                 \
  type ShapeImpl::id() const {                                                                                         \
    notImplemented(#id);                                                                                               \
  }
#define VRD_SHAPEIMPL_BOOL(id) VRD_SHAPEIMPL_GETTER(bool, id)
// The prefix is pasted on before the name reaches the getter macro, so a key foo defines
// material_foo and also reports itself as material_foo.
#define VRD_SHAPEIMPL_MATERIAL_BOOL(id) VRD_SHAPEIMPL_BOOL(material_##id)
#define VRD_SHAPEIMPL_FLOAT(id) VRD_SHAPEIMPL_GETTER(double, id)
#define VRD_SHAPEIMPL_MATERIAL_FLOAT(id) VRD_SHAPEIMPL_FLOAT(material_##id)
#define VRD_SHAPEIMPL_STRING(id) VRD_SHAPEIMPL_GETTER(const std::wstring&, id)
#define VRD_SHAPEIMPL_MATERIAL_STRING(id) VRD_SHAPEIMPL_STRING(material_##id)
// The header expands these same key lists into the override declarations, so a key added to a list
// gains its declaration and its definition together. The return types chosen by the macros here
// must stay equal to those in the header.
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

} // namespace vrdx
