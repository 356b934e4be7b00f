//===- core/entrypoints/GenerateDriver.cpp - Encoders over initial shapes -===//
#include "core/entrypoints/GenerateDriver.h"

#include "core/generation/GenerateContextImpl.h"
#include "core/errorframe/ErrorFrame.h"

#include "util/StringConversion.h"
#include "vrd/Callbacks.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/LogFwd.h"

#include <locale>
#include <sstream>
#include <string>

namespace vrd {

namespace {

/// Builds a wide message with numbers in the classic locale.
class MessageText {
public:
  // A new stream takes the global locale, which may group digits; the classic one writes 1234 as
  // it is and not as "1,234".
  MessageText() { mStream.imbue(std::locale::classic()); }
  // Returning the object itself lets a message be chained on a temporary and read with str() in
  // one expression.
  template <typename T> MessageText& operator<<(const T& value) {
    mStream << value;
    return *this;
  }
  std::wstring str() const { return mStream.str(); }

private:
  std::wostringstream mStream;
};

} // namespace

// Finishes in creation order. Nothing is caught here, so an exception from one encoder skips the
// rest and leaves generateInternal.
static void finishAll(const std::vector<std::shared_ptr<vrdx::Encoder>>& encoders, vrdx::GenerateContext& context) {
  for (const auto& encoder : encoders)
    encoder->finish(context);
}

/// Runs every encoder over the non-null shape \p i; answers whether one
/// refused or failed on it. Once the host has answered cancel during a
/// derivation, the shape is left as it is: no further encoder and no report.
static bool encodeShape(const std::vector<std::shared_ptr<vrdx::Encoder>>& encoders, vrdx::GenerateContextImpl& context,
                        size_t i, const std::wstring& wideContext, const char* contextName) {
  const size_t count = context.getInitialShapeCount();
  Callbacks* callbacks = context.getCallbacks();
  const HostProgress& host = context.getHostProgress();
  bool failed = false;
  for (const auto& encoder : encoders) {
    // Asked again before each encoder, because the previous one may have run the derivation in
    // which the host cancelled.
    if (host.isCancelled())
      break;
    try {
      // A refusal is reported and the loop goes on, so the other encoders still get the shape.
      if (encoder->validate(context, i)) {
        encoder->encode(context, i);
      } else {
        const std::wstring message = (MessageText() << wideContext << L": encoder " << encoder->getID() << L": shape "
                                                    << i << L" of " << count << L" is incompatible with encoder.")
                                         .str();
        // The answers of generateError are the host's business.
        (void)callbacks->generateError(i, STATUS_INITIAL_SHAPE_NOT_COMPATIBLE, message.c_str());
        vrdx::LogFwd<1, LOG_WARNING, vrdx::LogFormatter>("initial shape %1% is not compatible with encoder '%2%'") % i %
            encoder->getID();
        // A flag and not a count: a shape on which three encoders fail is still one failed shape
        // for the caller.
        failed = true;
      }
    } catch (...) {
      // An exception after a cancel is treated as part of the cancellation, so it neither goes to
      // generateError nor marks the shape as failed.
      if (host.isCancelled())
        break;
      std::wstring message;
      const Status status = statusAndMessageFromCurrentException(contextName, nullptr, &message);
      (void)callbacks->generateError(i, status, message.c_str());
      failed = true;
    }
  }
  return failed;
}

// Creates and initializes all encoders, runs them shape by shape, then finishes them. The encoders
// are left in the caller's vector so that results can be read from them afterwards. Exceptions are
// caught only around the work on a single shape; those from creation, init or finish go to the
// caller.
Status generateInternal(vrdx::GenerateContextImpl& context, vrdx::ExtensionManager& manager,
                        const wchar_t* const* encoderIds, size_t encoderCount,
                        const AttributeMap* const* encoderOptions,
                        std::vector<std::shared_ptr<vrdx::Encoder>>& encoders, const char* contextName) {
  const std::wstring wideContext = util::toUTF16FromOSNarrow(contextName);
  Callbacks* callbacks = context.getCallbacks();

  for (size_t e = 0; e < encoderCount; ++e) {
    // A null options array means null options for each encoder.
    const AttributeMap* options = encoderOptions != nullptr ? encoderOptions[e] : nullptr;
    encoders.push_back(manager.createEncoder(encoderIds[e], options, callbacks));
  }
  // Starts only after every encoder exists, so a creation that throws leaves none of them
  // initialized.
  for (const auto& encoder : encoders)
    encoder->init(context);

  const size_t count = context.getInitialShapeCount();
  float progress = 0.0f;
  uint64_t failed = 0;
  for (size_t i = 0; i < count; ++i) {
    if (context.getInitialShape(i) == nullptr) {
      const std::wstring message =
          (MessageText() << wideContext << L": shape " << i << L" of " << count << L" is nullptr, ignoring.").str();
      (void)callbacks->generateError(i, STATUS_NO_INITIAL_SHAPE, message.c_str());
      // A null shape counts as failed, but the run goes on and progress still advances.
      ++failed;
    } else if (encodeShape(encoders, context, i, wideContext, contextName)) {
      ++failed;
    }

    // The shapes share 75 of the 100 percent: three shapes report about 25, 50 and 75. The final
    // 100 follows once all encoders have finished.
    progress += 75.0f / static_cast<float>(count);
    // A cancel answered during the shape's derivation is not asked again.
    HostProgress& host = context.getHostProgress();
    const Callbacks::Continuation answer = host.isCancelled() ? host.getAnswer() : host.report(progress);
    if (answer != Callbacks::CONTINUE) {
      vrdx::LogFwd<1, LOG_DEBUG, vrdx::LogFormatter>("%1%() was cancelled.") % contextName;
      // CANCEL_NO_FINISH leaves the encoders unfinished; another cancel answer still finishes
      // them, so what was encoded so far is completed.
      if (answer != Callbacks::CANCEL_NO_FINISH)
        finishAll(encoders, context);
      return STATUS_CANCELED;
    }
  }

  // Without initial shapes the loop is skipped, and the encoders go straight from init to finish
  // with STATUS_OK as the result.
  finishAll(encoders, context);
  (void)callbacks->progress(100.0f);

  // One failed shape is enough for this status, though the remaining shapes were still encoded and
  // finished.
  if (failed > 0) {
    vrdx::LogFwd<1, LOG_ERROR, vrdx::LogFormatter>("%1% : %2% of %3% initial shapes failed!") % contextName % failed %
        static_cast<uint64_t>(count);
    return STATUS_NOT_ALL_IS_GENERATED;
  }
  return STATUS_OK;
}

} // namespace vrd
