//===- tests/codecs/citygml/ScriptedCallbacks.h - Outputs that fail on cue ===//
#ifndef VRD_TESTS_CODECS_CITYGML_SCRIPTEDCALLBACKS_H
#define VRD_TESTS_CODECS_CITYGML_SCRIPTEDCALLBACKS_H

#include "support/NullCallbacks.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace cgtest {

/// Simple output callbacks that keep every output's bytes, count writes and
/// closes, record generate errors, and answer the statuses a test sets.
class ScriptedCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  vrd::Status openStatus = vrd::STATUS_OK;
  vrd::Status closeStatus = vrd::STATUS_OK;
  /// The n-th write (from 1) of any output answers writeFailure; 0: none.
  size_t failWrite = 0;
  vrd::Status writeFailure = vrd::STATUS_FILE_WRITE_FAILED;

  std::vector<std::wstring> names;                 ///< by handle - 1
  std::vector<std::wstring> encoders;              ///< by handle - 1
  std::vector<std::string> bytes;                  ///< by handle - 1
  std::map<uint64_t, int> closes;                  ///< close calls per handle
  std::vector<size_t> writeSizes;                  ///< every write, in order
  std::vector<std::tuple<size_t, vrd::Status, std::wstring>> errors;

  uint64_t open(const wchar_t* encoderId, vrd::ContentType, const wchar_t* name, StringEncoding, OpenMode,
                vrd::Status* status) override {
    if (status != nullptr)
      *status = openStatus;
    if (openStatus != vrd::STATUS_OK)
      return 0;
    names.emplace_back(name);
    encoders.emplace_back(encoderId);
    bytes.emplace_back();
    return names.size();
  }
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
    writeSizes.push_back(size);
    if (failWrite != 0 && writeSizes.size() == failWrite)
      return writeFailure;
    if (handle == 0 || handle > bytes.size())
      return vrd::STATUS_ILLEGAL_VALUE;
    bytes[handle - 1].append(reinterpret_cast<const char*>(data), size);
    return vrd::STATUS_OK;
  }
  vrd::Status close(uint64_t handle, const size_t*, size_t) override {
    ++closes[handle];
    return closeStatus;
  }
  vrd::Status generateError(size_t index, vrd::Status status, const wchar_t* message) override {
    errors.emplace_back(index, status, message != nullptr ? message : L"");
    return vrd::STATUS_OK;
  }

  /// The bytes of the output named \p name (the last one of that name).
  std::string output(const std::wstring& name) const {
    for (size_t i = names.size(); i-- > 0;)
      if (names[i] == name)
        return bytes[i];
    return {};
  }
};

} // namespace cgtest

#endif // VRD_TESTS_CODECS_CITYGML_SCRIPTEDCALLBACKS_H
