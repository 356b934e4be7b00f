//===- core/encoders/CoreEncoderBase.cpp - Base of the core's encoders ----===//
#include "core/encoders/CoreEncoderBase.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/StringEnum.h"

namespace vrdx {

// Implements what the core encoders share: the errorHandling option, option reads that throw, and
// text outputs to open in init and close in finish. Failed reads and opens are logged under the
// encoder's name and thrown as StatusException, whereas a failed close is only logged. Without
// simple output callbacks the text output methods do nothing, so an encoder can call them
// unconditionally.
static const StringEnum::PodItem kErrorHandlingItems[] = {
    {CoreEncoderBase::ERROR_HANDLING_NONE, L"none", L"No error handling."},
    {CoreEncoderBase::ERROR_HANDLING_FALLBACK, L"fallback", L"Fallback to initial shape geometry."},
    {CoreEncoderBase::ERROR_HANDLING_IGNORE, L"ignore", L"Silently ignore failed shapes."},
};

CoreEncoderBase::~CoreEncoderBase() = default;

void CoreEncoderBase::addErrorHandlingOption(const VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builder) {
  (void)builder->setInt(L"errorHandling", ERROR_HANDLING_IGNORE);
}

void CoreEncoderBase::getErrorHandlingEnum(StringEnum& items) {
  items = StringEnum(kErrorHandlingItems);
}

void CoreEncoderBase::handleError() const {
  // A map without the option reads as 0: the failure is passed on rather than
  // lost.
  const int32_t handling = getOptions() != nullptr ? getOptions()->getInt(L"errorHandling") : ERROR_HANDLING_NONE;
  // A bare throw with no exception being handled calls std::terminate, so this must be reached
  // only from a catch handler. A number outside the enum, such as 7, drops the exception just as 2
  // does.
  if (handling == ERROR_HANDLING_NONE || handling == ERROR_HANDLING_FALLBACK)
    throw;
}

vrd::SimpleOutputCallbacks* CoreEncoderBase::getSimpleOutputCallbacks() const {
  // The cast of a null pointer is null, so absent callbacks are treated like callbacks of another
  // kind.
  return dynamic_cast<vrd::SimpleOutputCallbacks*>(getCallbacks());
}

[[noreturn]] static void throwMissingOption(const char* encoderName, const wchar_t* key, vrd::Status status) {
  LogFwd<1, vrd::LOG_ERROR, LogFormatter>("%s::init() : did not find attribute '%ls' in options.") % encoderName % key;
  throw StatusException(status);
}

std::wstring CoreEncoderBase::readStringOption(const char* encoderName, const wchar_t* key) const {
  // Starts as a failure so that a null option map is reported like a missing key.
  vrd::Status status = vrd::STATUS_KEY_NOT_FOUND;
  const wchar_t* value = getOptions() != nullptr ? getOptions()->getString(key, &status) : nullptr;
  // A null string read with STATUS_OK is turned into STATUS_KEY_NOT_FOUND; otherwise the exception
  // would carry a success status.
  if (status != vrd::STATUS_OK || value == nullptr)
    throwMissingOption(encoderName, key, status != vrd::STATUS_OK ? status : vrd::STATUS_KEY_NOT_FOUND);
  return value;
}

int32_t CoreEncoderBase::readIntOption(const char* encoderName, const wchar_t* key) const {
  vrd::Status status = vrd::STATUS_KEY_NOT_FOUND;
  // The status, not the number, tells a stored 0 from a missing option.
  const int32_t value = getOptions() != nullptr ? getOptions()->getInt(key, &status) : 0;
  if (status != vrd::STATUS_OK)
    throwMissingOption(encoderName, key, status);
  return value;
}

void CoreEncoderBase::openTextOutput(const char* encoderName, SRLTextOutput output) const {
  vrd::SimpleOutputCallbacks* simple = getSimpleOutputCallbacks();
  if (simple == nullptr)
    return;
  // Read only after the callbacks proved to be simple output callbacks, so other callbacks need no
  // "name" option.
  const std::wstring name = readStringOption(encoderName, L"name");
  vrd::Status status = vrd::STATUS_OK;
  // An enumerator without a case would leave the status at STATUS_OK and look opened, so a new
  // output needs a case here and in closeTextOutput.
  switch (output) {
  case SRLTextOutput::ERRORS: status = simple->openSRLErrorOutput(name.c_str()); break;
  case SRLTextOutput::PRINTS: status = simple->openSRLPrintOutput(name.c_str()); break;
  case SRLTextOutput::REPORTS: status = simple->openSRLReportOutput(name.c_str()); break;
  }
  if (status != vrd::STATUS_OK) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("%s::init() : could not open '%ls'") % encoderName % name;
    throw StatusException(status);
  }
}

void CoreEncoderBase::closeTextOutput(const char* encoderName, SRLTextOutput output) const {
  vrd::SimpleOutputCallbacks* simple = getSimpleOutputCallbacks();
  if (simple == nullptr)
    return;
  vrd::Status status = vrd::STATUS_OK;
  switch (output) {
  case SRLTextOutput::ERRORS: status = simple->closeSRLErrorOutput(); break;
  case SRLTextOutput::PRINTS: status = simple->closeSRLPrintOutput(); break;
  case SRLTextOutput::REPORTS: status = simple->closeSRLReportOutput(); break;
  }
  // finish has no way to fail the call; a lost output must at least be seen.
  if (status != vrd::STATUS_OK)
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("%s::finish() : could not close the output (status %d)") % encoderName %
        static_cast<int>(status);
}

// Turns a callback's answer into an exception, so that a failure inside an encoder's try block is
// subject to errorHandling.
void checkCallbackStatus(vrd::Status status) {
  if (status != vrd::STATUS_OK)
    throw StatusException(status);
}

} // namespace vrdx
