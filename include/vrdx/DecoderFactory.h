//===- vrdx/DecoderFactory.h - Base of factories of decoders --------------===//
#ifndef VRDX_DECODERFACTORY_H
#define VRDX_DECODERFACTORY_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/ExtensionFactory.h"
#include "vrdx/FileExtensions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vrdx {

class URI;

/// Base of the factories of decoders. The constructor records the decoder's
/// description; a decoder factory is chosen for a URI by the URI's file
/// extension (canHandleURI).
class VRD_API DecoderFactory : public ExtensionFactory {
public:
  /// Whether the files of a decoder can embed further resources (textures
  /// inside a model file).
  enum EmbeddedResources : int32_t { ER_NONE = 0, ER_EMBEDDED = 1 };

  /// Records the description of the decoder: \p contentType, \p id, \p name,
  /// \p description, the extension text of \p extensions (each extension
  /// followed by ";"; write the extensions in lower case), \p icon (base64
  /// image text, copied; may be null) and \p embedded (only ER_EMBEDDED counts
  /// as true). Throws std::invalid_argument "known extensions must start with
  /// the extension separator '.'" when the extension text does not begin with
  /// "." (an empty list included).
  DecoderFactory(vrd::ContentType contentType, const std::wstring& id, const std::wstring& name,
                 const std::wstring& description, const FileExtensions& extensions, const char* icon,
                 EmbeddedResources embedded);
  ~DecoderFactory() override;

  Extension::ExtensionType getExtensionType() const override { return Extension::ET_DECODER; }
  /// True when the URI's extension, lower-cased (A to Z only) and followed by
  /// ";", occurs anywhere in the extension text. A URI without extension asks
  /// for ";" alone and is accepted by every decoder factory.
  bool canHandleURI(std::shared_ptr<URI> uri) const override;

private:
  vrd::ContentType mContentType;
  std::wstring mID;
  std::wstring mName;
  std::wstring mDescription;
  std::wstring mExtensions;
  std::optional<std::string> mIcon;
  bool mEmbeddedResources;
};

} // namespace vrdx

#endif // VRDX_DECODERFACTORY_H
