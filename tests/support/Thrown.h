//===- support/Thrown.h - What a call throws, as a value to compare -------===//
#ifndef VRD_TESTS_SUPPORT_THROWN_H
#define VRD_TESTS_SUPPORT_THROWN_H

#include "vrdx/StatusException.h"

#include <string>

namespace vrdtest {

/// The what() of the \p E that \p f throws, or "nothing thrown".
template <typename E, typename F> std::string thrownText(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "nothing thrown";
}

/// The status of the vrdx::StatusException that \p f throws, or -1.
template <typename F> int thrownStatus(F f) {
  try {
    f();
  } catch (const vrdx::StatusException& e) {
    return e.getStatus();
  }
  return -1;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_THROWN_H
