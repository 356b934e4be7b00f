//===- core/callbacks/DefaultSRLHandler.h - Rule records as text lines ----===//
//
// Turns the rule-related callbacks (generate errors, asset and rule errors,
// prints, reports, evaluated attributes) into fixed text lines written into
// four outputs of the callbacks that own the handler: the generate-error log
// and the rule-error, print and report outputs.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_CALLBACKS_DEFAULTSRLHANDLER_H
#define VRD_CORE_CALLBACKS_DEFAULTSRLHANDLER_H

#include "vrd/Callbacks.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vrd {

/// Holds no lock: calls writing into one output must not overlap, and an
/// output's open and close must not race with its writers. Every writer
/// answers 0 without writing while its output is not open.
class DefaultSRLHandler {
public:
  /// Opens the generate-error log at once (mode REPLACE) when
  /// \p generateErrorLogName is neither null nor empty; throws
  /// vrdx::StatusException with the open's status when that fails.
  /// \p callbacks owns the handler and outlives it.
  DefaultSRLHandler(SimpleOutputCallbacks& callbacks, SimpleOutputCallbacks::StringEncoding encoding,
                    const wchar_t* generateErrorLogName);
  /// Closes nothing: the owner closes what is still open.
  ~DefaultSRLHandler() = default;
  DefaultSRLHandler(const DefaultSRLHandler&) = delete;
  DefaultSRLHandler& operator=(const DefaultSRLHandler&) = delete;

  /// Each opens its output unless it is open already (then answers 0).
  Status openSRLErrorOutput(const wchar_t* name);
  Status openSRLPrintOutput(const wchar_t* name);
  Status openSRLReportOutput(const wchar_t* name);
  /// Each closes its output (no initial-shape indices) and forgets it;
  /// answers 0 when it is not open.
  Status closeSRLErrorOutput();
  Status closeSRLPrintOutput();
  Status closeSRLReportOutput();

  Status generateError(size_t isIndex, Status status, const wchar_t* message);
  /// Level 2 writes nothing and answers 1, also while the output is closed.
  Status assetError(size_t isIndex, int32_t level, const wchar_t* key, const wchar_t* uri, const wchar_t* message);
  /// Written as bytes: the line gets no carriage return.
  Status srlError(size_t isIndex, int32_t shapeID, SRLErrorLevel level, int32_t methodId, int32_t pc,
                  const wchar_t* message);
  /// The text unchanged, nothing added.
  Status srlPrint(size_t isIndex, int32_t shapeID, const wchar_t* text);
  Status srlReportBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value);
  Status srlReportFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value);
  Status srlReportString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value);
  Status attrBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value);
  Status attrFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value);
  Status attrString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value);
  Status attrBoolArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const bool* values, size_t count,
                       size_t nRows);
  Status attrFloatArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const double* values, size_t count,
                        size_t nRows);
  Status attrStringArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* const* values,
                         size_t count, size_t nRows);

private:
  Status openOutput(uint64_t& handle, const wchar_t* encoderId, ContentType contentType, const wchar_t* name);
  Status closeOutput(uint64_t& handle);
  Status writeText(uint64_t handle, const std::wstring& text);
  template <typename AppendValue>
  Status writeReport(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* suffix,
                     AppendValue appendValue);
  template <typename Value, typename AppendValue>
  Status writeArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const Value* values, size_t count,
                    size_t nRows, const wchar_t* closing, AppendValue appendValue);

  SimpleOutputCallbacks& mCallbacks;
  uint64_t mGenerateErrorLog = 0;
  uint64_t mErrorOutput = 0;
  uint64_t mPrintOutput = 0;
  uint64_t mReportOutput = 0;
  SimpleOutputCallbacks::StringEncoding mEncoding;
};

} // namespace vrd

#endif // VRD_CORE_CALLBACKS_DEFAULTSRLHANDLER_H
