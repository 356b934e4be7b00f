//===- vrdx/DecoderFactory.h - Base of factories of decoders --------------===//
#ifndef VRDX_DECODERFACTORY_H
#define VRDX_DECODERFACTORY_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/ExtensionFactory.h"
#include "vrdx/FileExtensions.h"

#include <cstdint>
#include <string>

namespace vrd {
class DecoderInfo;
}

namespace vrdx {

/// Base of the factories of decoders. The factory builds and owns its
/// decoder's description; a decoder is chosen for a URI by the URI's file
/// extension.
class VRD_API DecoderFactory : public ExtensionFactory {
public:
  /// Whether files of a decoder can embed further resources (textures inside
  /// a model file). Only the value 1 says yes.
  enum EmbeddedResources : int32_t { ER_NONE = 0, ER_EMBEDDED = 1 };

  /// Builds the description: \p extensions joined (each followed by ";"),
  /// merit 1000.0, a copy of \p icon (base64 image text; null for none).
  /// Throws std::invalid_argument "known extensions must start with the
  /// extension separator '.'" when the joined extensions do not begin with
  /// "." (also for none).
  DecoderFactory(vrd::ContentType contentType, const std::wstring& id, const std::wstring& name,
                 const std::wstring& description, const FileExtensions& extensions, const char* icon,
                 EmbeddedResources embeddedResources);
  /// Destroys the description.
  ~DecoderFactory() override;
  DecoderFactory(const DecoderFactory&) = delete;
  DecoderFactory& operator=(const DecoderFactory&) = delete;

  Extension::ExtensionType getExtensionType() const override { return Extension::ET_DECODER; }
  /// Whether the URI's file extension, with A-Z lower-cased and ";" appended,
  /// occurs in the joined extension text (which is not lower-cased). A URI
  /// without extension is taken by every decoder; a null URI by none.
  bool canHandleURI(std::shared_ptr<URI> uri) const override;

  /// A new copy of the description, released by the caller with destroy().
  vrd::DecoderInfo* createDecoderInfo() const;

private:
  vrd::DecoderInfo* mInfo;
};

} // namespace vrdx

#endif // VRDX_DECODERFACTORY_H
