//===- core/hostobjects/StatusException.cpp - vrdx::StatusException -------===//
#include "vrdx/StatusException.h"

namespace vrdx {

// mMessage stays empty, which makes what() look up the status text on each call.
StatusException::StatusException(vrd::Status status) : mStatus(status) {}

// STATUS_KEY_NOT_FOUND with "height" gives "Key not found. height". The joining space keeps
// mMessage non-empty even for an empty message.
StatusException::StatusException(vrd::Status status, const std::string& message)
    : mStatus(status), mMessage(std::string(vrd::getStatusDescription(status)) + " " + message) {}

StatusException::StatusException(const StatusException& other)
    : std::exception(other), mStatus(other.mStatus), mMessage(other.mMessage) {}

StatusException& StatusException::operator=(const StatusException& other) {
  std::exception::operator=(other);
  mStatus = other.mStatus;
  mMessage = other.mMessage;
  return *this;
}

// Key function: the one definition of the type_info lives in the core.
StatusException::~StatusException() = default;

const char* StatusException::what() const noexcept {
  // Neither branch allocates, which suits noexcept. A pointer into mMessage holds only until this
  // object is assigned to or destroyed.
  return mMessage.empty() ? vrd::getStatusDescription(mStatus) : mMessage.c_str();
}

} // namespace vrdx
