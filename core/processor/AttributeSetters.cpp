//===- core/processor/AttributeSetters.cpp - Setting the current shape's attributes ===//
//
// The store write of the scalar setters. Built-in names (the material, the
// scope, pivot, trim flags, seed and the read-only names) reach shape state
// that comes with the shape operations; until then they fail the run.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"

#include "core/attributestore/AttributeStore.h"
#include "core/derivation/DerivationContext.h"
#include "core/shapes/Shape.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <stdexcept>

namespace {

bool isMaterialName(const std::wstring& name) {
  return name.compare(0, 9, L"material.") == 0;
}

template <std::size_t N> bool isOneOf(const std::wstring& name, const std::array<const wchar_t*, N>& names) {
  return std::any_of(names.begin(), names.end(), [&](const wchar_t* candidate) { return name == candidate; });
}

const std::array<const wchar_t*, 28> BUILTIN_FLOAT_NAMES = {L"scope.tx",
                                                            L"scope.ty",
                                                            L"scope.tz",
                                                            L"scope.sx",
                                                            L"scope.sy",
                                                            L"scope.sz",
                                                            L"scope.rx",
                                                            L"scope.ry",
                                                            L"scope.rz",
                                                            L"pivot.px",
                                                            L"pivot.py",
                                                            L"pivot.pz",
                                                            L"pivot.ox",
                                                            L"pivot.oy",
                                                            L"pivot.oz",
                                                            L"seedian",
                                                            L"comp.index",
                                                            L"comp.total",
                                                            L"initialShape.origin.px",
                                                            L"initialShape.origin.py",
                                                            L"initialShape.origin.pz",
                                                            L"initialShape.origin.ox",
                                                            L"initialShape.origin.oy",
                                                            L"initialShape.origin.oz",
                                                            L"scope.elevation",
                                                            L"split.index",
                                                            L"split.total",
                                                            L"uid"};
const std::array<const wchar_t*, 4> BUILTIN_STRING_NAMES = {L"comp.sel", L"initialShape.name",
                                                            L"initialShape.startRule", L"initialShape.symbol"};
const std::array<const wchar_t*, 2> BUILTIN_BOOL_NAMES = {L"trim.horizontal", L"trim.vertical"};

} // namespace

template <typename Write> void Processor::writeAttribute(const GC::StringPtr& name, int32_t type, Write write) {
  const bool bracket = mSRTracker != nullptr && !mSRTracker->mApplying;
  if (bracket)
    mSRTracker->pushNode(5);
  Shape* shape = mShapeStack.top(false);
  AttributeStore& store = attributeStore();
  std::shared_ptr<AttributeStore::AttrIndexSet> copy;
  {
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    const int32_t id = store.getAttributeId(*name, type);
    const AttributeStore::AttrIndexSetPtr& current = shape->mAttrIndexSet;
    copy = current != nullptr ? std::make_shared<AttributeStore::AttrIndexSet>(*current)
                              : std::make_shared<AttributeStore::AttrIndexSet>();
    write(store, copy->list(type), id);
  }
  shape->setAttrIndexSet(std::move(copy));
  if (mAccessRecorder != nullptr && !mAccessRecorder->mRecords.empty())
    mAccessRecorder->completeWrite(store.getAttributeIdOrThrow(*name));
  if (bracket) {
    mSRTracker->recordAttributeAccess(name, 1);
    mSRTracker->pushNode(0);
  }
}

void Processor::setBoolAttribute(const GC::StringPtr& name, bool value) {
  if (isMaterialName(*name) || isOneOf(*name, BUILTIN_BOOL_NAMES))
    throw std::runtime_error("not implemented: Processor::setBoolAttribute (built-in name)");
  writeAttribute(name, 1, [value](AttributeStore& store, std::vector<int32_t>& list, int32_t id) {
    store.setBool(list, id, value);
  });
}

void Processor::setFloatAttribute(const GC::StringPtr& name, double value) {
  if (isMaterialName(*name) || isOneOf(*name, BUILTIN_FLOAT_NAMES))
    throw std::runtime_error("not implemented: Processor::setFloatAttribute (built-in name)");
  writeAttribute(name, 2, [value](AttributeStore& store, std::vector<int32_t>& list, int32_t id) {
    store.setFloat(list, id, value);
  });
}

void Processor::setStringAttribute(const GC::StringPtr& name, const GC::StringPtr& value) {
  if (isMaterialName(*name) || isOneOf(*name, BUILTIN_STRING_NAMES))
    throw std::runtime_error("not implemented: Processor::setStringAttribute (built-in name)");
  writeAttribute(name, 3, [&value](AttributeStore& store, std::vector<int32_t>& list, int32_t id) {
    store.addValue(list, id, value);
  });
}
