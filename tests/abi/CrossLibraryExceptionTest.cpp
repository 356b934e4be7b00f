//===- tests/abi/CrossLibraryExceptionTest.cpp - Exceptions both ways -----===//
#include "util/RuntimeErrorST.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include <dlfcn.h>

namespace {

// A plug-in-like library opened as the extension manager opens plug-ins.
class CrossLibraryException : public ::testing::Test {
protected:
  void SetUp() override {
    mLibrary = ::dlopen(VRD_ABI_EXCEPTION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, mLibrary) << ::dlerror();
  }
  void TearDown() override {
    if (mLibrary != nullptr) {
      EXPECT_EQ(0, ::dlclose(mLibrary)) << ::dlerror();
    }
  }

  template <typename F> F function(const char* name) {
    void* address = ::dlsym(mLibrary, name);
    EXPECT_NE(nullptr, address) << ::dlerror();
    return reinterpret_cast<F>(address);
  }

  void* mLibrary = nullptr;
};

// Test that a vrdx::StatusException thrown in the library is caught here by its type.
TEST_F(CrossLibraryException, StatusExceptionFromTheLibrary) {
  auto throwStatus = function<void (*)(int, const char*)>("vrdAbiThrowStatusException");
  try {
    throwStatus(23, "abc");
    ADD_FAILURE() << "nothing thrown";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::Status(23), e.getStatus());
    EXPECT_STREQ("Key not found. abc", e.what());
  } catch (...) {
    ADD_FAILURE() << "caught, but not as vrdx::StatusException";
  }
}

// Test that a util::RuntimeErrorST thrown in the library is caught here by its type.
TEST_F(CrossLibraryException, RuntimeErrorSTFromTheLibrary) {
  auto throwRuntimeError = function<void (*)(const char*)>("vrdAbiThrowRuntimeErrorST");
  try {
    throwRuntimeError("boom");
    ADD_FAILURE() << "nothing thrown";
  } catch (const util::RuntimeErrorST& e) {
    EXPECT_STREQ("boom", e.what());
    EXPECT_EQ("<Stacktrace not available>", e.getStackTrace());
  } catch (...) {
    ADD_FAILURE() << "caught, but not as util::RuntimeErrorST";
  }
}

// Test that the library catches by type what this executable throws.
TEST_F(CrossLibraryException, ExceptionsIntoTheLibrary) {
  using Catch = int (*)(void (*)(), int*, char*, std::size_t);
  auto catchIn = function<Catch>("vrdAbiCatch");
  struct Case {
    void (*thrower)();
    int caughtAs;
    int status;
    const char* what;
  };
  const Case cases[] = {
      {[] { throw vrdx::StatusException(vrd::Status(20), "x"); }, 1, 20, "Encoder not found. x"},
      {[] { throw util::RuntimeErrorST("boom"); }, 2, -1, "boom"},
      {[] { throw std::runtime_error("plain"); }, 3, -1, "plain"},
  };
  for (const Case& c : cases) {
    int status = -1;
    char text[64] = "";
    EXPECT_EQ(c.caughtAs, catchIn(c.thrower, &status, text, sizeof text)) << c.what;
    EXPECT_EQ(c.status, status) << c.what;
    EXPECT_STREQ(c.what, text);
  }
}

} // namespace
