//===- core/adaptors/MemoryAdaptor.h - Streams over memory blocks ---------===//
#ifndef VRD_CORE_ADAPTORS_MEMORYADAPTOR_H
#define VRD_CORE_ADAPTORS_MEMORYADAPTOR_H

#include "vrdx/StreamAdaptor.h"
#include "vrdx/StreamAdaptorFactory.h"

namespace vrdx {

/// Opens read-only, seekable streams directly over the bytes of a memory URI
/// ("memory://<address hex>/<size hex><extension>", see
/// URIUtils::createMemoryURI), without copying them.
///
/// The adaptor trusts the address in the URI: it reads this process's memory
/// at that address. Never hand it a URI made from text that comes from outside
/// the process (rule packages, files, user input) without a resolve map of the
/// host in between. The block must stay alive and unchanged until the stream
/// is given back with destroyStream.
///
/// The fragments "off" and "len" select a window: "off" is the first byte
/// (default 0), "len" the largest number of bytes (default, and any negative
/// value: the rest of the block). Both are read by the rules of std::stoi and
/// must both be present once the URI has a fragment. Stateless; any number of
/// streams may be open at once.
class MemoryAdaptor final : public StreamAdaptor {
public:
  ~MemoryAdaptor() override;

  /// A new stream over the URI's window, positioned at its start; give it back
  /// with destroyStream. Throws std::invalid_argument (or std::out_of_range)
  /// from URIUtils::parseMemoryURI for a URI that is not a valid memory URI.
  /// A fragment without an integer "off" or "len" (also a value outside 32
  /// bits), and an "off" that is negative or beyond the block's size, log an
  /// error and throw StatusException 16 (Invalid URI.). An "off" equal to the
  /// size gives an empty stream.
  std::istream* createStream(const std::shared_ptr<URI>& uri) const override;
  /// Deletes \p stream (null is ignored); the block is untouched.
  void destroyStream(std::istream* stream) const override;
};

/// The factory of MemoryAdaptor: id "com.ostrell.vrd.core.MemoryAdaptor";
/// handles URIs whose scheme is exactly "memory".
class MemoryAdaptorFactory final : public StreamAdaptorFactory {
public:
  ~MemoryAdaptorFactory() override;

  /// A new MemoryAdaptor owned by the caller.
  Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  /// True exactly when the scheme is "memory" (case-sensitive).
  bool canHandleURI(std::shared_ptr<URI> uri) const override;
};

} // namespace vrdx

#endif // VRD_CORE_ADAPTORS_MEMORYADAPTOR_H
