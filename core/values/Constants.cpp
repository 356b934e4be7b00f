//===- core/values/Constants.cpp - Process-wide rule values ---------------===//
#include "core/values/Constants.h"

namespace GC {

// Holds common rule values as function-local statics, each built by the first call that asks for
// it and handed out by reference from then on. The language makes that first initialisation
// thread-safe, so callers need no lock, and code that runs during static initialisation can ask
// too.
const StringPtr& emptyString() {
  static const StringPtr value = std::make_shared<std::wstring>();
  return value;
}

const StringPtr& trueString() {
  static const StringPtr value = std::make_shared<std::wstring>(L"true");
  return value;
}

const StringPtr& falseString() {
  static const StringPtr value = std::make_shared<std::wstring>(L"false");
  return value;
}

const FloatArrayPtr& emptyFloatArray() {
  static const FloatArrayPtr value = std::make_shared<FloatArray>();
  return value;
}

const BoolArrayPtr& emptyBoolArray() {
  static const BoolArrayPtr value = std::make_shared<BoolArray>();
  return value;
}

const StringArrayPtr& emptyStringArray() {
  static const StringArrayPtr value = std::make_shared<StringArray>();
  return value;
}

const FloatArrayPtr& singleZeroFloatArray() {
  static const FloatArrayPtr value = makeArray(std::make_shared<std::vector<double>>(1, 0.0), 1);
  return value;
}

const StringArrayPtr& singleEmptyStringArray() {
  // The element is the shared emptyString() object itself, not a new empty string; asking for it
  // here also creates it if nobody has yet.
  static const StringArrayPtr value = makeArray(std::make_shared<std::vector<StringPtr>>(1, emptyString()), 1);
  return value;
}

} // namespace GC
