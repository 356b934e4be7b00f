//===- core/derivation/RuleNames.h - Texts naming a shape's rule ----------===//
//
// The names by which logs, encoders and the host see the rule a shape is
// derived with. Compiled names carry the style before the first '$' and use
// '$' between further parts; shown names use '.' there. Each function reads
// only the shape's rule and rule owner, so it may run on any thread while
// the shape tree is not being changed.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_RULENAMES_H
#define VRD_CORE_DERIVATION_RULENAMES_H

#include <string>

class Shape;

/// The rule name with its style: the owner's import prefix placed after the
/// first '$', every later '$' shown as '.' ("Default$lib.Parcel.Side"). Empty
/// without a rule.
std::wstring formatRuleNameStyled(const Shape& shape);
/// The rule name without its style, the import prefix placed after the
/// first '$' of what is left (else in front), every '$' shown as '.'. Empty
/// without a rule.
std::wstring formatRuleName(const Shape& shape);
/// The parameter types in parentheses, one letter each: 'b' bool, 'f'
/// float, 's' string, 'B', 'F', 'S' their arrays ("(fsF)"); the implicit
/// first parameter of a non-static rule is left out. Empty without a rule.
std::wstring formatRuleParameters(const Shape& shape);

#endif // VRD_CORE_DERIVATION_RULENAMES_H
