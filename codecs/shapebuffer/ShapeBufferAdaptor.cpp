//===- codecs/shapebuffer/ShapeBufferAdaptor.cpp - Streams on textures inside shape buffers ===//
#include "codecs/shapebuffer/ShapeBufferAdaptor.h"

#include "codecs/common/EmbeddedResourcePath.h"
#include "codecs/common/EmbeddedResourceReading.h"
#include "codecs/common/OutputStreams.h"

#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <istream>
#include <sstream>
#include <string>

namespace shapebuffer {

namespace {

// Copies a byte range out of the buffer behind a composite URI into a string stream of its own.
// The nested buffer is opened, read and released before the result stream is made. A failed read
// logs one error line and then throws, with a seek failure kept apart from short reads and other
// read errors by its status.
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
  using Failure = common::EmbeddedResourceBytes::Failure;
  common::EmbeddedResourceBytes read = common::readEmbeddedResource(in, range);
  switch (read.failure) {
  // The bytes are a member of a local, so without the move they would be copied on return.
  case Failure::NONE: return std::move(read.bytes);
  case Failure::SEEK: failSeek(uri);
  case Failure::SHORT_READ: failShortRead(uri, read.bytesRead, range.size);
  // Leaves the switch for the general message below, which names no byte counts.
  case Failure::READ_ERROR: break;
  }
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Error while reading from URI %1%") % uri->string();
  throw vrdx::StatusException(vrd::STATUS_FILE_READ_FAILED);
}

} // namespace

ShapeBufferAdaptor::~ShapeBufferAdaptor() = default;

std::istream* ShapeBufferAdaptor::createStream(const std::shared_ptr<vrdx::URI>& uri) const {
  // The path is parsed before the composite test, so a malformed path is reported first even for a
  // URI that has no nested one.
  const common::EmbeddedResourceRange range = common::parseEmbeddedResourcePath(uri->getPath());
  if (!uri->isComposite()) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Could not open stream for %1%") % uri->string();
    throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  }
  std::string bytes;
  {
    // The scope ends the nested stream as soon as the bytes are copied, also when readRange
    // throws.
    common::AdaptorStream buffer(uri->getNestedURI());
    bytes = readRange(buffer.stream(), uri, range);
  }
  return new std::istringstream(std::move(bytes), std::ios::in | std::ios::binary);
}

void ShapeBufferAdaptor::destroyStream(std::istream* stream) const {
  // Pairs with the new in createStream; deleting null does nothing.
  delete stream;
}

} // namespace shapebuffer
