//===- util/errors/RuntimeErrorST.cpp - util::RuntimeErrorST --------------===//
#include "util/RuntimeErrorST.h"

namespace util {

std::string getStackTrace() {
  return "<Stacktrace not available>";
}

RuntimeErrorST::RuntimeErrorST(const std::string& message)
    : std::runtime_error(message), mStackTrace(util::getStackTrace()) {}

// Key function: the one definition of the type_info lives in the core.
RuntimeErrorST::~RuntimeErrorST() = default;

} // namespace util
