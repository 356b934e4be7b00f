//===- tests/codecs/common/RecordingCallbacks.h - Host callbacks that record ===//
#ifndef VRD_TESTS_CODECS_COMMON_RECORDINGCALLBACKS_H
#define VRD_TESTS_CODECS_COMMON_RECORDINGCALLBACKS_H

#include "support/NullCallbacks.h"

#include "vrd/Callbacks.h"

#include <string>
#include <vector>

namespace vrdtest {

/// Plain callbacks (not simple output callbacks) that write every report and
/// generate error they receive as one line.
class RecordingCallbacks : public NullCallbacks {
public:
  std::vector<std::wstring> calls;

  vrd::Status generateError(size_t isIndex, vrd::Status status, const wchar_t* message) override {
    calls.push_back(L"generateError " + std::to_wstring(isIndex) + L" " + std::to_wstring(status) + L" " + message);
    return vrd::STATUS_OK;
  }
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

private:
  static std::wstring prefix(const wchar_t* kind, size_t isIndex, int32_t shapeID, const wchar_t* key) {
    return std::wstring(kind) + L" " + std::to_wstring(isIndex) + L" " + std::to_wstring(shapeID) + L" " + key + L"=";
  }
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_RECORDINGCALLBACKS_H
