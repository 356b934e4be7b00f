//===- vrdx/StreamAdaptor.h - Opens streams on URIs -----------------------===//
#ifndef VRDX_STREAMADAPTOR_H
#define VRDX_STREAMADAPTOR_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Extension.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class Cache;
}

namespace vrdx {

class Content;
class ResolveMap;
class URI;

/// An extension that opens input streams on the resources named by URIs of
/// the schemes it handles.
class VRD_API StreamAdaptor : public Extension {
public:
  ~StreamAdaptor() override;
  ExtensionType getExtensionType() const override { return ET_STREAM_ADAPTOR; }
  vrd::ContentType getContentType() const override { return vrd::CT_UNDEFINED; }

  /// Resolves \p key (through \p resolveMap when given, else parsed as a URI),
  /// opens a stream on it and decodes it as \p contentType, appending the
  /// content to \p results. \p cache and \p resolveMap may be null; decoder
  /// warnings are appended to \p warnings. Failures are thrown.
  virtual void resolve(std::vector<std::shared_ptr<Content>>& results, vrd::Cache* cache, const std::wstring& key,
                       vrd::ContentType contentType, const ResolveMap* resolveMap, std::wstring& warnings) const;
  /// A new stream on the URI's bytes, or null when it cannot be opened. The
  /// stream is given back with destroyStream.
  virtual std::istream* createStream(const std::shared_ptr<URI>& uri) const = 0;
  /// Closes and frees a stream of createStream.
  virtual void destroyStream(std::istream* stream) const = 0;

protected:
  StreamAdaptor() = default;
};

} // namespace vrdx

#endif // VRDX_STREAMADAPTOR_H
