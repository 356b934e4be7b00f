//===- codecs/i3s/SceneLayerWriters.h - Folder, package and gzip writers --===//
#ifndef VRD_CODECS_I3S_SCENELAYERWRITERS_H
#define VRD_CODECS_I3S_SCENELAYERWRITERS_H

#include "codecs/i3s/Writer.h"

#include <ctime>
#include <functional>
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

/// Whether a package entry of \p size bytes needs the zip64 form.
constexpr bool needsZip64(uint64_t size) {
  return size > 4294967295ull;
}

/// Every file as a stored entry of one package in a temporary file, streamed
/// to the host as a single output by finish. The temporary file is removed
/// on every path, also when the writer is destroyed before finish.
class PackageWriter : public Writer {
public:
  /// The time the entries are dated with (the local time of it).
  using Clock = std::function<std::time_t()>;
  /// The bytes the finished package is streamed in.
  static constexpr size_t COPY_CHUNK = 52428800;

  PackageWriter(std::wstring outputName, vrd::SimpleOutputCallbacks& callbacks, bool writeLog,
                Clock clock = &PackageWriter::now);
  ~PackageWriter() override;
  PackageWriter(const PackageWriter&) = delete;
  PackageWriter& operator=(const PackageWriter&) = delete;

  void begin() override;
  void finish() override;
  using Writer::writeText;
  bool writeText(const std::wstring& path, const std::string& text, const StatisticsRecords& records) override;
  using Writer::writeBinary;
  uint64_t writeBinary(const std::wstring& path, const uint8_t* data, uint64_t size, bool compress,
                       const StatisticsRecords& records) override;
  bool getWriteLog() const override { return mWriteLog; }

  const std::wstring& getOutputName() const { return mOutputName; }

  /// The temporary file while the package is open, else empty.
  std::string getTemporaryPath() const;

private:
  struct Archive;
  static std::time_t now();
  void streamToCallbacks();

  std::wstring mOutputName;
  vrd::SimpleOutputCallbacks& mCallbacks;
  bool mWriteLog;
  Clock mClock;
  std::unique_ptr<Archive> mArchive;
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
