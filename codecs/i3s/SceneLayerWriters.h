//===- codecs/i3s/SceneLayerWriters.h - Folder, package and gzip writers --===//
#ifndef VRD_CODECS_I3S_SCENELAYERWRITERS_H
#define VRD_CODECS_I3S_SCENELAYERWRITERS_H

#include "codecs/i3s/Writer.h"

#include <memory>
#include <string>

namespace vrd {
class SimpleOutputCallbacks;
}

namespace i3s {

/// Every file as an output of its own, named by a prefix and its path.
class FileSystemWriter : public Writer {
public:
  FileSystemWriter(std::wstring prefix, vrd::SimpleOutputCallbacks& callbacks, bool writeLog);

  void begin() override;
  void finish() override;
  using Writer::writeText;
  bool writeText(const std::wstring& path, const std::string& text, const StatisticsRecords& records) override;
  using Writer::writeBinary;
  uint64_t writeBinary(const std::wstring& path, const uint8_t* data, uint64_t size, bool compress,
                       const StatisticsRecords& records) override;
  bool getWriteLog() const override { return mWriteLog; }

  const std::wstring& getPrefix() const { return mPrefix; }

private:
  std::wstring mPrefix;
  vrd::SimpleOutputCallbacks& mCallbacks;
  bool mWriteLog;
};

/// Every file as a stored entry of one package, streamed to the host as a
/// single output by finish.
class PackageWriter : public Writer {
public:
  PackageWriter(std::wstring outputName, vrd::SimpleOutputCallbacks& callbacks, bool writeLog);
  ~PackageWriter() override;

  void begin() override;
  void finish() override;
  using Writer::writeText;
  bool writeText(const std::wstring& path, const std::string& text, const StatisticsRecords& records) override;
  using Writer::writeBinary;
  uint64_t writeBinary(const std::wstring& path, const uint8_t* data, uint64_t size, bool compress,
                       const StatisticsRecords& records) override;
  bool getWriteLog() const override { return mWriteLog; }

  const std::wstring& getOutputName() const { return mOutputName; }

private:
  std::wstring mOutputName;
  vrd::SimpleOutputCallbacks& mCallbacks;
  bool mWriteLog;
};

/// Compresses documents, and binaries flagged for it, before the inner
/// writer takes them under their path with ".gz" appended.
class GZipWriter : public Writer {
public:
  explicit GZipWriter(std::unique_ptr<Writer> inner);

  void begin() override;
  void finish() override;
  using Writer::writeText;
  bool writeText(const std::wstring& path, const std::string& text, const StatisticsRecords& records) override;
  using Writer::writeBinary;
  uint64_t writeBinary(const std::wstring& path, const uint8_t* data, uint64_t size, bool compress,
                       const StatisticsRecords& records) override;
  bool getWriteLog() const override;

  const Writer& getInner() const { return *mInner; }

private:
  std::unique_ptr<Writer> mInner;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_SCENELAYERWRITERS_H
