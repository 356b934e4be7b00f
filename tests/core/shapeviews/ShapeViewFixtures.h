//===- tests/core/shapeviews/ShapeViewFixtures.h - Records with rule attributes ===//
#ifndef VRD_TESTS_CORE_SHAPES_SHAPEVIEWFIXTURES_H
#define VRD_TESTS_CORE_SHAPES_SHAPEVIEWFIXTURES_H

#include "core/attributestore/AttributeStoreTestSupport.h"
#include "core/derivation/ShapeTreeFixtures.h"
#include "core/shapeviews/ShapeImpl.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// A rule-language array of \p elements in \p rows rows.
template <typename E> std::shared_ptr<GC::Array<E>> array(std::vector<E> elements, uint64_t rows) {
  return std::make_shared<GC::Array<E>>(std::make_shared<std::vector<E>>(std::move(elements)), rows);
}

inline GC::StringPtr text(const std::wstring& s) {
  return std::make_shared<std::wstring>(s);
}

// A root record with one value of each declared kind, registered in the
// store in this order: "h" (a declared float without a value here), "b",
// "f", "s", a bool array of one row, a float array of three rows, a string
// array of one row, and a string that the rule class does not declare.
struct DeclaredKinds {
  DeclaredKinds() {
    context->mRuleClass = std::make_shared<SRB>();
    context->mRuleClass->mCompilerVersion = {2, 10};
    context->mRuleClass->mAttributeTypes = {{L"b", 1},  {L"f", 2},  {L"s", 3}, {L"ba", 4},
                                            {L"fa", 5}, {L"sa", 6}, {L"h", 2}};
    AttributeStore& store = context->mAttributeStore;
    SetPtr set = writeFloat(store, nullptr, L"h", 1.0);
    set = std::make_shared<AttributeStore::AttrIndexSet>(); // "h" stays registered, without a value here
    set = writeAttribute(store, set, L"b", ATTRIBUTE_BOOL, true);
    set = writeFloat(store, set, L"f", 2.5);
    set = writeAttribute(store, set, L"s", ATTRIBUTE_STRING, stored);
    set = writeAttribute(store, set, L"ba", ATTRIBUTE_BOOL_ARRAY, array<unsigned char>({1, 0, 1}, 1));
    set = writeAttribute(store, set, L"fa", ATTRIBUTE_FLOAT_ARRAY, array<double>({1, 2, 3}, 3));
    set = writeAttribute(store, set, L"sa", ATTRIBUTE_STRING_ARRAY, array<GC::StringPtr>({text(L"x"), text(L"y")}, 1));
    set = writeAttribute(store, set, L"/pk/styleName", ATTRIBUTE_STRING, text(L"hidden"));
    context->mRootShape->setAttrIndexSet(set);
    view = std::make_shared<vrdx::ShapeImpl>(context->mRootShape.get(), context, nullptr);
  }

  GC::StringPtr stored = text(L"stored");
  std::shared_ptr<DerivationContext> context = makeDerivationContext();
  std::shared_ptr<vrdx::ShapeImpl> view;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_SHAPES_SHAPEVIEWFIXTURES_H
