//===- vrdx/Decoder.h - Base of decoders ----------------------------------===//
#ifndef VRDX_DECODER_H
#define VRDX_DECODER_H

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

/// Base of every decoder: turns the bytes of a stream into content.
class VRD_API Decoder : public Extension {
public:
  ~Decoder() override;
  ExtensionType getExtensionType() const override { return ET_DECODER; }

  /// Decodes the whole \p stream and appends the content to \p results.
  /// \p key is the resolve-map key or URI text being resolved; \p cache and
  /// \p resolveMap may be null; warnings are appended to \p warnings.
  /// Failures are thrown.
  virtual void decode(std::vector<std::shared_ptr<Content>>& results, std::istream& stream, vrd::Cache* cache,
                      const std::wstring& key, const ResolveMap* resolveMap, std::wstring& warnings) = 0;

protected:
  Decoder() = default;
};

} // namespace vrdx

#endif // VRDX_DECODER_H
