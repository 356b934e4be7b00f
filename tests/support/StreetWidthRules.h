//===- support/StreetWidthRules.h - A rule class with a street-width function ===//
//
// Street selectors are asked of the running style's street-width function.
// A hidden one without the initial shape's widths means no selectors; a
// public one is always run.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_STREETWIDTHRULES_H
#define VRD_TESTS_SUPPORT_STREETWIDTHRULES_H

#include "core/rules/SRB.h"

#include <memory>
#include <string>

namespace vrdtest {

/// Rules whose only method is \p style$streetWidth(D)D, public or not.
inline std::shared_ptr<SRB> streetWidthRules(const std::wstring& style, bool isPublic) {
  auto rules = std::make_shared<SRB>();
  auto method = std::make_unique<SRB::Method>();
  method->mName = style + L"$streetWidth";
  method->mDescriptor = L"(D)D";
  method->mIsPublic = isPublic;
  rules->mMethodIndex[style + L"$streetWidth(D)D"] = 0;
  rules->mMethods.push_back(std::move(method));
  return rules;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_STREETWIDTHRULES_H
