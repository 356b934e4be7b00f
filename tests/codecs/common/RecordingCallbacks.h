//===- tests/codecs/common/RecordingCallbacks.h - Host callbacks that record ===//
#ifndef VRD_TESTS_CODECS_COMMON_RECORDINGCALLBACKS_H
#define VRD_TESTS_CODECS_COMMON_RECORDINGCALLBACKS_H

#include "vrd/Callbacks.h"

#include <string>
#include <vector>

namespace vrdtest {

/// Plain callbacks (not simple output callbacks) that write every report and
/// generate error they receive as one line.
class RecordingCallbacks : public vrd::Callbacks {
public:
  std::vector<std::wstring> calls;

  vrd::Status generateError(size_t isIndex, vrd::Status status, const wchar_t* message) override {
    calls.push_back(L"generateError " + std::to_wstring(isIndex) + L" " + std::to_wstring(status) + L" " + message);
    return vrd::STATUS_OK;
  }
  vrd::Status assetError(size_t, int32_t, const wchar_t*, const wchar_t*, const wchar_t*) override {
    return vrd::STATUS_OK;
  }
  vrd::Status srlError(size_t, int32_t, vrd::SRLErrorLevel, int32_t, int32_t, const wchar_t*) override {
    return vrd::STATUS_OK;
  }
  vrd::Status srlPrint(size_t, int32_t, const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status srlReportBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) override {
    calls.push_back(prefix(L"bool", isIndex, shapeID, key) + (value ? L"true" : L"false"));
    return vrd::STATUS_OK;
  }
  vrd::Status srlReportFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) override {
    calls.push_back(prefix(L"float", isIndex, shapeID, key) + std::to_wstring(value));
    return vrd::STATUS_OK;
  }
  vrd::Status srlReportString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) override {
    calls.push_back(prefix(L"string", isIndex, shapeID, key) + value);
    return vrd::STATUS_UNSPECIFIED_ERROR; // answers are ignored
  }
  vrd::Status attrBool(size_t, int32_t, const wchar_t*, bool) override { return vrd::STATUS_OK; }
  vrd::Status attrFloat(size_t, int32_t, const wchar_t*, double) override { return vrd::STATUS_OK; }
  vrd::Status attrString(size_t, int32_t, const wchar_t*, const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status attrBoolArray(size_t, int32_t, const wchar_t*, const bool*, size_t, size_t) override {
    return vrd::STATUS_OK;
  }
  vrd::Status attrFloatArray(size_t, int32_t, const wchar_t*, const double*, size_t, size_t) override {
    return vrd::STATUS_OK;
  }
  vrd::Status attrStringArray(size_t, int32_t, const wchar_t*, const wchar_t* const*, size_t, size_t) override {
    return vrd::STATUS_OK;
  }

private:
  static std::wstring prefix(const wchar_t* kind, size_t isIndex, int32_t shapeID, const wchar_t* key) {
    return std::wstring(kind) + L" " + std::to_wstring(isIndex) + L" " + std::to_wstring(shapeID) + L" " + key + L"=";
  }
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_RECORDINGCALLBACKS_H
