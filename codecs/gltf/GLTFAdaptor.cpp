//===- codecs/gltf/GLTFAdaptor.cpp - Streams on images inside glTF buffers -===//
#include "codecs/gltf/GLTFAdaptor.h"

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

namespace gltf {

// Turns a composite URI into an in-memory stream. The path gives the byte range, the nested URI is
// opened as a stream of its own, and the range is copied out of it. The result holds its own bytes
// and belongs to the caller until destroyStream.
GLTFAdaptor::~GLTFAdaptor() = default;

std::istream* GLTFAdaptor::createStream(const std::shared_ptr<vrdx::URI>& uri) const {
  const common::EmbeddedResourceRange range = common::parseEmbeddedResourcePath(uri->getPath());
  if (!uri->isComposite()) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Could not open stream for %1%") % uri->string();
    throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  }
  // Declared outside the block, so that the bytes outlive the nested stream, which is destroyed at
  // the inner brace.
  common::EmbeddedResourceBytes read;
  {
    common::AdaptorStream nested(uri->getNestedURI());
    read = common::readEmbeddedResource(nested.stream(), range);
  }
  using Failure = common::EmbeddedResourceBytes::Failure;
  if (read.failure == Failure::SEEK) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Error while seeking to embedded resource data at URI %1%") %
        uri->string();
    throw vrdx::StatusException(vrd::STATUS_FILE_SEEK_FAILED);
  }
  // Seek failures have already left above; whatever else went wrong shares this one status.
  if (read.failure != Failure::NONE) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Error while reading embedded resource buffer at URI %1%") %
        uri->string();
    throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR);
  }
  return new std::istringstream(std::move(read.bytes), std::ios::in | std::ios::binary);
}

// Pairs with the new in createStream.
void GLTFAdaptor::destroyStream(std::istream* stream) const {
  delete stream;
}

} // namespace gltf
