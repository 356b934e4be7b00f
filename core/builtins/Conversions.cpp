//===- core/builtins/Conversions.cpp - bool, float, str, sel, array casts -===//
#include "core/builtins/Conversions.h"

#include "core/builtins/Elementwise.h"
#include "core/decoders/StringToFloat.h"
#include "core/values/Constants.h"
#include "util/format/FloatString.h"

namespace GC {

bool toBool(bool b) {
  return b;
}
bool toBool(double x) {
  // NaN == 0.0 is false, so the negation makes NaN true, whereas -0.0 == 0.0 holds and gives
  // false.
  return !(x == 0.0);
}
bool toBool(const StringPtr& s) {
  static const wchar_t* const falseTexts[] = {L"f",     L"false",  L"0",       L"0.0",     L"0.00",
                                              L"0.000", L"0.0000", L"0.00000", L"0.000000"};
  // The whole text is compared character by character, not parsed as a number. "False", "00",
  // "-0", " 0" and "0." are therefore true, as is "0." followed by seven zeros.
  for (const wchar_t* t : falseTexts)
    if (*s == t)
      return false;
  return true;
}

double toFloat(double x) {
  return x;
}
double toFloat(bool b) {
  return b ? 1.0 : 0.0;
}
double toFloat(const StringPtr& s) {
  return stringToFloat(*s);
}

StringPtr str(double x) {
  auto s = std::make_shared<std::wstring>();
  util::appendFloatString(*s, x);
  return s;
}
StringPtr str(bool b) {
  return boolString(b);
}
StringPtr str(const StringPtr& s) {
  return s;
}
StringPtr str(const FloatArrayPtr& a) {
  return a->toString();
}
StringPtr str(const BoolArrayPtr& a) {
  return a->toString();
}
StringPtr str(const StringArrayPtr& a) {
  return a->toString();
}
StringPtr sel(const StringPtr& s) {
  return s;
}

FloatArrayPtr floatArray() {
  return emptyFloatArray();
}
FloatArrayPtr floatArray(const FloatArrayPtr& a) {
  return a;
}
FloatArrayPtr floatArray(const BoolArrayPtr& a) {
  // Bool arrays store unsigned char. The comparison selects toFloat(bool); passing b itself would
  // be ambiguous between the bool and double overloads.
  return mapElements<double>(a, [](unsigned char b) { return toFloat(b != 0); });
}
FloatArrayPtr floatArray(const StringArrayPtr& a) {
  return mapElements<double>(a, [](const StringPtr& s) { return toFloat(s); });
}

BoolArrayPtr boolArray() {
  return emptyBoolArray();
}
BoolArrayPtr boolArray(const FloatArrayPtr& a) {
  // Writes exactly 1 or 0, so {0.0, NaN, 2.5} becomes {0, 1, 1}.
  return mapElements<unsigned char>(a, [](double x) -> unsigned char { return toBool(x) ? 1 : 0; });
}
BoolArrayPtr boolArray(const BoolArrayPtr& a) {
  return a;
}
BoolArrayPtr boolArray(const StringArrayPtr& a) {
  // Follows the text rule of toBool, not a detour through toFloat, so a text that holds no number
  // is still true unless it is "f" or "false".
  return mapElements<unsigned char>(a, [](const StringPtr& s) -> unsigned char { return toBool(s) ? 1 : 0; });
}

StringArrayPtr stringArray() {
  return emptyStringArray();
}
StringArrayPtr stringArray(const FloatArrayPtr& a) {
  // Each element gets a string of its own, even when two floats are equal.
  return mapElements<StringPtr>(a, [](double x) { return str(x); });
}
StringArrayPtr stringArray(const BoolArrayPtr& a) {
  // Elements with the same truth value share one string object, so changing such a string in place
  // would show in every holder.
  return mapElements<StringPtr>(a, [](unsigned char b) { return boolString(b != 0); });
}
StringArrayPtr stringArray(const StringArrayPtr& a) {
  return a;
}

} // namespace GC
