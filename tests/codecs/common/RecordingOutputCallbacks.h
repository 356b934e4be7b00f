//===- tests/codecs/common/RecordingOutputCallbacks.h - Outputs that record ===//
#ifndef VRD_TESTS_CODECS_COMMON_RECORDINGOUTPUTCALLBACKS_H
#define VRD_TESTS_CODECS_COMMON_RECORDINGOUTPUTCALLBACKS_H

#include "support/NullCallbacks.h"

#include "vrd/SimpleOutputCallbacks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vrdtest {

/// Simple output callbacks that note every output call as one line and
/// answer what the test sets: open's status (or none at all), the status of
/// writes and of close, the position tell reports.
class RecordingOutputCallbacks : public NullSimpleOutputCallbacks {
public:
  std::vector<std::wstring> calls;
  std::vector<std::wstring> texts;                        ///< the texts written, in order
  std::vector<size_t> textSizes;                          ///< their lengths (for texts too long to keep)
  bool keepTexts = true;                                  ///< false: note only the lengths
  std::optional<vrd::Status> openStatus = vrd::STATUS_OK; ///< none: open leaves the status alone
  uint64_t openHandle = 7;
  vrd::Status writeStatus = vrd::STATUS_OK;
  vrd::Status closeStatus = vrd::STATUS_OK;
  int64_t position = 0;

  bool canSeek() override { return true; }
  uint64_t open(const wchar_t* encoderId, vrd::ContentType contentType, const wchar_t* name, StringEncoding,
                OpenMode openMode, vrd::Status* stat) override {
    calls.push_back(L"open " + std::wstring(encoderId) + L" " + std::to_wstring(contentType) + L" " + name + L" " +
                    std::to_wstring(openMode));
    if (openStatus && stat != nullptr)
      *stat = *openStatus;
    return openStatus == vrd::STATUS_OK ? openHandle : 0;
  }
  vrd::Status write(uint64_t handle, const uint8_t*, size_t size) override {
    calls.push_back(L"write " + std::to_wstring(handle) + L" bytes " + std::to_wstring(size));
    return writeStatus;
  }
  vrd::Status write(uint64_t, const wchar_t* text) override {
    const std::wstring_view view(text);
    textSizes.push_back(view.size());
    if (keepTexts) {
      texts.emplace_back(view);
      calls.push_back(L"write " + texts.back());
    } else {
      calls.push_back(L"write " + std::to_wstring(view.size()));
    }
    position += static_cast<int64_t>(view.size());
    return writeStatus;
  }
  vrd::Status seek(uint64_t, int64_t offset, SeekOrigin origin) override {
    calls.push_back(L"seek " + std::to_wstring(offset) + L" " + std::to_wstring(origin));
    return vrd::STATUS_OK;
  }
  int64_t tell(uint64_t, vrd::Status* stat) override {
    calls.push_back(L"tell");
    if (stat != nullptr)
      *stat = vrd::STATUS_OK;
    return position;
  }
  vrd::Status close(uint64_t handle, const size_t*, size_t) override {
    calls.push_back(L"close " + std::to_wstring(handle));
    return closeStatus;
  }
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_RECORDINGOUTPUTCALLBACKS_H
