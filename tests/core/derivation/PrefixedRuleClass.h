//===- tests/core/derivation/PrefixedRuleClass.h - Rule owners with prefix ===//
#ifndef VRD_TESTS_CORE_DERIVATION_PREFIXEDRULECLASS_H
#define VRD_TESTS_CORE_DERIVATION_PREFIXEDRULECLASS_H

#include "core/rules/SRB.h"

#include <memory>
#include <string>

namespace vrdtest {

/// A rule class whose objects carry an import prefix field.
struct PrefixedRuleClass {
  PrefixedRuleClass() {
    auto field = std::make_unique<SRB::Field>();
    field->mKind = 3;
    field->mName = L"_$importPrefix";
    model.mFieldIndex[field->mName] = 0;
    model.mFields.push_back(std::move(field));
  }
  /// An object of the class with \p prefix in its field.
  std::shared_ptr<Object> owner(const std::wstring& prefix) {
    auto object = std::make_shared<Object>(&model);
    object->mReferences[model.findField(L"_$importPrefix")] = std::make_shared<std::wstring>(prefix);
    return object;
  }
  SRB model;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_DERIVATION_PREFIXEDRULECLASS_H
