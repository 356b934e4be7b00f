//===- util/RuntimeErrorST.h - A runtime error with a stack-trace text ----===//
#ifndef UTIL_RUNTIMEERRORST_H
#define UTIL_RUNTIMEERRORST_H

#include "vrd/Export.h"

#include <stdexcept>
#include <string>

namespace util {

/// The stack trace of the calling thread as text. This build cannot capture
/// one and answers "<Stacktrace not available>", which keeps log lines stable.
VRD_API std::string getStackTrace();

/// A std::runtime_error that remembers the stack trace of where it was made.
/// Defined once in the core so it can be caught across library boundaries.
class VRD_API RuntimeErrorST : public std::runtime_error {
public:
  explicit RuntimeErrorST(const std::string& message);
  RuntimeErrorST(const RuntimeErrorST&) = default;
  RuntimeErrorST& operator=(const RuntimeErrorST&) = default;
  ~RuntimeErrorST() override;

  const std::string& getStackTrace() const { return mStackTrace; }

private:
  std::string mStackTrace;
};

} // namespace util

#endif // UTIL_RUNTIMEERRORST_H
