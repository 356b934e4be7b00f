//===- core/encoders/CoreEncoderBase.h - Base of the core's encoders ------===//
#ifndef VRD_CORE_ENCODERS_COREENCODERBASE_H
#define VRD_CORE_ENCODERS_COREENCODERBASE_H

#include "core/encoders/CoreEncoderServices.h"

#include "vrd/Status.h"
#include "vrdx/Encoder.h"
#include "vrdx/VRDUtils.h"

#include <cstdint>
#include <string>

namespace vrd {
class AttributeMapBuilder;
class SimpleOutputCallbacks;
} // namespace vrd

namespace vrdx {

class StringEnum;

/// The text outputs of vrd::SimpleOutputCallbacks that core encoders fill.
enum class SRLTextOutput { ERRORS, PRINTS, REPORTS };

/// Base of the five encoders built into the core: the shared "errorHandling"
/// option and the handling of the simple output callbacks' text outputs.
class CoreEncoderBase : public Encoder {
public:
  /// Values of "errorHandling".
  enum ErrorHandling : int32_t {
    ERROR_HANDLING_NONE = 0,
    ERROR_HANDLING_FALLBACK = 1,
    ERROR_HANDLING_IGNORE = 2,
  };

  using Encoder::Encoder;
  ~CoreEncoderBase() override;

  /// Sets the int "errorHandling" to its default, 2 (ignore).
  static void addErrorHandlingOption(const VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builder);
  /// Fills \p items with the values of "errorHandling" and their labels.
  static void getErrorHandlingEnum(StringEnum& items);

protected:
  /// Called inside the catch handler around an encoder's per-shape work:
  /// rethrows the caught exception for "errorHandling" 0 or 1 (the generate
  /// call then counts the shape as failed) and drops it otherwise.
  void handleError() const;

  const CoreEncoderServices& services() const { return CoreEncoderServices::get(); }
  /// The callbacks as simple output callbacks; null when they are not.
  vrd::SimpleOutputCallbacks* getSimpleOutputCallbacks() const;

  /// Reads an option that init needs; when it is missing or of another type
  /// logs "<encoderName>::init() : did not find attribute '<key>' in
  /// options." and throws StatusException with the read's status.
  std::wstring readStringOption(const char* encoderName, const wchar_t* key) const;
  int32_t readIntOption(const char* encoderName, const wchar_t* key) const;

  /// Opens the text output \p output named by the option "name" when the
  /// callbacks are simple output callbacks; a failure is logged under
  /// \p encoderName and thrown as StatusException.
  void openTextOutput(const char* encoderName, SRLTextOutput output) const;
  /// Closes \p output when the callbacks are simple output callbacks.
  void closeTextOutput(const char* encoderName, SRLTextOutput output) const;
};

/// Throws StatusException with \p status when a callback answered non-zero.
void checkCallbackStatus(vrd::Status status);

} // namespace vrdx

#endif // VRD_CORE_ENCODERS_COREENCODERBASE_H
