//===- core/hostobjects/Object.cpp - vrd::Object --------------------------===//
#include "vrd/Object.h"

namespace vrd {

Object::~Object() = default;

// g++ removes "this == nullptr" tests at -O2 (-fdelete-null-pointer-checks);
// hosts do call destroy() through null pointers, so keep the test.
__attribute__((optimize("no-delete-null-pointer-checks"))) void Object::destroy() const {
  if (this == nullptr)
    return;
  delete this;
}

} // namespace vrd
