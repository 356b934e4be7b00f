//===- tests/codecs/usd/RecordingOutputCallbacks.h - Host outputs kept for checks ===//
#ifndef VRD_TESTS_CODECS_USD_RECORDINGOUTPUTCALLBACKS_H
#define VRD_TESTS_CODECS_USD_RECORDINGOUTPUTCALLBACKS_H

#include "support/NullCallbacks.h"

#include <map>
#include <string>
#include <vector>

namespace usdtest {

/// Keeps every output a run opens, with its bytes and the size of each
/// write; answers the configured failure at the chosen output.
class RecordingOutputCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  struct Output {
    std::wstring encoderId;
    vrd::ContentType contentType;
    std::wstring name;
    StringEncoding encoding;
    OpenMode openMode;
    std::string bytes;
    std::vector<size_t> writes;
    bool closed = false;
  };

  uint64_t open(const wchar_t* encoderId, vrd::ContentType contentType, const wchar_t* name, StringEncoding encoding,
                OpenMode openMode, vrd::Status* status) override {
    // The index the new output would get is compared with failAt. A refused open records nothing,
    // so the index stays the same and later opens fail too.
    if (outputs.size() == failAt && failOpen != vrd::STATUS_OK) {
      *status = failOpen;
      return 0;
    }
    outputs.push_back(Output{encoderId, contentType, name, encoding, openMode, std::string(), {}, false});
    *status = vrd::STATUS_OK;
    // The size is read after the push, so the first handle is 101 and the index is the handle
    // minus 101. Zero is left for a failed open.
    return 100 + outputs.size();
  }
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
    // An unknown handle makes at() throw std::out_of_range; handle 0 wraps round to a huge index.
    Output& output = outputs.at(handle - 101);
    // A refused write leaves the bytes and sizes as they were.
    if (handle - 101 == failAt && failWrite != vrd::STATUS_OK)
      return failWrite;
    output.bytes.append(reinterpret_cast<const char*>(data), size);
    output.writes.push_back(size);
    return vrd::STATUS_OK;
  }
  using vrdtest::NullSimpleOutputCallbacks::write;
  vrd::Status close(uint64_t handle, const size_t*, size_t) override {
    // After a failed close the output still counts as open.
    if (handle - 101 == failAt && failClose != vrd::STATUS_OK)
      return failClose;
    outputs.at(handle - 101).closed = true;
    return vrd::STATUS_OK;
  }

  std::vector<Output> outputs;
  // No output reaches this index, so a failure needs both failAt and one of the statuses below
  // set.
  size_t failAt = size_t(-1);
  vrd::Status failOpen = vrd::STATUS_OK;
  vrd::Status failWrite = vrd::STATUS_OK;
  vrd::Status failClose = vrd::STATUS_OK;
};

} // namespace usdtest

#endif // VRD_TESTS_CODECS_USD_RECORDINGOUTPUTCALLBACKS_H
