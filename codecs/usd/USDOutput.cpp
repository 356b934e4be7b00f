//===- codecs/usd/USDOutput.cpp - Packing and delivering a run's files ----===//
#include "codecs/usd/USDOutput.h"

#include "codecs/usd/USDPluginHelpers.h"
#include "codecs/usd/usdio/UsdzWriter.h"

#include "vrd/LogLevel.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace usd {

namespace {

using ErrorLog = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;

// Takes the finished files of a run and either packs them into one package or copies them one at a
// time to the host's callbacks. Both ways name a file through relativePath, so the folder layout
// below the base folder is kept and the absolute location is not passed on. Neither way alters or
// deletes the source files, and the caller owns the chunk that streaming copies through.
constexpr wchar_t kEncoderId[] = L"com.ostrell.vrd.codecs.USDEncoder";

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

// With base "/tmp/run" and target "/tmp/run/tex/a.png" the result is "tex/a.png". A target outside
// the base gives leading ".." elements.
std::string relativePath(const std::string& base, const std::string& target) {
  std::error_code error;
  std::filesystem::path canonicalBase = std::filesystem::weakly_canonical(base, error);
  // The fallback makes the path absolute and removes "." and ".." by text alone, without resolving
  // links.
  if (error)
    canonicalBase = std::filesystem::absolute(base).lexically_normal();
  // A successful call clears the error code, so a failure for the base does not carry over to the
  // target.
  std::filesystem::path canonicalTarget = std::filesystem::weakly_canonical(target, error);
  if (error)
    canonicalTarget = std::filesystem::absolute(target).lexically_normal();
  return canonicalTarget.lexically_relative(canonicalBase).generic_string();
}

void writeUSDZ(const std::wstring& packagePath, const std::wstring& stagingDir, const std::vector<OutputFile>& files,
               const usdio::UsdzWriter::SizeProbe& sizeProbe) {
  const std::string package = toNarrow(packagePath);
  usdio::UsdzWriter writer = usdio::UsdzWriter::createNew(package);
  if (!writer) {
    ErrorLog("Unable to open file for writing to USDZ at %1%") % package;
    throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  }
  // Set before the loop so that it is in place for every entry; the default argument is an empty
  // probe and is not installed.
  if (sizeProbe)
    writer.setSizeProbe(sizeProbe);
  const std::string staging = toNarrow(stagingDir);
  for (const OutputFile& file : files) {
    const std::string path = toNarrow(file.path);
    // An empty answer is the writer's sign of failure. Throwing here leaves before save is
    // reached.
    if (writer.addFile(path, relativePath(staging, path)).empty()) {
      ErrorLog("Failed to add file to USDZ: %1%") % path;
      throw vrdx::StatusException(vrd::STATUS_FILE_WRITE_FAILED);
    }
  }
  if (!writer.save()) {
    ErrorLog("Failed to write USDZ file at %1%") % package;
    throw vrdx::StatusException(vrd::STATUS_FILE_WRITE_FAILED);
  }
}

void streamFileToCallbacks(vrd::SimpleOutputCallbacks& callbacks, const OutputFile& file,
                           const std::wstring& outputRoot, StreamChunk& chunk) {
  const std::string path = toNarrow(file.path);
  // The file is opened before the host is asked for a handle, so an unreadable file opens nothing
  // there.
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
  if (!in) {
    ErrorLog("Unable to open temporary file at %1%") % path;
    throw vrdx::StatusException(vrd::STATUS_FILE_READ_FAILED);
  }
  const std::wstring name = toWide(relativePath(toNarrow(outputRoot), path));

  // Starting from an error means that a callback which never sets the status counts as failed.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const uint64_t handle = callbacks.open(kEncoderId, file.contentType, name.c_str(), vrd::SimpleOutputCallbacks::SE_NATIVE,
                                         vrd::SimpleOutputCallbacks::REPLACE, &status);
  if (status != vrd::STATUS_OK) {
    ErrorLog("Unable to open a callback handle for file %1%: status = %2%") % path %
        vrd::getStatusDescription(status);
    throw vrdx::StatusException(status);
  }
  for (;;) {
    // With a chunk of 4 bytes, a file of 10 goes out as 4, 4 and 2. An empty file still gets one
    // write of 0 bytes.
    const size_t got = std::fread(chunk.data(), 1, chunk.size(), in.get());
    if (std::ferror(in.get()) != 0) {
      // A short read would otherwise hand the host a truncated file as if it were whole.
      ErrorLog("Unable to read temporary file at %1%") % path;
      throw vrdx::StatusException(vrd::STATUS_FILE_READ_FAILED);
    }
    status = callbacks.write(handle, chunk.data(), got);
    if (status != vrd::STATUS_OK) {
      ErrorLog("Unable to write to callback handle %1% for file %2%: status = %3%") % handle % path %
          vrd::getStatusDescription(status);
      throw vrdx::StatusException(status);
    }
    // The read error was ruled out above, so a short read can only mean the end of the file.
    if (got < chunk.size())
      break;
  }
  status = callbacks.close(handle, nullptr, 0);
  if (status != vrd::STATUS_OK) {
    ErrorLog("Unable to close callback handle %1% for file %2%: status = %3%") % handle % path %
        vrd::getStatusDescription(status);
    throw vrdx::StatusException(status);
  }
}

} // namespace usd
