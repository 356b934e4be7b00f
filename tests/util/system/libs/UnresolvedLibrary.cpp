//===- tests/util/system/libs/UnresolvedLibrary.cpp - Lacks a symbol ------===//
//
// Linked without a definition of vrdTestMissingSymbol: its exports are fine,
// but a real load with immediate binding fails.
//
//===----------------------------------------------------------------------===//
#include "AppendMarker.h"

extern "C" int vrdTestMissingSymbol();

extern "C" TEST_EXPORT int vrdTestCallsMissing() {
  return vrdTestMissingSymbol();
}
