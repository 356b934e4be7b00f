//===- core/processor/KernelRows.cpp - Builtin rows over the value kernels ===//
//
// The rows whose kernels need nothing but values and the processor's
// builtin services (math, print, strings, conversions, array queries and
// sequences). Each row is one captureless function; the dispatch has taken
// and checked the arguments already.
//
//===----------------------------------------------------------------------===//
#include "core/processor/KernelRows.h"

#include "core/builtins/ArrayCreation.h"
#include "core/builtins/ArrayQueries.h"
#include "core/builtins/Conversions.h"
#include "core/builtins/MathFunctions.h"
#include "core/builtins/Operators.h"
#include "core/builtins/Print.h"
#include "core/builtins/StringFunctions.h"
#include "core/processor/Processor.h"

namespace {

using Args = BuiltinArguments;
using Result = BuiltinResult;

// Fetches argument k as a string. The index and the accessor must agree with the row's type list,
// because nothing here tests the type: in a "string,float" row the string is s(a, 0) and the
// number is a.f(1).
GC::StringPtr s(const Args& a, std::size_t k) {
  return a.as<std::wstring>(k);
}
// The position k counts from zero over the arguments as listed in the row's types. In the
// "string,FloatArray" row of _$add the array is therefore fa(a, 1), while in "FloatArray,string"
// it is fa(a, 0).
GC::FloatArrayPtr fa(const Args& a, std::size_t k) {
  return a.as<GC::FloatArray>(k);
}
// Bool arrays have their own accessor because they are a distinct array type. A single bool is
// read with a.z(k) instead.
GC::BoolArrayPtr ba(const Args& a, std::size_t k) {
  return a.as<GC::BoolArray>(k);
}
// Passing the result on as a pointer or dereferencing it is up to the row: transpose hands over
// the pointer, while size takes the array itself.
GC::StringArrayPtr sa(const Args& a, std::size_t k) {
  return a.as<GC::StringArray>(k);
}

// Ties one overload of a builtin to its handler. The name alone does not identify a row, since
// overloads share it: "abs" appears once for "float" and once for "FloatArray". The pair of name
// and types is the key used when the table is installed.
struct KernelRow {
  // Points at a string literal, so it stays valid for the whole run and needs no owner.
  const char* mName;
  // Argument types in call order, separated by commas without spaces. The text goes unchanged to
  // BuiltinDispatch::findRow, so a different spelling ends in the exception thrown by
  // installKernelRows.
  const char* mTypes;
  // Comes from a lambda without captures, so whatever a handler needs has to reach it through its
  // three parameters.
  BuiltinHandler mHandler;
};

// Builds one KernelRow from a single expression. BODY must itself store the result in the right
// member of r, as the macro adds no assignment. The void casts keep bodies that ignore a parameter
// free of unused warnings; the abs rows, for example, never touch p. Commas in BODY are fine
// inside parentheses, but a bare one, as in a template argument list, would be taken by the
// preprocessor as the start of another macro argument.
#define VRD_ROW(NAME, TYPES, BODY)                                                                                     \
  KernelRow {                                                                                                          \
    NAME, TYPES, [](Processor& p, Args& a, Result& r) {                                                                \
      (void)p, (void)a, (void)r;                                                                                       \
      BODY;                                                                                                            \
    }                                                                                                                  \
  }

// The member of r must fit the builtin's result: numbers go to mFloat, including counts and
// positions such as len and find; single truth values go to mInt; strings and arrays go to
// mObject. So sum writes mFloat for float and bool arrays but mObject for string arrays. The set
// rows change the processor's attributes and leave r alone. Rows that dereference, such as
// size(*fa(a, 0)), need a non-null array. Both index and findFirst on "BoolArray,bool" run the
// same kernel. Row order carries no meaning, as slots are found by name and types.
const KernelRow kKernelRows[] = {
    VRD_ROW("abs", "float", r.mFloat = GC::abs(a.f(0))),
    VRD_ROW("abs", "FloatArray", r.mObject = GC::abs(fa(a, 0))),
    VRD_ROW("acos", "float", r.mFloat = GC::acos(p, a.f(0))),
    VRD_ROW("asin", "float", r.mFloat = GC::asin(p, a.f(0))),
    VRD_ROW("atan", "float", r.mFloat = GC::atan(a.f(0))),
    VRD_ROW("atan2", "float,float", r.mFloat = GC::atan2(a.f(0), a.f(1))),
    VRD_ROW("ceil", "float", r.mFloat = GC::ceil(a.f(0))),
    VRD_ROW("ceil", "FloatArray", r.mObject = GC::ceil(fa(a, 0))),
    VRD_ROW("cos", "float", r.mFloat = GC::cos(a.f(0))),
    VRD_ROW("exp", "float", r.mFloat = GC::exp(a.f(0))),
    VRD_ROW("floor", "float", r.mFloat = GC::floor(a.f(0))),
    VRD_ROW("floor", "FloatArray", r.mObject = GC::floor(fa(a, 0))),
    VRD_ROW("isinf", "float", r.mInt = GC::isinf(a.f(0))),
    VRD_ROW("isinf", "FloatArray", r.mObject = GC::isinf(fa(a, 0))),
    VRD_ROW("isnan", "float", r.mInt = GC::isnan(a.f(0))),
    VRD_ROW("isnan", "FloatArray", r.mObject = GC::isnan(fa(a, 0))),
    VRD_ROW("isNull", "float", r.mInt = GC::isNull(a.f(0))),
    VRD_ROW("isNull", "FloatArray", r.mObject = GC::isNull(fa(a, 0))),
    VRD_ROW("isNull", "string", r.mInt = GC::isNull(s(a, 0))),
    VRD_ROW("isNull", "StringArray", r.mObject = GC::isNull(sa(a, 0))),
    VRD_ROW("ln", "float", r.mFloat = GC::ln(a.f(0))),
    VRD_ROW("log10", "float", r.mFloat = GC::log10(a.f(0))),
    VRD_ROW("pow", "float,float", r.mFloat = GC::pow(a.f(0), a.f(1))),
    VRD_ROW("rint", "float", r.mFloat = GC::rint(a.f(0))),
    VRD_ROW("rint", "FloatArray", r.mObject = GC::rint(fa(a, 0))),
    VRD_ROW("sin", "float", r.mFloat = GC::sin(a.f(0))),
    VRD_ROW("sqrt", "float", r.mFloat = GC::sqrt(p, a.f(0))),
    VRD_ROW("tan", "float", r.mFloat = GC::tan(a.f(0))),

    VRD_ROW("_$add", "string,string", r.mObject = GC::add(s(a, 0), s(a, 1))),
    VRD_ROW("_$add", "string,float", r.mObject = GC::add(s(a, 0), a.f(1))),
    VRD_ROW("_$add", "float,string", r.mObject = GC::add(a.f(0), s(a, 1))),
    VRD_ROW("_$add", "string,bool", r.mObject = GC::add(s(a, 0), a.z(1))),
    VRD_ROW("_$add", "bool,string", r.mObject = GC::add(a.z(0), s(a, 1))),
    VRD_ROW("_$add", "string,FloatArray", r.mObject = GC::add(s(a, 0), fa(a, 1))),
    VRD_ROW("_$add", "string,BoolArray", r.mObject = GC::add(s(a, 0), ba(a, 1))),
    VRD_ROW("_$add", "string,StringArray", r.mObject = GC::add(s(a, 0), sa(a, 1))),
    VRD_ROW("_$add", "FloatArray,string", r.mObject = GC::add(fa(a, 0), s(a, 1))),
    VRD_ROW("_$add", "BoolArray,string", r.mObject = GC::add(ba(a, 0), s(a, 1))),
    VRD_ROW("_$add", "StringArray,string", r.mObject = GC::add(sa(a, 0), s(a, 1))),

    VRD_ROW("set", "string,string", p.setStringAttribute(s(a, 0), s(a, 1))),
    VRD_ROW("set", "string,float", p.setFloatAttribute(s(a, 0), a.f(1))),
    VRD_ROW("set", "string,bool", p.setBoolAttribute(s(a, 0), a.z(1))),

    VRD_ROW("print", "float", r.mFloat = GC::print(p, a.f(0))),
    VRD_ROW("print", "bool", r.mInt = GC::print(p, a.z(0))),
    VRD_ROW("print", "string", r.mObject = GC::print(p, s(a, 0))),
    VRD_ROW("print", "FloatArray", r.mObject = GC::print(p, fa(a, 0))),
    VRD_ROW("print", "BoolArray", r.mObject = GC::print(p, ba(a, 0))),
    VRD_ROW("print", "StringArray", r.mObject = GC::print(p, sa(a, 0))),

    VRD_ROW("len", "string", r.mFloat = GC::len(s(a, 0))),
    VRD_ROW("find", "string,string,float", r.mFloat = GC::find(s(a, 0), s(a, 1), a.f(2))),
    VRD_ROW("count", "string,string", r.mFloat = GC::count(s(a, 0), s(a, 1))),
    VRD_ROW("substring", "string,float,float", r.mObject = GC::substring(s(a, 0), a.f(1), a.f(2))),
    VRD_ROW("splitString", "string,string", r.mObject = GC::splitString(p, s(a, 0), s(a, 1))),

    VRD_ROW("str", "float", r.mObject = GC::str(a.f(0))),
    VRD_ROW("str", "bool", r.mObject = GC::str(a.z(0))),
    VRD_ROW("str", "string", r.mObject = GC::str(s(a, 0))),
    VRD_ROW("sel", "string", r.mObject = GC::sel(s(a, 0))),
    VRD_ROW("floatArray", "FloatArray", r.mObject = GC::floatArray(fa(a, 0))),
    VRD_ROW("boolArray", "BoolArray", r.mObject = GC::boolArray(ba(a, 0))),
    VRD_ROW("stringArray", "StringArray", r.mObject = GC::stringArray(sa(a, 0))),

    VRD_ROW("size", "FloatArray", r.mFloat = GC::size(*fa(a, 0))),
    VRD_ROW("size", "BoolArray", r.mFloat = GC::size(*ba(a, 0))),
    VRD_ROW("size", "StringArray", r.mFloat = GC::size(*sa(a, 0))),
    VRD_ROW("nRows", "FloatArray", r.mFloat = GC::nRows(*fa(a, 0))),
    VRD_ROW("nRows", "BoolArray", r.mFloat = GC::nRows(*ba(a, 0))),
    VRD_ROW("nRows", "StringArray", r.mFloat = GC::nRows(*sa(a, 0))),
    VRD_ROW("nColumns", "FloatArray", r.mFloat = GC::nColumns(*fa(a, 0))),
    VRD_ROW("nColumns", "BoolArray", r.mFloat = GC::nColumns(*ba(a, 0))),
    VRD_ROW("nColumns", "StringArray", r.mFloat = GC::nColumns(*sa(a, 0))),
    VRD_ROW("sum", "FloatArray", r.mFloat = GC::sum(*fa(a, 0))),
    VRD_ROW("sum", "BoolArray", r.mFloat = GC::sum(*ba(a, 0))),
    VRD_ROW("sum", "StringArray", r.mObject = GC::sum(*sa(a, 0))),
    VRD_ROW("findFirst", "BoolArray,bool", r.mFloat = GC::findFirst(*ba(a, 0), a.z(1))),
    VRD_ROW("index", "BoolArray,bool", r.mFloat = GC::findFirst(*ba(a, 0), a.z(1))),
    VRD_ROW("findFirst", "FloatArray,float,float", r.mFloat = GC::findFirst(*fa(a, 0), a.f(1), a.f(2))),
    VRD_ROW("findFirst", "StringArray,string", r.mFloat = GC::findFirst(*sa(a, 0), s(a, 1))),
    VRD_ROW("transpose", "FloatArray", r.mObject = GC::transpose(fa(a, 0))),
    VRD_ROW("transpose", "BoolArray", r.mObject = GC::transpose(ba(a, 0))),
    VRD_ROW("transpose", "StringArray", r.mObject = GC::transpose(sa(a, 0))),
    VRD_ROW("_$createSequenceFloatArray", "float,float", r.mObject = GC::makeSequence(p, a.f(0), a.f(1))),
    VRD_ROW("_$createSequenceFloatArray", "float,float,float", r.mObject = GC::makeSequence(p, a.f(0), a.f(1), a.f(2))),
};

#undef VRD_ROW

} // namespace

// Resolves the rows one at a time and writes their handlers into the caller's table. Slots that no
// row here names keep their content, which lets several installers fill the same table in turn. If
// a row is unknown the exception leaves the earlier rows already written.
void installKernelRows(std::array<BuiltinHandler, kBuiltinCount>& rows) {
  for (const KernelRow& row : kKernelRows) {
    // The slot comes from a look-up, not from the position in kKernelRows, so rows can be added or
    // moved here without renumbering anything.
    const uint32_t index = BuiltinDispatch::findRow(row.mName, row.mTypes);
    // kBuiltinCount is the size of rows and marks a failed look-up. It has to be caught before the
    // write below, which would otherwise land one past the end. A mismatch in the atan2 row would
    // report "no builtin row atan2(float,float)".
    if (index == kBuiltinCount)
      throw std::logic_error(std::string("no builtin row ") + row.mName + "(" + row.mTypes + ")");
    // Overwrites whatever the slot held, so if two rows resolve to the same index the later one
    // wins silently.
    rows[index] = row.mHandler;
  }
}
