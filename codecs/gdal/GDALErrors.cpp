/*
 * Turns the image library's error reports into log entries, either for a limited scope or for the
 * whole process. A GDALErrorCapture pushes a handler with itself as user data; captureCallback
 * finds the object again and capture() logs each message and gathers failure and warning texts.
 * Outside such a scope the process-wide handler only logs. Installing and restoring that handler
 * share one state under a mutex, and restoring does nothing unless an installation came before.
 */
#include "codecs/gdal/GDALErrors.h"

#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <boost/locale/encoding_utf.hpp>

#include <cpl_error.h>

#include <mutex>

namespace GDAL {

namespace {

const char* const KNOWN_SRGB_PROFILE_WARNING = "libpng: iCCP: known incorrect sRGB profile";

// Byte sequences that are not valid UTF-8 are dropped instead of raising an exception.
std::wstring toWide(const std::string& text) {
  return boost::locale::conv::utf_to_utf<wchar_t>(text, boost::locale::conv::skip);
}

// The library calls handlers through a C function pointer: nothing may be
// thrown through it, so every handler swallows what logging could throw.
void CPL_STDCALL captureCallback(CPLErr errorClass, CPLErrorNum errorNumber, const char* message) {
  try {
    if (auto* capture = static_cast<GDALErrorCapture*>(CPLGetErrorHandlerUserData()))
      capture->capture(static_cast<int>(errorClass), errorNumber, message);
  } catch (...) {
  }
}

void CPL_STDCALL globalCallback(CPLErr errorClass, CPLErrorNum errorNumber, const char* message) {
  try {
    globalGDALErrorHandler(static_cast<int>(errorClass), errorNumber, message);
  } catch (...) {
  }
}

// The previous handler has a meaning only while installed is true; both are read and changed under
// the mutex.
struct GlobalHandlerState {
  std::mutex mutex;
  bool installed = false;
  CPLErrorHandler previous = nullptr;
};

GlobalHandlerState& globalHandlerState() {
  static GlobalHandlerState state;
  return state;
}

} // namespace

// The library keeps this object's address until the destructor pops the handler, so the object
// must stay in place and captures must end in reverse order on the same thread.
GDALErrorCapture::GDALErrorCapture(std::wstring* warnings) : mWarnings(warnings) {
  CPLPushErrorHandlerEx(&captureCallback, this);
}

GDALErrorCapture::~GDALErrorCapture() {
  CPLPopErrorHandler();
  // Clears the library's last error, so anyone who needs it must read it before the capture ends.
  CPLErrorReset();
}

void GDALErrorCapture::capture(int errorClass, int errorNumber, const char* message) {
  const std::string text = message != nullptr ? message : "";
  switch (errorClass) {
  case CE_None:
  case CE_Debug:
    vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>("texture decoder (gdal) none/debug event: '%1%' (%2%)") % text %
        errorNumber;
    return;
  case CE_Failure:
  case CE_Fatal:
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("texture decoder error detected: '%1%' (%2%)") % text %
        errorNumber;
    // Failures are joined by line breaks without a trailing one: "a" then "b" gives "a\nb".
    if (!mErrors.empty())
      mErrors += "\n";
    mErrors += text;
    return;
  default:
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("texture decoder warning detected: '%1%' (%2%)") % text %
        errorNumber;
    // The known profile warning is still logged above but kept out of the caller's text. The
    // comparison is exact.
    if (text == KNOWN_SRGB_PROFILE_WARNING || mWarnings == nullptr)
      return;
    if (!mWarnings->empty())
      *mWarnings += L"\n";
    *mWarnings += toWide(text);
    return;
  }
}

void globalGDALErrorHandler(int errorClass, int errorNumber, const char* message) {
  vrd::LogLevel level;
  switch (errorClass) {
  case CE_Debug: level = vrd::LOG_DEBUG; break;
  case CE_Warning: level = vrd::LOG_WARNING; break;
  case CE_Failure: level = vrd::LOG_ERROR; break;
  case CE_Fatal: level = vrd::LOG_FATAL; break;
  // Other classes, CE_None among them, have no log level and are dropped.
  default: return;
  }
  vrdx::LogFormatter(level, "Global GDAL error handler: '%1%' (code = %2%)") %
      std::string(message != nullptr ? message : "") % errorNumber;
}

void installGlobalGDALErrorHandler() {
  GlobalHandlerState& state = globalHandlerState();
  std::lock_guard<std::mutex> lock(state.mutex);
  CPLErrorHandler replaced = CPLSetErrorHandler(&globalCallback);
  // Registration runs once per start of the plug-in: keep the host's
  // handler from the first time only, never our own.
  if (!state.installed && replaced != &globalCallback)
    state.previous = replaced;
  state.installed = true;
}

void restoreGlobalGDALErrorHandler() {
  GlobalHandlerState& state = globalHandlerState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.installed)
    return;
  // The setter returns the handler it replaces, so swapping first reveals whether ours was still
  // in place.
  CPLErrorHandler current = CPLSetErrorHandler(state.previous);
  if (current != &globalCallback) // someone replaced ours since: leave theirs
    CPLSetErrorHandler(current);
  // Cleared so that a later installation saves the host's handler afresh.
  state.installed = false;
  state.previous = nullptr;
}

// Reads the library's last message, so it must be called right after the failed call, before
// another one replaces that text.
void logLastGDALError(int result) {
  if (result != CE_None)
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("detected gdal error: %s") % std::string(CPLGetLastErrorMsg());
}

} // namespace GDAL
