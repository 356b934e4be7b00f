//===- util/math/SingularMatrixException.cpp - util::SingularMatrixException //
#include "util/SingularMatrixException.h"

namespace util {

static constexpr const char* kSingularMatrixText = "Matrix is singular, operation not possible.";

SingularMatrixException::SingularMatrixException() : std::runtime_error(kSingularMatrixText) {}

// Key function: the one type_info lives in the core.
SingularMatrixException::~SingularMatrixException() = default;

} // namespace util
