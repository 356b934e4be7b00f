//===- core/vrdx/StreamAdaptor.cpp - vrdx::StreamAdaptor ------------------===//
#include "vrdx/StreamAdaptor.h"

#include "vrd/LogLevel.h"
#include "vrdx/Decoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/LogFwd.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"

#include <istream>
#include <stdexcept>

namespace vrdx {

namespace {

// Gives the stream back to its adaptor however resolve is left.
class StreamReturner {
public:
  StreamReturner(const StreamAdaptor& adaptor, std::istream* stream) : mAdaptor(adaptor), mStream(stream) {}
  ~StreamReturner() { mAdaptor.destroyStream(mStream); }
  // A copy would hand the same stream to destroyStream twice.
  StreamReturner(const StreamReturner&) = delete;
  StreamReturner& operator=(const StreamReturner&) = delete;

private:
  const StreamAdaptor& mAdaptor;
  std::istream* mStream;
};

} // namespace

StreamAdaptor::~StreamAdaptor() = default;

void StreamAdaptor::resolve(std::vector<std::shared_ptr<Content>>& results, vrd::Cache* cache, const std::wstring& key,
                            vrd::ContentType contentType, const ResolveMap* resolveMap, std::wstring& warnings) const {
  const std::shared_ptr<URI> uri = ResolveMap::resolveKeyWithURIFallback(resolveMap, key);

  // The raw stream has to go back through destroyStream on every path from here.
  std::istream* stream = createStream(uri);
  if (stream == nullptr || !stream->good()) {
    const std::string message = "StreamAdaptor::resolve() : invalid stream, cannot decode uri '" + uri->string() + "'";
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("%1%") % message;
    // No StreamReturner exists yet at this point, so the failure path returns the stream by hand;
    // a null stream has nothing to return.
    if (stream != nullptr)
      destroyStream(stream);
    throw std::runtime_error(message);
  }

  // From here on an exception from instance, createDecoder or decode still returns the stream.
  // Being declared before the decoder, the returner is destroyed after it, so the stream outlives
  // this reference to the decoder.
  const StreamReturner returner(*this, stream);
  std::shared_ptr<Decoder> decoder = ExtensionManager::instance().createDecoder(contentType, uri);
  // The decoder receives the original key, not the URI resolved from it.
  decoder->decode(results, *stream, cache, key, resolveMap, warnings);
}

} // namespace vrdx
