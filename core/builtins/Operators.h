//===- core/builtins/Operators.h - Concatenation, comparison, elementwise -===//
//
// The operator builtins over strings and arrays. Operands are never changed;
// results are new values except where a function says it hands on an operand.
// Elementwise forms over two arrays throw std::runtime_error "Array
// dimensions do not match: ..." before allocating; an empty array operand
// gives the shared empty array of the result type. Scalar-first forms keep the
// call's operand order.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_BUILTINS_OPERATORS_H
#define VRD_CORE_BUILTINS_OPERATORS_H

#include "core/values/Array.h"

namespace GC {

// _$add: the text of left followed by the text of right. Two strings: an
// empty operand hands back the other operand itself.
StringPtr add(const StringPtr& left, const StringPtr& right);
StringPtr add(const StringPtr& left, double right);
StringPtr add(double left, const StringPtr& right);
StringPtr add(const StringPtr& left, bool right);
StringPtr add(bool left, const StringPtr& right);
StringPtr add(const StringPtr& left, const FloatArrayPtr& right);
StringPtr add(const StringPtr& left, const BoolArrayPtr& right);
StringPtr add(const StringPtr& left, const StringArrayPtr& right);
StringPtr add(const FloatArrayPtr& left, const StringPtr& right);
StringPtr add(const BoolArrayPtr& left, const StringPtr& right);
StringPtr add(const StringArrayPtr& left, const StringPtr& right);

// Whole-value comparisons. Strings in code-unit order. Arrays: equal when
// shape and every element are equal (IEEE for floats); lt compares row by row
// up to the shorter row, then by column count, then by row count. leq, gt and
// geq derive from lt and eq, so they differ from swapped operands for NaN.
bool lt(const StringPtr& a, const StringPtr& b);
bool leq(const StringPtr& a, const StringPtr& b);
bool gt(const StringPtr& a, const StringPtr& b);
bool geq(const StringPtr& a, const StringPtr& b);
bool eq(const StringPtr& a, const StringPtr& b);
bool neq(const StringPtr& a, const StringPtr& b);
bool lt(const FloatArrayPtr& a, const FloatArrayPtr& b);
bool leq(const FloatArrayPtr& a, const FloatArrayPtr& b);
bool gt(const FloatArrayPtr& a, const FloatArrayPtr& b);
bool geq(const FloatArrayPtr& a, const FloatArrayPtr& b);
bool eq(const FloatArrayPtr& a, const FloatArrayPtr& b);
bool neq(const FloatArrayPtr& a, const FloatArrayPtr& b);
bool lt(const StringArrayPtr& a, const StringArrayPtr& b);
bool leq(const StringArrayPtr& a, const StringArrayPtr& b);
bool gt(const StringArrayPtr& a, const StringArrayPtr& b);
bool geq(const StringArrayPtr& a, const StringArrayPtr& b);
bool eq(const StringArrayPtr& a, const StringArrayPtr& b);
bool neq(const StringArrayPtr& a, const StringArrayPtr& b);
bool eq(const BoolArrayPtr& a, const BoolArrayPtr& b);
bool neq(const BoolArrayPtr& a, const BoolArrayPtr& b);

// Elementwise IEEE arithmetic; dotRem is fmod; dotSub of one array flips
// every sign bit.
FloatArrayPtr dotAdd(const FloatArrayPtr& a, const FloatArrayPtr& b);
FloatArrayPtr dotAdd(const FloatArrayPtr& a, double b);
FloatArrayPtr dotAdd(double a, const FloatArrayPtr& b);
FloatArrayPtr dotSub(const FloatArrayPtr& a, const FloatArrayPtr& b);
FloatArrayPtr dotSub(const FloatArrayPtr& a, double b);
FloatArrayPtr dotSub(double a, const FloatArrayPtr& b);
FloatArrayPtr dotSub(const FloatArrayPtr& a);
FloatArrayPtr dotMul(const FloatArrayPtr& a, const FloatArrayPtr& b);
FloatArrayPtr dotMul(const FloatArrayPtr& a, double b);
FloatArrayPtr dotMul(double a, const FloatArrayPtr& b);
FloatArrayPtr dotDiv(const FloatArrayPtr& a, const FloatArrayPtr& b);
FloatArrayPtr dotDiv(const FloatArrayPtr& a, double b);
FloatArrayPtr dotDiv(double a, const FloatArrayPtr& b);
FloatArrayPtr dotRem(const FloatArrayPtr& a, const FloatArrayPtr& b);
FloatArrayPtr dotRem(const FloatArrayPtr& a, double b);
FloatArrayPtr dotRem(double a, const FloatArrayPtr& b);

// Elementwise concatenation, each element as the scalar add of the same two
// types (so a string element joined with "" is shared).
StringArrayPtr dotAdd(const StringArrayPtr& a, bool b);
StringArrayPtr dotAdd(const StringArrayPtr& a, double b);
StringArrayPtr dotAdd(const StringArrayPtr& a, const StringPtr& b);
StringArrayPtr dotAdd(const StringArrayPtr& a, const BoolArrayPtr& b);
StringArrayPtr dotAdd(const StringArrayPtr& a, const FloatArrayPtr& b);
StringArrayPtr dotAdd(const StringArrayPtr& a, const StringArrayPtr& b);
StringArrayPtr dotAdd(bool a, const StringArrayPtr& b);
StringArrayPtr dotAdd(double a, const StringArrayPtr& b);
StringArrayPtr dotAdd(const StringPtr& a, const StringArrayPtr& b);
StringArrayPtr dotAdd(const BoolArrayPtr& a, const StringArrayPtr& b);
StringArrayPtr dotAdd(const FloatArrayPtr& a, const StringArrayPtr& b);
StringArrayPtr dotAdd(const BoolArrayPtr& a, const StringPtr& b);
StringArrayPtr dotAdd(const FloatArrayPtr& a, const StringPtr& b);
StringArrayPtr dotAdd(const StringPtr& a, const BoolArrayPtr& b);
StringArrayPtr dotAdd(const StringPtr& a, const FloatArrayPtr& b);

// Elementwise logic over 0/1 elements.
BoolArrayPtr dotNot(const BoolArrayPtr& a);
BoolArrayPtr dotAnd(const BoolArrayPtr& a, const BoolArrayPtr& b);
BoolArrayPtr dotAnd(const BoolArrayPtr& a, bool b);
BoolArrayPtr dotAnd(bool a, const BoolArrayPtr& b);
BoolArrayPtr dotOr(const BoolArrayPtr& a, const BoolArrayPtr& b);
BoolArrayPtr dotOr(const BoolArrayPtr& a, bool b);
BoolArrayPtr dotOr(bool a, const BoolArrayPtr& b);

// Elementwise comparisons: IEEE for floats (false with a NaN, except neq),
// code-unit order for strings, value equality for bools.
#define VRD_GC_DECLARE_DOT_ORDER(name)                                                                                 \
  BoolArrayPtr name(const FloatArrayPtr& a, const FloatArrayPtr& b);                                                   \
  BoolArrayPtr name(const FloatArrayPtr& a, double b);                                                                 \
  BoolArrayPtr name(double a, const FloatArrayPtr& b);                                                                 \
  BoolArrayPtr name(const StringArrayPtr& a, const StringArrayPtr& b);                                                 \
  BoolArrayPtr name(const StringArrayPtr& a, const StringPtr& b);                                                      \
  BoolArrayPtr name(const StringPtr& a, const StringArrayPtr& b);
#define VRD_GC_DECLARE_DOT_EQUALITY(name)                                                                              \
  VRD_GC_DECLARE_DOT_ORDER(name)                                                                                       \
  BoolArrayPtr name(const BoolArrayPtr& a, const BoolArrayPtr& b);                                                     \
  BoolArrayPtr name(const BoolArrayPtr& a, bool b);                                                                    \
  BoolArrayPtr name(bool a, const BoolArrayPtr& b);

VRD_GC_DECLARE_DOT_ORDER(dotLt)
VRD_GC_DECLARE_DOT_ORDER(dotLeq)
VRD_GC_DECLARE_DOT_ORDER(dotGt)
VRD_GC_DECLARE_DOT_ORDER(dotGeq)
VRD_GC_DECLARE_DOT_EQUALITY(dotEq)
VRD_GC_DECLARE_DOT_EQUALITY(dotNeq)

#undef VRD_GC_DECLARE_DOT_EQUALITY
#undef VRD_GC_DECLARE_DOT_ORDER

} // namespace GC

#endif // VRD_CORE_BUILTINS_OPERATORS_H
