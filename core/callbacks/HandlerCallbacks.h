//===- core/callbacks/HandlerCallbacks.h - Rule callbacks to the handler --===//
#ifndef VRD_CORE_CALLBACKS_HANDLERCALLBACKS_H
#define VRD_CORE_CALLBACKS_HANDLERCALLBACKS_H

#include "core/callbacks/DefaultSRLHandler.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"

#include <locale>
#include <memory>
#include <sstream>
#include <utility>

namespace vrd {

/// The part both ready-made callbacks share: every rule-related callback and
/// the rule outputs' open and close go to the owned DefaultSRLHandler.
/// \p Interface is FileOutputCallbacks or MemoryOutputCallbacks. The derived
/// class makes the handler (makeHandler) once it is fully constructed and
/// decides when it is destroyed.
template <typename Interface> class HandlerCallbacks : public Interface {
public:
  Status generateError(size_t isIndex, Status status, const wchar_t* message) override {
    return mHandler->generateError(isIndex, status, message);
  }
  Status assetError(size_t isIndex, int32_t level, const wchar_t* key, const wchar_t* uri,
                    const wchar_t* message) override {
    return mHandler->assetError(isIndex, level, key, uri, message);
  }
  Status srlError(size_t isIndex, int32_t shapeID, SRLErrorLevel level, int32_t methodId, int32_t pc,
                  const wchar_t* message) override {
    return mHandler->srlError(isIndex, shapeID, level, methodId, pc, message);
  }
  Status srlPrint(size_t isIndex, int32_t shapeID, const wchar_t* text) override {
    return mHandler->srlPrint(isIndex, shapeID, text);
  }
  Status srlReportBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) override {
    return mHandler->srlReportBool(isIndex, shapeID, key, value);
  }
  Status srlReportFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) override {
    return mHandler->srlReportFloat(isIndex, shapeID, key, value);
  }
  Status srlReportString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) override {
    return mHandler->srlReportString(isIndex, shapeID, key, value);
  }
  Status attrBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) override {
    return mHandler->attrBool(isIndex, shapeID, key, value);
  }
  Status attrFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) override {
    return mHandler->attrFloat(isIndex, shapeID, key, value);
  }
  Status attrString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) override {
    return mHandler->attrString(isIndex, shapeID, key, value);
  }
  Status attrBoolArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const bool* values, size_t count,
                       size_t nRows) override {
    return mHandler->attrBoolArray(isIndex, shapeID, key, values, count, nRows);
  }
  Status attrFloatArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const double* values, size_t count,
                        size_t nRows) override {
    return mHandler->attrFloatArray(isIndex, shapeID, key, values, count, nRows);
  }
  Status attrStringArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* const* values,
                         size_t count, size_t nRows) override {
    return mHandler->attrStringArray(isIndex, shapeID, key, values, count, nRows);
  }

  bool canSeek() override { return true; }

  Status openSRLErrorOutput(const wchar_t* name) override { return mHandler->openSRLErrorOutput(name); }
  Status openSRLPrintOutput(const wchar_t* name) override { return mHandler->openSRLPrintOutput(name); }
  Status openSRLReportOutput(const wchar_t* name) override { return mHandler->openSRLReportOutput(name); }
  Status closeSRLErrorOutput() override { return mHandler->closeSRLErrorOutput(); }
  Status closeSRLPrintOutput() override { return mHandler->closeSRLPrintOutput(); }
  Status closeSRLReportOutput() override { return mHandler->closeSRLReportOutput(); }

  /// Builds the handler over this object; may open the generate-error log
  /// and throw its open failure.
  void makeHandler(SimpleOutputCallbacks::StringEncoding encoding, const wchar_t* generateErrorLogName) {
    mHandler = std::make_unique<DefaultSRLHandler>(*this, encoding, generateErrorLogName);
  }

protected:
  std::unique_ptr<DefaultSRLHandler> mHandler;
};

/// The create functions of both: builds Impl from \p args, then its handler,
/// inside the host-API frame named \p context. Answers null on failure.
template <typename Impl, typename... Args>
Impl* createWithHandler(const char* context, SimpleOutputCallbacks::StringEncoding encoding,
                        const wchar_t* generateErrorLogName, Status* stat, Args&&... args) {
  if (stat != nullptr)
    *stat = STATUS_OK;
  try {
    auto callbacks = std::make_unique<Impl>(std::forward<Args>(args)...);
    callbacks->makeHandler(encoding, generateErrorLogName);
    return callbacks.release();
  } catch (...) {
    statusFromCurrentException(context, stat);
    return nullptr;
  }
}

/// The toXML of both: "<element>", what \p writeAttribute writes and
/// "\n</element>" under the string-buffer rule, inside the frame \p context.
template <typename WriteAttribute>
char* callbacksToXML(const char* context, const char* element, WriteAttribute writeAttribute, char* result,
                     size_t* resultSize, Status* stat) {
  try {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << '<' << element << '>';
    writeAttribute(os);
    os << "\n</" << element << '>';
    return copyToStringBuffer(os.str(), result, resultSize, stat);
  } catch (...) {
    statusFromCurrentException(context, stat);
    return result;
  }
}

} // namespace vrd

#endif // VRD_CORE_CALLBACKS_HANDLERCALLBACKS_H
