//===- tests/abi/ExceptionLibrary.cpp - Throws and catches ----------------===//
//
// Built like a plug-in against the shared core and opened with dlopen, so the
// core's exception types cross a real library boundary in both directions.
//
//===----------------------------------------------------------------------===//
#include "util/RuntimeErrorST.h"
#include "vrdx/StatusException.h"

#include <cstring>
#include <exception>

#define TEST_EXPORT __attribute__((visibility("default")))

extern "C" {

TEST_EXPORT void vrdAbiThrowStatusException(int status, const char* message) {
  throw vrdx::StatusException(static_cast<vrd::Status>(status), message);
}

TEST_EXPORT void vrdAbiThrowRuntimeErrorST(const char* message) {
  throw util::RuntimeErrorST(message);
}

/// Calls \p thrower and says by which type this library caught what it threw:
/// 1 vrdx::StatusException (its status in \p status), 2 util::RuntimeErrorST,
/// 3 another std::exception, 4 anything else, 0 nothing. what() goes to \p text.
TEST_EXPORT int vrdAbiCatch(void (*thrower)(), int* status, char* text, std::size_t size) {
  auto keep = [text, size](const char* what) {
    std::strncpy(text, what, size - 1);
    text[size - 1] = '\0';
  };
  try {
    thrower();
  } catch (const vrdx::StatusException& e) {
    *status = e.getStatus();
    keep(e.what());
    return 1;
  } catch (const util::RuntimeErrorST& e) {
    keep(e.what());
    return 2;
  } catch (const std::exception& e) {
    keep(e.what());
    return 3;
  } catch (...) {
    return 4;
  }
  return 0;
}
}
