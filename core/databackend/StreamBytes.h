//===- core/databackend/StreamBytes.h - Raw bytes of a URI ----------------===//
#ifndef VRD_CORE_DATABACKEND_STREAMBYTES_H
#define VRD_CORE_DATABACKEND_STREAMBYTES_H

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

namespace vrdx {

class StreamAdaptor;
class URI;

namespace DataBackend {

/// Opens a stream on \p uri, appends every byte of its buffer to \p bytes and
/// hands the stream back (also when reading throws). A stream without a
/// buffer gives no bytes. Throws std::runtime_error naming the URI when the
/// adaptor opens no stream.
void appendStreamBytes(const StreamAdaptor& adaptor, const std::shared_ptr<URI>& uri, std::vector<uint8_t>& bytes);

/// Gives a stream back to its adaptor when the holder goes.
class StreamReturn {
public:
  StreamReturn(const StreamAdaptor& adaptor, std::istream* stream) : mAdaptor(adaptor), mStream(stream) {}
  ~StreamReturn();
  StreamReturn(const StreamReturn&) = delete;
  StreamReturn& operator=(const StreamReturn&) = delete;

private:
  const StreamAdaptor& mAdaptor;
  std::istream* mStream;
};

} // namespace DataBackend
} // namespace vrdx

#endif // VRD_CORE_DATABACKEND_STREAMBYTES_H
