//===- core/databackend/StreamBytes.cpp - Raw bytes of a URI --------------===//
#include "core/databackend/StreamBytes.h"

#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"

#include <stdexcept>
#include <streambuf>
#include <string>

namespace vrdx::DataBackend {

StreamReturn::~StreamReturn() {
  mAdaptor.destroyStream(mStream);
}

void appendStreamBytes(const StreamAdaptor& adaptor, const std::shared_ptr<URI>& uri, std::vector<uint8_t>& bytes) {
  std::istream* stream = adaptor.createStream(uri);
  if (stream == nullptr)
    throw std::runtime_error("No stream could be opened on '" + uri->string() + "'.");
  const StreamReturn giveBack(adaptor, stream);
  std::streambuf* buffer = stream->rdbuf();
  if (buffer == nullptr)
    return;
  // The size is not known up front: copy through a small buffer as the
  // bytes arrive.
  char chunk[16 * 1024];
  for (;;) {
    const std::streamsize got = buffer->sgetn(chunk, static_cast<std::streamsize>(sizeof(chunk)));
    if (got <= 0)
      return;
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(chunk), reinterpret_cast<const uint8_t*>(chunk) + got);
  }
}

} // namespace vrdx::DataBackend
