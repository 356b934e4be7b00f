//===- codecs/common/ExceptionMapping.cpp - Caught exceptions as statuses -===//
#include "codecs/common/ExceptionMapping.h"

#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrd/Callbacks.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/StatusException.h"

#include <new>
#include <stdexcept>

namespace common {

namespace {

// Built texts go through "%1%": a what() holding "%" must not act as a format.
void logError(const std::string& text) {
  vrdx::LogFormatter(vrd::LOG_ERROR, "%1%") % text;
}

// A null what() yields empty quotes, because building a std::string from a null pointer is
// undefined. With context "OBJEncoder::encode" and what "bad index" the text is
// "OBJEncoder::encode failed, exception caught: 'bad index'".
std::string caughtText(const char* context, const char* what) {
  return std::string(context) + " failed, exception caught: '" + (what != nullptr ? what : "") + "'";
}

// Common end of the handlers that have a text: the same status goes to the optional out parameter
// and to the return value.
vrd::Status answer(vrd::Status result, const std::string& text, vrd::Status* status, std::wstring* message) {
  if (status != nullptr)
    *status = result;
  if (message != nullptr)
    *message = util::toUTF16FromOSNarrow(text);
  return result;
}

} // namespace

vrd::Status handleException(const char* context, vrd::Status* status, std::wstring* message) {
  if (context == nullptr)
    context = "";
  try {
    // Rethrowing lets the handlers below sort the exception by type; with no exception in flight,
    // this ends in std::terminate. The std::exception handler must stay behind the specific ones,
    // or it would take the types derived from it, such as std::bad_alloc.
    throw;
  } catch (const util::RuntimeErrorST& e) {
    const std::string text = caughtText(context, e.what());
    logError(text);
    vrdx::LogFormatter(vrd::LOG_ERROR, "Stacktrace: %s") % e.getStackTrace();
    return answer(vrd::STATUS_UNSPECIFIED_ERROR, text, status, message);
  } catch (const vrdx::StatusException& e) {
    const std::string text = caughtText(context, e.what());
    logError(text);
    vrdx::LogFormatter(vrd::LOG_ERROR, "Status code = %d = %s") % static_cast<int>(e.getStatus()) %
        vrd::getStatusDescription(e.getStatus());
    return answer(e.getStatus(), text, status, message);
  } catch (const std::bad_alloc&) {
    // Builds no text and logs nothing, since either could allocate again while memory is short.
    if (status != nullptr)
      *status = vrd::STATUS_OUT_OF_MEM;
    return vrd::STATUS_OUT_OF_MEM;
  } catch (const std::exception& e) {
    const std::string text = caughtText(context, e.what());
    logError(text);
    return answer(vrd::STATUS_UNSPECIFIED_ERROR, text, status, message);
  } catch (...) {
    const std::string text = std::string(context) + " failed, unknown exception caught.";
    logError(text);
    return answer(vrd::STATUS_UNSPECIFIED_ERROR, text, status, message);
  }
}

void reportEncodeException(const char* context, size_t initialShapeIndex, vrd::Callbacks& callbacks) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  // Stays empty after std::bad_alloc, so the host then gets the out-of-memory status with an empty
  // text.
  std::wstring message;
  handleException(context, &status, &message);
  callbacks.generateError(initialShapeIndex, status, message.c_str());
}

} // namespace common
