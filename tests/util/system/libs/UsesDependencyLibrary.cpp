//===- tests/util/system/libs/UsesDependencyLibrary.cpp - Uses a library --===//
//
// Calls into libvrd_test_dependency.so, which sits in the same folder.
//
//===----------------------------------------------------------------------===//
#include "AppendMarker.h"

extern "C" int vrdTestDependencyValue();

extern "C" TEST_EXPORT int vrdTestUsesDependency() {
  return 10 * vrdTestDependencyValue();
}
