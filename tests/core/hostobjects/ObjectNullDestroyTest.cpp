//===- tests/core/hostobjects/ObjectNullDestroyTest.cpp - destroy() on null ===//
//
// Hosts call destroy() through null pointers. Formally undefined, so this
// test runs in the optimised build only, not under UBSan.
//
//===----------------------------------------------------------------------===//
#include "vrd/Object.h"

#include <gtest/gtest.h>

namespace {

// Test that destroy() through a null pointer does nothing in the optimised
// build.
TEST(Object, DestroyThroughNullDoesNothing) {
  // volatile: the compiler must not see that the pointer is null.
  const vrd::Object* volatile object = nullptr;
  object->destroy();
  SUCCEED();
}

} // namespace
