//===- vrdx/StatusException.h - A status carried as an exception ----------===//
#ifndef VRDX_STATUSEXCEPTION_H
#define VRDX_STATUSEXCEPTION_H

#include "vrd/Export.h"
#include "vrd/Status.h"

#include <exception>
#include <string>

namespace vrdx {

/// Carries a vrd::Status out of core and extension code; host entry points
/// catch it and answer its status. Defined once in the core so that it can be
/// thrown and caught across library boundaries.
class VRD_API StatusException : public std::exception {
public:
  /// An exception whose what() is the status's description.
  explicit StatusException(vrd::Status status);
  /// An exception whose what() is the status's description, a blank and
  /// \p message ("Encoder not found. x").
  StatusException(vrd::Status status, const std::string& message);
  StatusException(const StatusException& other);
  StatusException& operator=(const StatusException& other);
  ~StatusException() override;

  const char* what() const noexcept override;
  vrd::Status getStatus() const { return mStatus; }

private:
  vrd::Status mStatus;
  std::string mMessage;
};

} // namespace vrdx

#endif // VRDX_STATUSEXCEPTION_H
