//===- tests/codecs/i3s/RecordingI3sWriter.h - Every file a layer hands over
#ifndef VRD_TESTS_CODECS_I3S_RECORDINGI3SWRITER_H
#define VRD_TESTS_CODECS_I3S_RECORDINGI3SWRITER_H

#include "codecs/i3s/Writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vrdtest {

/// Keeps each file with its path, bytes, compress flag and records, in the
/// order the files arrive.
class RecordingI3sWriter : public i3s::Writer {
public:
  struct File {
    std::wstring path;
    std::string bytes;
    bool binary = false;
    bool compress = false;
    i3s::StatisticsRecords records;
  };

  explicit RecordingI3sWriter(bool writeLog = false) : mWriteLog(writeLog) {}
  void begin() override {}
  void finish() override {}
  using i3s::Writer::writeText;
  bool writeText(const std::wstring& path, const std::string& text, const i3s::StatisticsRecords& records) override {
    files.push_back({path, text, false, false, records});
    return true;
  }
  using i3s::Writer::writeBinary;
  uint64_t writeBinary(const std::wstring& path, const uint8_t* data, uint64_t size, bool compress,
                       const i3s::StatisticsRecords& records) override {
    files.push_back({path, std::string(reinterpret_cast<const char*>(data), size), true, compress, records});
    return size;
  }
  bool getWriteLog() const override { return mWriteLog; }

  std::vector<File> files;

private:
  bool mWriteLog;
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_I3S_RECORDINGI3SWRITER_H
