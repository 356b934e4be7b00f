//===- tests/core/builtins/OperatorsTest.cpp - Operator builtins ----------===//
#include "core/builtins/Operators.h"

#include "core/values/Constants.h"
#include "tests/core/builtins/ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <set>

namespace {

using namespace testvalues;

// JVM type descriptors as string literals, so that neighbouring literals join into a method
// descriptor: "(" S D ")" S becomes "(Ljava/lang/String;D)Ljava/lang/String;". The macros stay
// defined to the end of the file, so a variable or template parameter named S, D or Z below this
// point would be replaced by text.
#define D "D"
#define Z "Z"
#define S "Ljava/lang/String;"
#define FA "Lcom/ostrell/gc/FloatArray;"
#define BA "Lcom/ostrell/gc/BoolArray;"
#define SA "Lcom/ostrell/gc/StringArray;"

// One overload under test. The call is stored and runs only in the test loop, where a failure can
// be reported with the name and descriptor of its row. The descriptor is plain text that the
// compiler does not check against the call, so the two must be kept in step by hand.
struct OperatorRow {
  const char* name;
  std::string descriptor;
  std::function<std::wstring()> call;
  const wchar_t* expected;
};

// Operands shared by the rows.
const auto x = str(L"x");
const auto y = str(L"y");
const auto a = str(L"a");
const auto b = str(L"b");
// The digits in the names follow the contents. Against {1, 2}, the array {3, 0.5} is larger in the
// first element and smaller in the second, so an ordering comparison gives a mixed result and
// swapped operands show up.
const auto f12 = floats({1, 2});
const auto f13 = floats({1, 3});
const auto f305 = floats({3, 0.5});
const auto tf = bools({1, 0});
const auto tt = bools({1, 1});
const auto sab = strings({L"a", L"b"});
const auto sba = strings({L"b", L"a"});
// Shares its first element with sab and differs in the second, so elementwise equality must give
// one true and one false.
const auto sac = strings({L"a", L"c"});

// The lambda captures nothing, so expr may use only namespace-scope operands and temporaries, not
// locals. Commas in expr must stay inside parentheses, as in GC::add(x, y), or the preprocessor
// would split them into further macro arguments. The overload of show follows from the static
// result type, so bools, strings and arrays all end up as comparable text.
#define ROW(name, desc, expr, expected)                                                                                \
  OperatorRow {                                                                                                        \
    name, desc, [] { return show(expr); }, expected                                                                    \
  }

// One row per (name, descriptor) pair of the operator builtins.
const std::vector<OperatorRow>& operatorRows() {
  // Built once, on the first call. The add rows put the whole text of an array beside the string,
  // as in x(2)[1,2], while the dot_add rows with a string work on each element, as in (2)[x1,x2].
  // The whole-value comparisons give one bool, the elementwise ones a bool array.
  static const std::vector<OperatorRow> rows = {
      ROW("_$add", "(" S S ")" S, GC::add(x, y), L"xy"),
      ROW("_$add", "(" S D ")" S, GC::add(x, 2.5), L"x2.5"),
      ROW("_$add", "(" D S ")" S, GC::add(2.5, x), L"2.5x"),
      ROW("_$add", "(" S Z ")" S, GC::add(x, true), L"xtrue"),
      ROW("_$add", "(" Z S ")" S, GC::add(false, x), L"falsex"),
      ROW("_$add", "(" S FA ")" S, GC::add(x, f12), L"x(2)[1,2]"),
      ROW("_$add", "(" S BA ")" S, GC::add(x, tf), L"x(2)[true,false]"),
      ROW("_$add", "(" S SA ")" S, GC::add(x, sab), L"x(2)[a,b]"),
      ROW("_$add", "(" FA S ")" S, GC::add(f12, x), L"(2)[1,2]x"),
      ROW("_$add", "(" BA S ")" S, GC::add(tf, x), L"(2)[true,false]x"),
      ROW("_$add", "(" SA S ")" S, GC::add(sab, x), L"(2)[a,b]x"),

      ROW("_$lt", "(" S S ")" Z, GC::lt(a, b), L"true"),
      ROW("_$lt", "(" FA FA ")" Z, GC::lt(f13, f12), L"false"),
      ROW("_$lt", "(" SA SA ")" Z, GC::lt(sab, sba), L"true"),
      ROW("_$leq", "(" S S ")" Z, GC::leq(a, a), L"true"),
      ROW("_$leq", "(" FA FA ")" Z, GC::leq(f13, f12), L"false"),
      ROW("_$leq", "(" SA SA ")" Z, GC::leq(sab, strings({L"a", L"b"})), L"true"),
      ROW("_$gt", "(" S S ")" Z, GC::gt(b, a), L"true"),
      ROW("_$gt", "(" FA FA ")" Z, GC::gt(f13, f12), L"true"),
      ROW("_$gt", "(" SA SA ")" Z, GC::gt(sab, sba), L"false"),
      ROW("_$geq", "(" S S ")" Z, GC::geq(a, b), L"false"),
      ROW("_$geq", "(" FA FA ")" Z, GC::geq(f12, floats({1, 2})), L"true"),
      ROW("_$geq", "(" SA SA ")" Z, GC::geq(sba, sab), L"true"),
      ROW("_$eq", "(" S S ")" Z, GC::eq(a, str(L"a")), L"true"),
      ROW("_$eq", "(" FA FA ")" Z, GC::eq(f12, floats({1, 2})), L"true"),
      ROW("_$eq", "(" SA SA ")" Z, GC::eq(sab, sba), L"false"),
      ROW("_$eq", "(" BA BA ")" Z, GC::eq(tf, bools({1, 0})), L"true"),
      ROW("_$neq", "(" S S ")" Z, GC::neq(a, b), L"true"),
      ROW("_$neq", "(" FA FA ")" Z, GC::neq(f12, f13), L"true"),
      ROW("_$neq", "(" SA SA ")" Z, GC::neq(sab, strings({L"a", L"b"})), L"false"),
      ROW("_$neq", "(" BA BA ")" Z, GC::neq(tf, tt), L"true"),

      ROW("_$dot_add", "(" FA FA ")" FA, GC::dotAdd(f12, f305), L"(2)[4,2.5]"),
      ROW("_$dot_add", "(" FA D ")" FA, GC::dotAdd(f12, 2.0), L"(2)[3,4]"),
      ROW("_$dot_add", "(" D FA ")" FA, GC::dotAdd(2.0, f12), L"(2)[3,4]"),
      ROW("_$dot_sub", "(" FA FA ")" FA, GC::dotSub(f12, f305), L"(2)[-2,1.5]"),
      ROW("_$dot_sub", "(" FA D ")" FA, GC::dotSub(f12, 2.0), L"(2)[-1,0]"),
      ROW("_$dot_sub", "(" D FA ")" FA, GC::dotSub(2.0, f12), L"(2)[1,0]"),
      ROW("_$dot_sub", "(" FA ")" FA, GC::dotSub(f12), L"(2)[-1,-2]"),
      ROW("_$dot_mul", "(" FA FA ")" FA, GC::dotMul(f12, f305), L"(2)[3,1]"),
      ROW("_$dot_mul", "(" FA D ")" FA, GC::dotMul(f12, 2.0), L"(2)[2,4]"),
      ROW("_$dot_mul", "(" D FA ")" FA, GC::dotMul(3.0, f12), L"(2)[3,6]"),
      ROW("_$dot_div", "(" FA FA ")" FA, GC::dotDiv(f12, f305), L"(2)[0.333333333333333,4]"),
      ROW("_$dot_div", "(" FA D ")" FA, GC::dotDiv(f12, 2.0), L"(2)[0.5,1]"),
      ROW("_$dot_div", "(" D FA ")" FA, GC::dotDiv(2.0, f12), L"(2)[2,1]"),
      ROW("_$dot_rem", "(" FA FA ")" FA, GC::dotRem(f12, f305), L"(2)[1,0]"),
      ROW("_$dot_rem", "(" FA D ")" FA, GC::dotRem(f12, 2.0), L"(2)[1,0]"),
      ROW("_$dot_rem", "(" D FA ")" FA, GC::dotRem(3.0, f12), L"(2)[0,1]"),

      ROW("_$dot_add", "(" SA Z ")" SA, GC::dotAdd(sab, true), L"(2)[atrue,btrue]"),
      ROW("_$dot_add", "(" SA D ")" SA, GC::dotAdd(sab, 2.0), L"(2)[a2,b2]"),
      ROW("_$dot_add", "(" SA S ")" SA, GC::dotAdd(sab, x), L"(2)[ax,bx]"),
      ROW("_$dot_add", "(" SA BA ")" SA, GC::dotAdd(sab, tf), L"(2)[atrue,bfalse]"),
      ROW("_$dot_add", "(" SA FA ")" SA, GC::dotAdd(sab, f12), L"(2)[a1,b2]"),
      ROW("_$dot_add", "(" SA SA ")" SA, GC::dotAdd(sab, sba), L"(2)[ab,ba]"),
      ROW("_$dot_add", "(" Z SA ")" SA, GC::dotAdd(true, sab), L"(2)[truea,trueb]"),
      ROW("_$dot_add", "(" D SA ")" SA, GC::dotAdd(2.5, sab), L"(2)[2.5a,2.5b]"),
      ROW("_$dot_add", "(" S SA ")" SA, GC::dotAdd(x, sab), L"(2)[xa,xb]"),
      ROW("_$dot_add", "(" BA SA ")" SA, GC::dotAdd(tf, sab), L"(2)[truea,falseb]"),
      ROW("_$dot_add", "(" FA SA ")" SA, GC::dotAdd(f12, sab), L"(2)[1a,2b]"),
      ROW("_$dot_add", "(" BA S ")" SA, GC::dotAdd(tf, x), L"(2)[truex,falsex]"),
      ROW("_$dot_add", "(" FA S ")" SA, GC::dotAdd(f12, x), L"(2)[1x,2x]"),
      ROW("_$dot_add", "(" S BA ")" SA, GC::dotAdd(x, tf), L"(2)[xtrue,xfalse]"),
      ROW("_$dot_add", "(" S FA ")" SA, GC::dotAdd(x, f12), L"(2)[x1,x2]"),

      ROW("_$dot_not", "(" BA ")" BA, GC::dotNot(tf), L"(2)[false,true]"),
      ROW("_$dot_and", "(" BA BA ")" BA, GC::dotAnd(tf, tt), L"(2)[true,false]"),
      ROW("_$dot_and", "(" BA Z ")" BA, GC::dotAnd(tf, true), L"(2)[true,false]"),
      ROW("_$dot_and", "(" Z BA ")" BA, GC::dotAnd(false, tt), L"(2)[false,false]"),
      ROW("_$dot_or", "(" BA BA ")" BA, GC::dotOr(tf, bools({0, 0})), L"(2)[true,false]"),
      ROW("_$dot_or", "(" BA Z ")" BA, GC::dotOr(tf, false), L"(2)[true,false]"),
      ROW("_$dot_or", "(" Z BA ")" BA, GC::dotOr(true, tf), L"(2)[true,true]"),

      ROW("_$dot_lt", "(" FA FA ")" BA, GC::dotLt(f12, f305), L"(2)[true,false]"),
      ROW("_$dot_lt", "(" FA D ")" BA, GC::dotLt(f12, 1.5), L"(2)[true,false]"),
      ROW("_$dot_lt", "(" D FA ")" BA, GC::dotLt(1.5, f12), L"(2)[false,true]"),
      ROW("_$dot_lt", "(" SA SA ")" BA, GC::dotLt(sab, sba), L"(2)[true,false]"),
      ROW("_$dot_lt", "(" SA S ")" BA, GC::dotLt(sab, b), L"(2)[true,false]"),
      ROW("_$dot_lt", "(" S SA ")" BA, GC::dotLt(a, sab), L"(2)[false,true]"),
      ROW("_$dot_leq", "(" FA FA ")" BA, GC::dotLeq(f12, f13), L"(2)[true,true]"),
      ROW("_$dot_leq", "(" FA D ")" BA, GC::dotLeq(f12, 1.0), L"(2)[true,false]"),
      ROW("_$dot_leq", "(" D FA ")" BA, GC::dotLeq(2.0, f12), L"(2)[false,true]"),
      ROW("_$dot_leq", "(" SA SA ")" BA, GC::dotLeq(sab, sba), L"(2)[true,false]"),
      ROW("_$dot_leq", "(" SA S ")" BA, GC::dotLeq(sab, a), L"(2)[true,false]"),
      ROW("_$dot_leq", "(" S SA ")" BA, GC::dotLeq(b, sab), L"(2)[false,true]"),
      ROW("_$dot_gt", "(" FA FA ")" BA, GC::dotGt(f12, f305), L"(2)[false,true]"),
      ROW("_$dot_gt", "(" FA D ")" BA, GC::dotGt(f12, 1.5), L"(2)[false,true]"),
      ROW("_$dot_gt", "(" D FA ")" BA, GC::dotGt(1.5, f12), L"(2)[true,false]"),
      ROW("_$dot_gt", "(" SA SA ")" BA, GC::dotGt(sab, sba), L"(2)[false,true]"),
      ROW("_$dot_gt", "(" SA S ")" BA, GC::dotGt(sab, a), L"(2)[false,true]"),
      ROW("_$dot_gt", "(" S SA ")" BA, GC::dotGt(b, sab), L"(2)[true,false]"),
      ROW("_$dot_geq", "(" FA FA ")" BA, GC::dotGeq(f12, f13), L"(2)[true,false]"),
      ROW("_$dot_geq", "(" FA D ")" BA, GC::dotGeq(f12, 2.0), L"(2)[false,true]"),
      ROW("_$dot_geq", "(" D FA ")" BA, GC::dotGeq(1.5, f12), L"(2)[true,false]"),
      ROW("_$dot_geq", "(" SA SA ")" BA, GC::dotGeq(sab, strings({L"a", L"b"})), L"(2)[true,true]"),
      ROW("_$dot_geq", "(" SA S ")" BA, GC::dotGeq(sab, b), L"(2)[false,true]"),
      ROW("_$dot_geq", "(" S SA ")" BA, GC::dotGeq(a, sab), L"(2)[true,false]"),
      ROW("_$dot_eq", "(" FA FA ")" BA, GC::dotEq(f12, f13), L"(2)[true,false]"),
      ROW("_$dot_eq", "(" FA D ")" BA, GC::dotEq(f12, 2.0), L"(2)[false,true]"),
      ROW("_$dot_eq", "(" D FA ")" BA, GC::dotEq(1.0, f12), L"(2)[true,false]"),
      ROW("_$dot_eq", "(" SA SA ")" BA, GC::dotEq(sab, sac), L"(2)[true,false]"),
      ROW("_$dot_eq", "(" SA S ")" BA, GC::dotEq(sab, b), L"(2)[false,true]"),
      ROW("_$dot_eq", "(" S SA ")" BA, GC::dotEq(a, sab), L"(2)[true,false]"),
      ROW("_$dot_eq", "(" BA BA ")" BA, GC::dotEq(tf, tt), L"(2)[true,false]"),
      ROW("_$dot_eq", "(" BA Z ")" BA, GC::dotEq(tf, false), L"(2)[false,true]"),
      ROW("_$dot_eq", "(" Z BA ")" BA, GC::dotEq(true, tf), L"(2)[true,false]"),
      ROW("_$dot_neq", "(" FA FA ")" BA, GC::dotNeq(f12, f13), L"(2)[false,true]"),
      ROW("_$dot_neq", "(" FA D ")" BA, GC::dotNeq(f12, 2.0), L"(2)[true,false]"),
      ROW("_$dot_neq", "(" D FA ")" BA, GC::dotNeq(1.0, f12), L"(2)[false,true]"),
      ROW("_$dot_neq", "(" SA SA ")" BA, GC::dotNeq(sab, sac), L"(2)[false,true]"),
      ROW("_$dot_neq", "(" SA S ")" BA, GC::dotNeq(sab, b), L"(2)[true,false]"),
      ROW("_$dot_neq", "(" S SA ")" BA, GC::dotNeq(a, sab), L"(2)[false,true]"),
      ROW("_$dot_neq", "(" BA BA ")" BA, GC::dotNeq(tf, tt), L"(2)[false,true]"),
      ROW("_$dot_neq", "(" BA Z ")" BA, GC::dotNeq(tf, false), L"(2)[true,false]"),
      ROW("_$dot_neq", "(" Z BA ")" BA, GC::dotNeq(true, tf), L"(2)[false,true]"),
  };
  return rows;
}

// Test that every (name, descriptor) pair of the operator builtins gives its result.
TEST(Operators, TableOfEveryOverload) {
  // Holds the pairs met so far. Overloads share a name, so only name and descriptor together
  // identify a row.
  std::set<std::pair<std::string, std::string>> seen;
  std::map<std::string, int> perFamily;
  for (const OperatorRow& r : operatorRows()) {
    // The second member of the insert result is false when the pair was already there, so a row
    // copied without changing its descriptor fails here.
    EXPECT_TRUE(seen.insert({r.name, r.descriptor}).second) << r.name << r.descriptor;
    const std::string name = r.name;
    // rfind with start position 0 can match only at the front, which makes it a prefix test. Names
    // that are neither _$add nor start with _$dot_ are the whole-value comparisons.
    perFamily[name == "_$add" ? "add" : name.rfind("_$dot_", 0) == 0 ? "elementwise" : "whole"]++;
    EXPECT_EQ(std::wstring(r.expected), r.call()) << r.name << r.descriptor;
  }
  // The total is the sum of the three families: 11 + 20 + 80 = 111. A new overload needs its row,
  // a higher family count and a higher total; otherwise a dropped row would go unnoticed.
  EXPECT_EQ(111u, seen.size());
  EXPECT_EQ(11, perFamily["add"]);
  EXPECT_EQ(20, perFamily["whole"]);
  EXPECT_EQ(80, perFamily["elementwise"]);
}

// Test that concatenation shares an operand when the other is empty.
TEST(Operators, AddSharesOrFormatsOperands) {
  const auto abc = str(L"abc");
  // The left operand is a fresh empty string, not the shared one, so the shortcut must go by
  // length and not by identity.
  EXPECT_EQ(abc.get(), GC::add(str(L""), abc).get());
  EXPECT_EQ(abc.get(), GC::add(abc, GC::emptyString()).get());
  const auto both = GC::add(abc, str(L"d"));
  // Two non-empty operands need a new string. Appending in place would change abc for every other
  // holder of the pointer, which the next check rules out.
  EXPECT_NE(abc.get(), both.get());
  EXPECT_EQ(L"abc", *abc);
  // The float goes through the same text rule as other conversions to text, where 1e14 keeps a
  // trailing point but 3.0 becomes a plain 3.
  EXPECT_EQ(L"x100000000000000.", *GC::add(x, 1e14));
  EXPECT_EQ(L"n=3", *GC::add(str(L"n="), 3.0));
  // A new string even when the float text is appended to an empty string.
  EXPECT_NE(GC::emptyString().get(), GC::add(GC::emptyString(), 1.0).get());
}

// Test that strings and arrays order by units, rows and columns as documented.
TEST(Operators, WholeValueOrder) {
  // A string that is a prefix of another is the smaller one.
  EXPECT_TRUE(GC::lt(str(L"a"), str(L"ab")));
  // The order goes by character code, not by alphabet: B is 66 and a is 97.
  EXPECT_TRUE(GC::lt(str(L"B"), str(L"a")));
  EXPECT_TRUE(GC::eq(str(L"a"), str(L"a")));
  EXPECT_TRUE(GC::lt(floats({1, 2}), floats({1, 2, 3})));
  // The first differing element decides before the length does: 2 < 5 at index 1, although the
  // left array is longer. Only when the common part is equal, as in the check above, is the
  // shorter row smaller.
  EXPECT_TRUE(GC::lt(floats({1, 2, 3}), floats({1, 5})));
  EXPECT_FALSE(GC::lt(floats({1, 5}), floats({1, 2, 3})));
  EXPECT_TRUE(GC::lt(GC::emptyFloatArray(), floats({1})));
  EXPECT_FALSE(GC::lt(floats({1}), GC::emptyFloatArray()));
  // Two empty arrays are equal, so neither is less, even though they are separate objects.
  EXPECT_FALSE(GC::lt(GC::emptyFloatArray(), floats({})));
  EXPECT_TRUE(GC::eq(GC::emptyFloatArray(), floats({})));
  EXPECT_TRUE(GC::lt(strings({L"a"}), strings({L"a", L"b"})));
  // Rows decide after the first row when columns agree.
  EXPECT_TRUE(GC::lt(floats({1, 2}, 1), floats({1, 2, 3, 4}, 2)));
  // Elements are compared as doubles, not by their bits, so the two zeros are equal.
  EXPECT_TRUE(GC::eq(floats({0.0}), floats({-0.0})));
}

// Test that gt and geq of [NaN] are not swapped lt and leq.
TEST(Operators, NaNArraysCompareByTheirDerivedRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Two separate arrays with the same content, so the results come from comparing NaN elements and
  // not from comparing an object with itself.
  const auto p = floats({nan});
  const auto q = floats({nan});
  EXPECT_FALSE(GC::eq(p, q));
  EXPECT_TRUE(GC::neq(p, q));
  EXPECT_FALSE(GC::lt(p, q));
  EXPECT_FALSE(GC::leq(p, q));
  // NaN makes both lt and leq false, and gt and geq answer their negations: gt is not leq, geq is
  // not lt. Computing gt(p, q) as lt(q, p) would give false here.
  EXPECT_TRUE(GC::gt(p, q));
  EXPECT_TRUE(GC::geq(p, q));
}

// Test that mismatched shapes throw before a result exists.
TEST(Operators, ShapeMismatchThrows) {
  // The same three values as 1x3 and as 3x1. Whole-value equality treats the different shape as a
  // plain false, while the elementwise operators throw.
  const auto row = floats({1, 2, 3}, 1);
  const auto column = floats({1, 2, 3}, 3);
  EXPECT_FALSE(GC::eq(row, column));
  EXPECT_EQ("Array dimensions do not match: (1x3) vs. (3x1)", errorOf([&] { (void)GC::dotAdd(row, column); }));
  // Both operands have four elements, so comparing sizes alone would let this pair through; rows
  // and columns must both agree.
  EXPECT_EQ("Array dimensions do not match: (2x2) vs. (1x4)", errorOf([&] {
              (void)GC::dotAnd(bools({1, 0, 1, 0}, 2), bools({1, 0, 1, 0}, 1));
            }));
  // An empty operand is no exception between two arrays: its 0x0 shape is checked before any empty
  // result is handed out.
  EXPECT_EQ("Array dimensions do not match: (1x2) vs. (0x0)", errorOf([&] {
              (void)GC::dotAdd(strings({L"a", L"b"}), GC::emptyStringArray());
            }));
}

// Test that elementwise arithmetic is IEEE and scalar-first forms keep their order.
TEST(Operators, ElementwiseArithmeticAndOrder) {
  // Division by zero does not throw: 1/0 is inf, -1/0 is -inf and 0/0 is nan.
  EXPECT_EQ(L"(3)[inf,-inf,nan]", show(GC::dotDiv(floats({1, -1, 0}), 0.0)));
  // The remainder takes the sign of the left operand, as std::fmod does: -5.5 = -2 * 2.0 - 1.5.
  EXPECT_EQ(L"(2)[1.5,-1.5]", show(GC::dotRem(floats({5.5, -5.5}), 2.0)));
  // The one-argument form must flip the sign. Computing 0 - x would turn 0.0 into +0.0 and lose
  // the sign bit tested here.
  const auto neg = GC::dotSub(floats({0.0}));
  EXPECT_TRUE(std::signbit((*neg)[0]));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(L"(1)[false]", show(GC::dotEq(floats({nan}), nan)));
  EXPECT_EQ(L"(1)[true]", show(GC::dotNeq(floats({nan}), nan)));
  // The scalar stays on the left: 2 < 1 is false and 2 < 3 is true. The next line swaps the
  // operands and gets the opposite answers.
  EXPECT_EQ(L"(2)[false,true]", show(GC::dotLt(2.0, floats({1, 3}))));
  EXPECT_EQ(L"(2)[true,false]", show(GC::dotLt(floats({1, 3}), 2.0)));
  // Subtraction is not symmetric either: 2 - 3 = -1 and 2 - 1 = 1.
  EXPECT_EQ(L"(2)[-1,1]", show(GC::dotSub(2.0, floats({3, 1}))));
}

// Test that elementwise concatenation keeps the row count and shares strings.
TEST(Operators, ElementwiseConcatenation) {
  // The scalar is joined to each of the four elements, and the result takes its 2 rows from the
  // array operand.
  const auto ids = GC::dotAdd(str(L"id"), floats({1, 2, 3, 4}, 2));
  EXPECT_EQ(2u, ids->rows());
  EXPECT_EQ(L"id1", *(*ids)[0]);
  EXPECT_EQ(L"id4", *(*ids)[3]);
  EXPECT_EQ(L"(2)[id1,id2]", show(GC::dotAdd(str(L"id"), floats({1, 2}))));
  EXPECT_EQ(L"(1)[true!]", show(GC::dotAdd(bools({1}), str(L"!"))));
  const auto names = strings({L"p", L"q"});
  // The result is a new array, but joining with an empty string hands back the other operand, so
  // its elements are the very string objects of names.
  const auto same = GC::dotAdd(names, GC::emptyString());
  EXPECT_NE(names.get(), same.get());
  EXPECT_EQ((*names)[0].get(), (*same)[0].get());
  EXPECT_EQ((*names)[1].get(), (*same)[1].get());
  // The same sharing holds with the empty string on the left.
  const auto front = GC::dotAdd(GC::emptyString(), names);
  EXPECT_EQ((*names)[0].get(), (*front)[0].get());
}

// Test that an empty operand gives the shared empty result with 0 rows.
TEST(Operators, EmptyOperandGivesEmptyResult) {
  // Created with 3 rows but no elements. It still has to pass the shape check against the shared
  // 0x0 array in the dotMul line below.
  const auto emptyFloats = floats({}, 3);
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::dotAdd(emptyFloats, 1.0).get());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::dotSub(emptyFloats).get());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::dotMul(emptyFloats, GC::emptyFloatArray()).get());
  // The result type decides which shared empty array comes back: floats joined with a string give
  // the empty string array, and comparisons give the empty bool array.
  EXPECT_EQ(GC::emptyStringArray().get(), GC::dotAdd(str(L"a"), emptyFloats).get());
  EXPECT_EQ(GC::emptyBoolArray().get(), GC::dotLt(emptyFloats, 0.0).get());
  EXPECT_EQ(GC::emptyBoolArray().get(), GC::dotNot(GC::emptyBoolArray()).get());
  // The scalar true does not create an element; the result has as many elements as the array
  // operand, here none.
  EXPECT_EQ(0u, GC::dotOr(true, bools({})).get()->rows());
}

// Test that no operator changes its operands.
TEST(Operators, OperandsStayUnchanged) {
  const auto p = floats({1, 2, 3, 4}, 2);
  const auto s = strings({L"a", L"b"});
  (void)GC::dotAdd(p, p);
  (void)GC::dotSub(p);
  (void)GC::dotAdd(s, str(L"z"));
  (void)GC::add(str(L"k"), p);
  // Changing the list in place would show here: p + p would leave 2, 4, 6, 8 and the negation
  // would flip the signs. The text form of several rows puts each row on its own line.
  EXPECT_EQ(L"(2x2)\n   1   2\n   3   4", show(p));
  // Elements are shared pointers, so appending z to the string itself would change s to az without
  // replacing any element.
  EXPECT_EQ(L"a", *(*s)[0]);
  EXPECT_EQ(2u, p->rows());
}

} // namespace
