//===- core/builtins/Operators.cpp - Concatenation, comparison, elementwise ===//
#include "core/builtins/Operators.h"

#include "core/builtins/Elementwise.h"
#include "core/values/ValueText.h"

#include <cmath>

namespace GC {

namespace {

// Element comparisons shared by the whole-value and elementwise forms. A bool
// element is an unsigned char 0/1.
struct Less {
  // A NaN on either side gives false, here and in the other ordering comparisons. Since -0 and 0
  // compare equal, -0 < 0 is false too.
  bool operator()(double a, double b) const { return a < b; }
  // Both pointers are dereferenced, so neither may be null. The characters decide, not the
  // addresses, and a proper prefix sorts first: "ab" is less than "abc".
  bool operator()(const StringPtr& a, const StringPtr& b) const { return a->compare(*b) < 0; }
};
struct LessEqual {
  bool operator()(double a, double b) const { return a <= b; }
  bool operator()(const StringPtr& a, const StringPtr& b) const { return a->compare(*b) <= 0; }
};
struct Greater {
  bool operator()(double a, double b) const { return a > b; }
  bool operator()(const StringPtr& a, const StringPtr& b) const { return a->compare(*b) > 0; }
};
struct GreaterEqual {
  bool operator()(double a, double b) const { return a >= b; }
  bool operator()(const StringPtr& a, const StringPtr& b) const { return a->compare(*b) >= 0; }
};
// Decides equality for arraysEqual and arrayLess as well as for the elementwise dotEq. A NaN
// equals nothing, not even itself, while -0 equals 0.
struct Equal {
  bool operator()(double a, double b) const { return a == b; }
  // Compares the raw bytes, so it relies on true being stored as exactly 1: a byte of 2 would
  // differ from a byte of 1 although both are non-zero.
  bool operator()(unsigned char a, unsigned char b) const { return a == b; }
  bool operator()(const StringPtr& a, const StringPtr& b) const { return *a == *b; }
};
// The exact opposite of Equal for each operand pair, so a NaN on either side gives true.
struct NotEqual {
  bool operator()(double a, double b) const { return a != b; }
  bool operator()(unsigned char a, unsigned char b) const { return a != b; }
  bool operator()(const StringPtr& a, const StringPtr& b) const { return *a != *b; }
};

} // namespace

// --- _$add -------------------------------------------------------------------

template <typename L, typename R> static StringPtr concatTexts(const L& left, const R& right) {
  // A fresh string is built, so neither operand is touched. The two hints only size the
  // reservation, to spare reallocation while appending; a hint that is too small costs time but
  // does not change the text.
  auto s = std::make_shared<std::wstring>();
  s->reserve(valueTextHint(left) + valueTextHint(right));
  appendValueText(*s, left);
  appendValueText(*s, right);
  return s;
}

// Handing back an operand avoids a copy, but the result may then be the same object as left or
// right, so a caller must not modify it in place. With both empty, right is returned.
StringPtr add(const StringPtr& left, const StringPtr& right) {
  if (left->empty())
    return right;
  if (right->empty())
    return left;
  return concatTexts(left, right);
}
// There is no shortcut for an empty string here: the number still has to be turned into text, so
// the result is a new string even when left is empty.
StringPtr add(const StringPtr& left, double right) {
  return concatTexts(left, right);
}
StringPtr add(double left, const StringPtr& right) {
  return concatTexts(left, right);
}
// The bool overloads must stay beside the double ones. Without them a bool argument would silently
// convert to double and be appended as a number.
StringPtr add(const StringPtr& left, bool right) {
  return concatTexts(left, right);
}
StringPtr add(bool left, const StringPtr& right) {
  return concatTexts(left, right);
}
// The array is first turned into text as a whole by toString, and that text is then joined as one
// piece. Joining element by element is the job of dotAdd.
StringPtr add(const StringPtr& left, const FloatArrayPtr& right) {
  return concatTexts(left, right->toString());
}
StringPtr add(const StringPtr& left, const BoolArrayPtr& right) {
  return concatTexts(left, right->toString());
}
StringPtr add(const StringPtr& left, const StringArrayPtr& right) {
  return concatTexts(left, right->toString());
}
StringPtr add(const FloatArrayPtr& left, const StringPtr& right) {
  return concatTexts(left->toString(), right);
}
StringPtr add(const BoolArrayPtr& left, const StringPtr& right) {
  return concatTexts(left->toString(), right);
}
StringPtr add(const StringArrayPtr& left, const StringPtr& right) {
  return concatTexts(left->toString(), right);
}

// --- whole-value comparisons -------------------------------------------------

bool lt(const StringPtr& a, const StringPtr& b) {
  return a->compare(*b) < 0;
}
bool leq(const StringPtr& a, const StringPtr& b) {
  return a->compare(*b) <= 0;
}
bool gt(const StringPtr& a, const StringPtr& b) {
  return a->compare(*b) > 0;
}
bool geq(const StringPtr& a, const StringPtr& b) {
  return a->compare(*b) >= 0;
}
bool eq(const StringPtr& a, const StringPtr& b) {
  return *a == *b;
}
bool neq(const StringPtr& a, const StringPtr& b) {
  return *a != *b;
}

// The shape is checked before the elements, so the flat index i means the same row and column in
// both arrays. A 1x4 and a 2x2 array differ even when their four elements match. An array holding
// a NaN is not equal even to itself; two empty arrays of the same shape are equal.
template <typename T> static bool arraysEqual(const Array<T>& a, const Array<T>& b) {
  if (a.rows() != b.rows() || a.columns() != b.columns())
    return false;
  const std::size_t n = a.size();
  for (std::size_t i = 0; i < n; ++i)
    if (!Equal()(a[i], b[i]))
      return false;
  return true;
}

// The first unequal element in the shared columns decides, otherwise the shape does. For the rows
// [1, 2] and [1, 3], 2 < 3 gives true. An element pair with a NaN counts as unequal and Less then
// answers false, so the result is false in both directions.
template <typename T> static bool arrayLess(const Array<T>& a, const Array<T>& b) {
  const std::uint64_t rows = std::min(a.rows(), b.rows());
  const std::uint64_t columns = std::min(a.columns(), b.columns());
  for (std::uint64_t r = 0; r < rows; ++r) {
    for (std::uint64_t c = 0; c < columns; ++c) {
      const T& x = a.at(r, c);
      const T& y = b.at(r, c);
      if (!Equal()(x, y))
        return Less()(x, y);
    }
    // Tested inside the row loop, so differing column counts are settled after the first row and
    // later rows are compared only between arrays of equal width. Two rows of [1, 2] are less than
    // the single row [1, 2, 3], although there are more of them.
    if (a.columns() != b.columns())
      return a.columns() < b.columns();
  }
  // Reached when all shared rows are equal, or when one array has no rows; the array with fewer
  // rows is then the smaller one.
  return a.rows() < b.rows();
}

// All six answers come from arrayLess and arraysEqual, so leq and gt may walk the arrays twice.
// The negations matter for NaN: with [NaN] and [1], lt and leq are false while gt and geq are
// true, and swapping the operands gives the same four answers. Rewriting gt(a, b) as lt(b, a)
// would therefore change results.
#define VRD_GC_DEFINE_ARRAY_ORDER(Ptr)                                                                                 \
  bool lt(const Ptr& a, const Ptr& b) {                                                                                \
    return arrayLess(*a, *b);                                                                                          \
  }                                                                                                                    \
  bool leq(const Ptr& a, const Ptr& b) {                                                                               \
    return arrayLess(*a, *b) || arraysEqual(*a, *b);                                                                   \
  }                                                                                                                    \
  bool gt(const Ptr& a, const Ptr& b) {                                                                                \
    return !arrayLess(*a, *b) && !arraysEqual(*a, *b);                                                                 \
  }                                                                                                                    \
  bool geq(const Ptr& a, const Ptr& b) {                                                                               \
    return !arrayLess(*a, *b);                                                                                         \
  }                                                                                                                    \
  bool eq(const Ptr& a, const Ptr& b) {                                                                                \
    return arraysEqual(*a, *b);                                                                                        \
  }                                                                                                                    \
  bool neq(const Ptr& a, const Ptr& b) {                                                                               \
    return !arraysEqual(*a, *b);                                                                                       \
  }

// Only float and string arrays get an ordering. Bool arrays have just the eq and neq defined
// below, and Less has no overload for their bytes.
VRD_GC_DEFINE_ARRAY_ORDER(FloatArrayPtr)
VRD_GC_DEFINE_ARRAY_ORDER(StringArrayPtr)
#undef VRD_GC_DEFINE_ARRAY_ORDER

bool eq(const BoolArrayPtr& a, const BoolArrayPtr& b) {
  return arraysEqual(*a, *b);
}
bool neq(const BoolArrayPtr& a, const BoolArrayPtr& b) {
  return !arraysEqual(*a, *b);
}

// --- elementwise arithmetic --------------------------------------------------

namespace {

struct Plus {
  double operator()(double a, double b) const { return a + b; }
};
struct Minus {
  double operator()(double a, double b) const { return a - b; }
};
struct Times {
  double operator()(double a, double b) const { return a * b; }
};
// Dividing by zero follows IEEE rules and does not throw: 1 / 0 gives infinity and 0 / 0 gives
// NaN.
struct Divide {
  double operator()(double a, double b) const { return a / b; }
};
// The result takes the sign of the dividend: fmod(-7, 3) is -1, not 2. A zero divisor gives NaN.
struct Remainder {
  double operator()(double a, double b) const { return std::fmod(a, b); }
};

} // namespace

// One array with each other operand kind, in the call's operand order.
template <typename R, typename A, typename B, typename Op>
static std::shared_ptr<Array<R>> combine(const std::shared_ptr<Array<A>>& a, const std::shared_ptr<Array<B>>& b,
                                         Op op) {
  // Two arrays match all three combine templates. This one is chosen because it is the most
  // specialised; without it such a call would be ambiguous between the two scalar forms. Callers
  // name only R, the result element type, and the rest is deduced.
  return zipElements<R>(a, b, op);
}
template <typename R, typename A, typename S, typename Op>
static std::shared_ptr<Array<R>> combine(const std::shared_ptr<Array<A>>& a, const S& s, Op op) {
  // S is whatever is not an array: a double, a byte, a bool or a StringPtr. The scalar is captured
  // by reference, which holds because it outlives the mapElements call.
  return mapElements<R>(a, [&](const A& x) { return op(x, s); });
}
template <typename R, typename S, typename B, typename Op>
static std::shared_ptr<Array<R>> combine(const S& s, const std::shared_ptr<Array<B>>& b, Op op) {
  // The scalar stays on the left, which matters for operations that do not commute: dotSub(10, [3,
  // 4]) gives [7, 6], and dotDiv(1, [4]) gives [0.25].
  return mapElements<R>(b, [&](const B& x) { return op(s, x); });
}

// Defines the array-array, array-scalar and scalar-array forms of one operation. The three bodies
// look alike, but the operand types pick a different combine overload in each.
#define VRD_GC_DEFINE_FLOAT_OP(name, Op)                                                                               \
  FloatArrayPtr name(const FloatArrayPtr& a, const FloatArrayPtr& b) {                                                 \
    return combine<double>(a, b, Op());                                                                                \
  }                                                                                                                    \
  FloatArrayPtr name(const FloatArrayPtr& a, double b) {                                                               \
    return combine<double>(a, b, Op());                                                                                \
  }                                                                                                                    \
  FloatArrayPtr name(double a, const FloatArrayPtr& b) {                                                               \
    return combine<double>(a, b, Op());                                                                                \
  }

// These dotAdd overloads do arithmetic on floats. Once a string or string array is involved,
// overload resolution picks the concatenating dotAdd forms further down.
VRD_GC_DEFINE_FLOAT_OP(dotAdd, Plus)
VRD_GC_DEFINE_FLOAT_OP(dotSub, Minus)
VRD_GC_DEFINE_FLOAT_OP(dotMul, Times)
VRD_GC_DEFINE_FLOAT_OP(dotDiv, Divide)
VRD_GC_DEFINE_FLOAT_OP(dotRem, Remainder)
#undef VRD_GC_DEFINE_FLOAT_OP

FloatArrayPtr dotSub(const FloatArrayPtr& a) {
  // Negation is not the same as subtracting from zero: -x turns 0 into -0, whereas 0 - 0 gives 0.
  return mapElements<double>(a, [](double x) { return -x; });
}

// --- elementwise concatenation ----------------------------------------------

namespace {

// The scalar add of two element values; bool elements are 0/1 bytes.
struct Concat {
  // Turns a stored byte back into a bool so that add picks its bool overload. A plain unsigned
  // char would convert equally well to bool and to double, making the call ambiguous. The template
  // below passes other types through unchanged, including a scalar that is already a bool.
  static bool asBool(unsigned char b) { return b != 0; }
  template <typename T> static const T& asBool(const T& x) { return x; }
  template <typename L, typename R> StringPtr operator()(const L& left, const R& right) const {
    // The scalar add overloads do the work, so their rules carry over to each element: two strings
    // of which one is empty yield the other string object itself, not a copy.
    return add(asBool(left), asBool(right));
  }
};

} // namespace

// The bool reaches Concat as a real bool, not as a byte, and is joined after each element of a.
StringArrayPtr dotAdd(const StringArrayPtr& a, bool b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(const StringArrayPtr& a, double b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(const StringArrayPtr& a, const StringPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(const StringArrayPtr& a, const BoolArrayPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(const StringArrayPtr& a, const FloatArrayPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
// Pairs elements at the same position, so ["a", ""] with ["x", "y"] gives ["ax", "y"]. The second
// result is the very string held by b, so the result array can share strings with both operands.
StringArrayPtr dotAdd(const StringArrayPtr& a, const StringArrayPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(bool a, const StringArrayPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(double a, const StringArrayPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(const StringPtr& a, const StringArrayPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
// The elements of a are bytes, which Concat turns into bools before joining, so they read as bools
// rather than as numbers in the result.
StringArrayPtr dotAdd(const BoolArrayPtr& a, const StringArrayPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(const FloatArrayPtr& a, const StringArrayPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(const BoolArrayPtr& a, const StringPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(const FloatArrayPtr& a, const StringPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
// With no string array among the operands, the result still is one: the single string is put
// before the text of each element.
StringArrayPtr dotAdd(const StringPtr& a, const BoolArrayPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}
StringArrayPtr dotAdd(const StringPtr& a, const FloatArrayPtr& b) {
  return combine<StringPtr>(a, b, Concat());
}

// --- elementwise logic -------------------------------------------------------

namespace {

// Treats each non-zero byte as true but answers exactly 0 or 1, which keeps results comparable by
// the byte-wise Equal.
struct And {
  unsigned char operator()(unsigned char a, unsigned char b) const { return (a != 0 && b != 0) ? 1 : 0; }
};
struct Or {
  unsigned char operator()(unsigned char a, unsigned char b) const { return (a != 0 || b != 0) ? 1 : 0; }
};

// Wraps a bool-answering comparison so it yields BoolArray elements.
template <typename Cmp> struct AsElement {
  template <typename L, typename R> unsigned char operator()(const L& a, const R& b) const {
    // Cmp is picked by the element types, so one wrapper serves floats, strings and bool bytes.
    // The bool answer becomes the 0 or 1 that a BoolArray stores.
    return Cmp()(a, b) ? 1 : 0;
  }
};

} // namespace

BoolArrayPtr dotNot(const BoolArrayPtr& a) {
  // The explicit return type makes the lambda yield the array's element type; the conditional
  // alone would have type int. A non-zero byte becomes 0 and a zero byte becomes 1.
  return mapElements<unsigned char>(a, [](unsigned char x) -> unsigned char { return x != 0 ? 0 : 1; });
}

// The cast gives a scalar bool the same 0 or 1 byte form as the elements, so Op sees two operands
// of one type. For example, dotAnd([1, 0], true) gives [1, 0], and dotOr with the same operands
// gives [1, 1].
#define VRD_GC_DEFINE_BOOL_OP(name, Op)                                                                                \
  BoolArrayPtr name(const BoolArrayPtr& a, const BoolArrayPtr& b) {                                                    \
    return combine<unsigned char>(a, b, Op());                                                                         \
  }                                                                                                                    \
  BoolArrayPtr name(const BoolArrayPtr& a, bool b) {                                                                   \
    return combine<unsigned char>(a, static_cast<unsigned char>(b), Op());                                             \
  }                                                                                                                    \
  BoolArrayPtr name(bool a, const BoolArrayPtr& b) {                                                                   \
    return combine<unsigned char>(static_cast<unsigned char>(a), b, Op());                                             \
  }

// The dotEq and dotNeq forms made here cover bool arrays only; those for floats and strings come
// from the comparison macro below, under the same names.
VRD_GC_DEFINE_BOOL_OP(dotAnd, And)
VRD_GC_DEFINE_BOOL_OP(dotOr, Or)
VRD_GC_DEFINE_BOOL_OP(dotEq, AsElement<Equal>)
VRD_GC_DEFINE_BOOL_OP(dotNeq, AsElement<NotEqual>)
#undef VRD_GC_DEFINE_BOOL_OP

// --- elementwise comparisons -------------------------------------------------

#define VRD_GC_DEFINE_DOT_ORDER(name, Cmp)                                                                             \
  BoolArrayPtr name(const FloatArrayPtr& a, const FloatArrayPtr& b) {                                                  \
    return combine<unsigned char>(a, b, AsElement<Cmp>());                                                             \
  }                                                                                                                    \
  BoolArrayPtr name(const FloatArrayPtr& a, double b) {                                                                \
    return combine<unsigned char>(a, b, AsElement<Cmp>());                                                             \
  }                                                                                                                    \
  BoolArrayPtr name(double a, const FloatArrayPtr& b) {                                                                \
    return combine<unsigned char>(a, b, AsElement<Cmp>());                                                             \
  }                                                                                                                    \
  BoolArrayPtr name(const StringArrayPtr& a, const StringArrayPtr& b) {                                                \
    return combine<unsigned char>(a, b, AsElement<Cmp>());                                                             \
  }                                                                                                                    \
  BoolArrayPtr name(const StringArrayPtr& a, const StringPtr& b) {                                                     \
    return combine<unsigned char>(a, b, AsElement<Cmp>());                                                             \
  }                                                                                                                    \
  BoolArrayPtr name(const StringPtr& a, const StringArrayPtr& b) {                                                     \
    return combine<unsigned char>(a, b, AsElement<Cmp>());                                                             \
  }

VRD_GC_DEFINE_DOT_ORDER(dotLt, Less)
VRD_GC_DEFINE_DOT_ORDER(dotLeq, LessEqual)
VRD_GC_DEFINE_DOT_ORDER(dotGt, Greater)
VRD_GC_DEFINE_DOT_ORDER(dotGeq, GreaterEqual)
VRD_GC_DEFINE_DOT_ORDER(dotEq, Equal)
VRD_GC_DEFINE_DOT_ORDER(dotNeq, NotEqual)
#undef VRD_GC_DEFINE_DOT_ORDER

} // namespace GC
