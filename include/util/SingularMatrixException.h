//===- util/SingularMatrixException.h - A matrix that cannot be inverted --===//
#ifndef UTIL_SINGULARMATRIXEXCEPTION_H
#define UTIL_SINGULARMATRIXEXCEPTION_H

#include "vrd/Export.h"

#include <stdexcept>

namespace util {

/// Thrown by matrix inversion when the determinant is too small; the text is
/// "Matrix is singular, operation not possible.". A non-template class, so
/// that one type_info in the core serves every library that catches it
/// (`util::Matrix<double>::SingularMatrixException` names it too).
class VRD_API SingularMatrixException : public std::runtime_error {
public:
  SingularMatrixException();
  SingularMatrixException(const SingularMatrixException&) = default;
  SingularMatrixException& operator=(const SingularMatrixException&) = default;
  ~SingularMatrixException() override;
};

} // namespace util

#endif // UTIL_SINGULARMATRIXEXCEPTION_H
