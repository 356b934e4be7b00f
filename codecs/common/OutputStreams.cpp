//===- codecs/common/OutputStreams.cpp - Streams over the host's callbacks -===//
#include "codecs/common/OutputStreams.h"

#include "vrd/LogLevel.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"

#include <istream>

namespace common {

namespace detail {

void reportFailedLastWrite(vrd::Status status) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("SimpleOutputCallbackStreamBuf: the last write failed: %1%") %
      std::string(vrd::getStatusDescription(status));
}

} // namespace detail

AdaptorStream::AdaptorStream(const std::shared_ptr<vrdx::URI>& uri)
    : mAdaptor(vrdx::ExtensionManager::instance().createStreamAdaptor(uri)) {
  std::istream* stream = nullptr;
  try {
    stream = mAdaptor->createStream(uri);
  } catch (const std::exception&) {
    // Some adaptors throw for a missing resource where others answer null:
    // both are the same failure to the reader.
    stream = nullptr;
  }
  if (stream == nullptr || !stream->good()) {
    if (stream != nullptr)
      mAdaptor->destroyStream(stream);
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Could not open stream for %1%") % uri->string();
    throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  }
  mStream = stream;
}

AdaptorStream::~AdaptorStream() {
  if (mStream != nullptr)
    mAdaptor->destroyStream(mStream);
}

} // namespace common
