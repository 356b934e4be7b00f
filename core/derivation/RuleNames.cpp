//===- core/derivation/RuleNames.cpp - Texts naming a shape's rule --------===//
#include "core/derivation/RuleNames.h"

#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"

#include <algorithm>

namespace {

void showDollarsAsDots(std::wstring& text, size_t from) {
  std::replace(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(), L'$', L'.');
}

} // namespace

std::wstring formatRuleNameStyled(const Shape& shape) {
  if (shape.mRule == nullptr)
    return std::wstring();
  const std::wstring& ruleName = shape.mRule->mName;
  const size_t style = ruleName.find(L'$');
  std::wstring name = ruleName;
  if (shape.mRuleOwner)
    applyImportPrefix(*shape.mRuleOwner, name);
  // The style's own '$' stays; a name without style shows every '$' as '.'.
  showDollarsAsDots(name, style == std::wstring::npos ? 0 : style + 1);
  return name;
}

std::wstring formatRuleName(const Shape& shape) {
  if (shape.mRule == nullptr)
    return std::wstring();
  const std::wstring& ruleName = shape.mRule->mName;
  const size_t style = ruleName.find(L'$');
  std::wstring name = style == std::wstring::npos ? ruleName : ruleName.substr(style + 1);
  // The style is gone before the prefix is placed, so a one-part name gets
  // the prefix in front and a nested one after its first part.
  if (shape.mRuleOwner)
    applyImportPrefix(*shape.mRuleOwner, name);
  showDollarsAsDots(name, 0);
  return name;
}

std::wstring formatRuleParameters(const Shape& shape) {
  if (shape.mRule == nullptr)
    return std::wstring();
  const SRB::Method& rule = *shape.mRule;
  std::wstring text = L"(";
  const size_t count = rule.mArgumentCount > 0 ? static_cast<size_t>(rule.mArgumentCount) : 0;
  for (size_t p = rule.mIsStatic ? 0 : 1; p < count; ++p) {
    const int32_t type = p < rule.mLocalKinds.size() ? rule.mLocalKinds[p] : -1;
    if (type == 0) {
      text += L'b';
    } else if (type == 1) {
      text += L'f';
    } else if (type == 2) {
      const int32_t element = p < rule.mArrayElementKinds.size() ? rule.mArrayElementKinds[p] : -1;
      text += element == 0 ? L'B' : element == 1 ? L'F' : element == 2 ? L'S' : L's';
    }
  }
  text += L')';
  return text;
}
