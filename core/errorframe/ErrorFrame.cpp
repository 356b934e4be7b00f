//===- core/errorframe/ErrorFrame.cpp - Exceptions to statuses ------------===//
#include "core/errorframe/ErrorFrame.h"

#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/StatusException.h"

#include <boost/format.hpp>

#include <exception>
#include <locale>
#include <new>

namespace vrd {

std::string formatExceptionMessage(const char* context, const char* what) {
  if (what != nullptr)
    return (boost::format("%s failed, exception caught: '%s'", std::locale::classic()) % context % what).str();
  return (boost::format("%s failed, unknown exception caught.", std::locale::classic()) % context).str();
}

// Fills the message out-parameter and logs the message line.
static void reportMessage(const char* context, const char* what, std::wstring* message) {
  std::string text = formatExceptionMessage(context, what);
  if (message != nullptr)
    *message = util::toUTF16FromOSNarrow(text);
  // "%1%": a "%" inside the message is printed as it is.
  vrdx::LogFormatter(LOG_ERROR, std::string("%1%")) % text;
}

Status statusAndMessageFromCurrentException(const char* context, Status* stat, std::wstring* message) noexcept {
  // Reporting runs under its own catch-all: when it fails (out of memory) the
  // status is still stored and answered.
  Status status = STATUS_UNSPECIFIED_ERROR;
  try {
    throw;
  } catch (const util::RuntimeErrorST& e) {
    try {
      reportMessage(context, e.what(), message);
      vrdx::LogFormatter(LOG_ERROR, std::string("Stacktrace: %s")) % e.getStackTrace();
    } catch (...) {
    }
  } catch (const vrdx::StatusException& e) {
    status = e.getStatus();
    try {
      reportMessage(context, e.what(), message);
      vrdx::LogFormatter(LOG_ERROR, std::string("Status code = %d = %s")) % static_cast<int>(status) %
          getStatusDescription(status);
    } catch (...) {
    }
  } catch (const std::bad_alloc&) {
    status = STATUS_OUT_OF_MEM;
  } catch (const std::exception& e) {
    try {
      reportMessage(context, e.what(), message);
    } catch (...) {
    }
  } catch (...) {
    try {
      reportMessage(context, nullptr, message);
    } catch (...) {
    }
  }
  if (stat != nullptr)
    *stat = status;
  return status;
}

Status statusFromCurrentException(const char* context, Status* stat) noexcept {
  return statusAndMessageFromCurrentException(context, stat, nullptr);
}

} // namespace vrd
