//===- codecs/shapebuffer/ShapeBufferAdaptor.cpp - Streams on textures inside shape buffers ===//
#include "codecs/shapebuffer/ShapeBufferAdaptor.h"

#include "codecs/common/EmbeddedResourcePath.h"
#include "codecs/common/OutputStreams.h"

#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <istream>
#include <optional>
#include <sstream>
#include <string>

namespace shapebuffer {

namespace {

/// Reading grows the buffer by at most this much at a time, so that a range
/// larger than the stream never allocates its declared size.
constexpr int64_t READ_CHUNK = int64_t(1) << 20;

/// The stream's length, when it can tell it; the position is kept.
std::optional<int64_t> streamLength(std::istream& stream) {
  const std::streampos current = stream.tellg();
  if (current < 0 || !stream.seekg(0, std::ios::end))
    return std::nullopt;
  const std::streampos end = stream.tellg();
  stream.seekg(current);
  if (end < 0 || !stream)
    return std::nullopt;
  return static_cast<int64_t>(end);
}

[[noreturn]] void failSeek(const std::shared_ptr<vrdx::URI>& uri) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Error while seeking to embedded resource data at URI %1%") %
      uri->string();
  throw vrdx::StatusException(vrd::STATUS_FILE_SEEK_FAILED);
}

[[noreturn]] void failShortRead(const std::shared_ptr<vrdx::URI>& uri, int64_t read, int64_t size) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(
      "Error while reading from URI %1%. Read %2% bytes instead of %3% bytes.") %
      uri->string() % read % size;
  throw vrdx::StatusException(vrd::STATUS_FILE_READ_FAILED);
}

std::string readRange(std::istream& in, const std::shared_ptr<vrdx::URI>& uri,
                      const common::EmbeddedResourceRange& range) {
  const std::optional<int64_t> length = streamLength(in);
  if (length && range.offset > *length)
    failSeek(uri);
  if (length && range.size > *length - range.offset)
    failShortRead(uri, *length - range.offset, range.size);
  in.seekg(range.offset, std::ios::beg);
  if (!in)
    failSeek(uri);

  std::string bytes;
  while (static_cast<int64_t>(bytes.size()) < range.size) {
    const size_t before = bytes.size();
    const int64_t chunk = std::min(READ_CHUNK, range.size - static_cast<int64_t>(before));
    bytes.resize(before + static_cast<size_t>(chunk));
    in.read(bytes.data() + before, chunk);
    bytes.resize(before + static_cast<size_t>(in.gcount()));
    if (in.gcount() < chunk)
      break;
  }
  if (static_cast<int64_t>(bytes.size()) != range.size) {
    if (in.bad()) {
      vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Error while reading from URI %1%") % uri->string();
      throw vrdx::StatusException(vrd::STATUS_FILE_READ_FAILED);
    }
    failShortRead(uri, static_cast<int64_t>(bytes.size()), range.size);
  }
  return bytes;
}

} // namespace

ShapeBufferAdaptor::~ShapeBufferAdaptor() = default;

std::istream* ShapeBufferAdaptor::createStream(const std::shared_ptr<vrdx::URI>& uri) const {
  const common::EmbeddedResourceRange range = common::parseEmbeddedResourcePath(uri->getPath());
  if (!uri->isComposite()) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Could not open stream for %1%") % uri->string();
    throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  }
  std::string bytes;
  {
    common::AdaptorStream buffer(uri->getNestedURI());
    bytes = readRange(buffer.stream(), uri, range);
  }
  return new std::istringstream(std::move(bytes), std::ios::in | std::ios::binary);
}

void ShapeBufferAdaptor::destroyStream(std::istream* stream) const {
  delete stream;
}

} // namespace shapebuffer
