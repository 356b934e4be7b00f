//===- codecs/collada/ColladaOutput.cpp - Documents copied to the host ----===//
#include "codecs/collada/ColladaOutput.h"

#include "vrd/LogLevel.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include <stdlib.h>

namespace collada {

TemporaryFolder::TemporaryFolder() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED, "no temporary folder: " + error.message());
  std::string pattern = (base / "vrd-collada-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED,
                                "cannot create a temporary folder in '" + base.string() + "': " + std::strerror(errno));
  mPath = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(mPath, ignored);
}

HostOutput::~HostOutput() {
  if (!mClosed)
    (void)close();
}

int32_t HostOutput::close() {
  mClosed = true;
  return mCallbacks.close(mHandle, mIndices.empty() ? nullptr : mIndices.data(), mIndices.size());
}

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

void copyToHost(const std::filesystem::path& file, HostOutput& output, const std::wstring& encoderId,
                const std::wstring& name) {
  const std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
  if (in == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED,
                                "cannot read the written document: " + std::string(std::strerror(errno)));
  std::vector<uint8_t> chunk(COPY_CHUNK_SIZE);
  for (;;) {
    const size_t read = std::fread(chunk.data(), 1, chunk.size(), in.get());
    if (read > 0 && output.callbacks().write(output.handle(), chunk.data(), read) != vrd::STATUS_OK) {
      vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to write file/block '%s'.") %
          encoderId % name;
      throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
    }
    if (read < chunk.size()) {
      if (std::ferror(in.get()) != 0)
        throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED, "cannot read the written document");
      return;
    }
  }
}

} // namespace collada
