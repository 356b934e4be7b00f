//===- codecs/i3s/SceneLayerWriters.cpp - Folder, package and gzip writers ===//
#include "codecs/i3s/SceneLayerWriters.h"

#include "codecs/i3s/NotImplemented.h"

#include <utility>

namespace i3s {

FileSystemWriter::FileSystemWriter(std::wstring prefix, vrd::SimpleOutputCallbacks& callbacks, bool writeLog)
    : mPrefix(std::move(prefix)), mCallbacks(callbacks), mWriteLog(writeLog) {}

void FileSystemWriter::begin() {}

void FileSystemWriter::finish() {}

bool FileSystemWriter::writeText(const std::wstring&, const std::string&, const StatisticsRecords&) {
  throwNotImplemented("FileSystemWriter::writeText");
}

uint64_t FileSystemWriter::writeBinary(const std::wstring&, const uint8_t*, uint64_t, bool, const StatisticsRecords&) {
  throwNotImplemented("FileSystemWriter::writeBinary");
}

PackageWriter::PackageWriter(std::wstring outputName, vrd::SimpleOutputCallbacks& callbacks, bool writeLog)
    : mOutputName(std::move(outputName)), mCallbacks(callbacks), mWriteLog(writeLog) {}

PackageWriter::~PackageWriter() = default;

void PackageWriter::begin() {
  throwNotImplemented("PackageWriter::begin");
}

void PackageWriter::finish() {
  throwNotImplemented("PackageWriter::finish");
}

bool PackageWriter::writeText(const std::wstring&, const std::string&, const StatisticsRecords&) {
  throwNotImplemented("PackageWriter::writeText");
}

uint64_t PackageWriter::writeBinary(const std::wstring&, const uint8_t*, uint64_t, bool, const StatisticsRecords&) {
  throwNotImplemented("PackageWriter::writeBinary");
}

GZipWriter::GZipWriter(std::unique_ptr<Writer> inner) : mInner(std::move(inner)) {}

void GZipWriter::begin() {
  mInner->begin();
}

void GZipWriter::finish() {
  mInner->finish();
}

bool GZipWriter::getWriteLog() const {
  return mInner->getWriteLog();
}

bool GZipWriter::writeText(const std::wstring&, const std::string&, const StatisticsRecords&) {
  throwNotImplemented("GZipWriter::writeText");
}

uint64_t GZipWriter::writeBinary(const std::wstring&, const uint8_t*, uint64_t, bool, const StatisticsRecords&) {
  throwNotImplemented("GZipWriter::writeBinary");
}

} // namespace i3s
