//===- support/NullCallbacks.h - Callbacks that do nothing ----------------===//
#ifndef VRD_TESTS_SUPPORT_NULLCALLBACKS_H
#define VRD_TESTS_SUPPORT_NULLCALLBACKS_H

#include "vrd/Callbacks.h"
#include "vrd/SimpleOutputCallbacks.h"

#include <cstddef>
#include <cstdint>

namespace vrdtest {

/// Callbacks whose every pure slot answers 0 and does nothing else; doubles
/// override only the calls they watch.
template <typename Base> class NullCallbacksOf : public Base {
public:
  // The reported status is dropped rather than passed back, so a test that must notice errors has
  // to override this slot or check another result.
  vrd::Status generateError(size_t, vrd::Status, const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status assetError(size_t, int32_t, const wchar_t*, const wchar_t*, const wchar_t*) override {
    return vrd::STATUS_OK;
  }
  // The answer is the same for every error level, so even a severe report does not turn into a
  // failing status here.
  vrd::Status srlError(size_t, int32_t, vrd::SRLErrorLevel, int32_t, int32_t, const wchar_t*) override {
    return vrd::STATUS_OK;
  }
  vrd::Status srlPrint(size_t, int32_t, const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status srlReportBool(size_t, int32_t, const wchar_t*, bool) override { return vrd::STATUS_OK; }
  vrd::Status srlReportFloat(size_t, int32_t, const wchar_t*, double) override { return vrd::STATUS_OK; }
  vrd::Status srlReportString(size_t, int32_t, const wchar_t*, const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status attrBool(size_t, int32_t, const wchar_t*, bool) override { return vrd::STATUS_OK; }
  vrd::Status attrFloat(size_t, int32_t, const wchar_t*, double) override { return vrd::STATUS_OK; }
  vrd::Status attrString(size_t, int32_t, const wchar_t*, const wchar_t*) override { return vrd::STATUS_OK; }
  // Neither the array nor the two sizes are read, so no combination of pointer and size matters
  // here. The same holds for the other array slots.
  vrd::Status attrBoolArray(size_t, int32_t, const wchar_t*, const bool*, size_t, size_t) override {
    return vrd::STATUS_OK;
  }
  vrd::Status attrFloatArray(size_t, int32_t, const wchar_t*, const double*, size_t, size_t) override {
    return vrd::STATUS_OK;
  }
  vrd::Status attrStringArray(size_t, int32_t, const wchar_t*, const wchar_t* const*, size_t, size_t) override {
    return vrd::STATUS_OK;
  }
};

using NullCallbacks = NullCallbacksOf<vrd::Callbacks>;

/// Simple output callbacks whose outputs accept everything and keep nothing.
class NullSimpleOutputCallbacks : public NullCallbacksOf<vrd::SimpleOutputCallbacks> {
public:
  // Seeking is reported as unsupported, yet seek and tell below still answer without failing.
  bool canSeek() override { return false; }
  uint64_t open(const wchar_t*, vrd::ContentType, const wchar_t*, StringEncoding, OpenMode, vrd::Status*) override {
    // Each output gets the same handle, 0, and the status pointer is left unwritten, so a caller
    // that reads it sees whatever it stored there before. A double that must tell outputs apart
    // has to override open.
    return 0;
  }
  vrd::Status write(uint64_t, const uint8_t*, size_t) override { return vrd::STATUS_OK; }
  // A derived class that overrides just one write hides the other overload for calls through its
  // own type; calls through the base still reach both.
  vrd::Status write(uint64_t, const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status seek(uint64_t, int64_t, SeekOrigin) override { return vrd::STATUS_OK; }
  // The position stays 0 however much was written, and the status is again left untouched.
  int64_t tell(uint64_t, vrd::Status*) override { return 0; }
  vrd::Status close(uint64_t, const size_t*, size_t) override { return vrd::STATUS_OK; }
  vrd::Status openSRLErrorOutput(const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status openSRLPrintOutput(const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status openSRLReportOutput(const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status closeSRLErrorOutput() override { return vrd::STATUS_OK; }
  vrd::Status closeSRLPrintOutput() override { return vrd::STATUS_OK; }
  vrd::Status closeSRLReportOutput() override { return vrd::STATUS_OK; }
};

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_NULLCALLBACKS_H
