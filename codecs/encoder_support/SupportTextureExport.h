//===- codecs/encoder_support/SupportTextureExport.h - Texture export under this layer's names ===//
//
// Texture export and texture names have one implementation, codecs/common's
// TextureExport.h (writeTextureFile, createTextureEncoderOptions,
// replaceFileExtension, getTextureBaseName, getTextureFileName are used as
// they are). These are the names and argument forms the fbx, usd, alembic
// and vob encoders call it by.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ENCODER_SUPPORT_SUPPORTTEXTUREEXPORT_H
#define VRD_CODECS_ENCODER_SUPPORT_SUPPORTTEXTUREEXPORT_H

#include "codecs/common/MaterialTextures.h"
#include "codecs/common/TextureExport.h"

#include "vrdx/NamePreparator.h"

#include <memory>
#include <string>

namespace vrd {
class SimpleOutputCallbacks;
}
namespace vrdx {
class Texture;
}

namespace common {

/// chooseTextureEncoder: the highest-merit texture encoder that lists the
/// texture's extension (never the JPEG-with-alpha one), else PNG or JPEG by
/// extension and pixel format.
std::wstring selectTextureEncoder(const std::shared_ptr<vrdx::Texture>& texture);

/// getTextureExtension: \p extension when \p encoderId lists it, else the
/// encoder's first extension (also for an empty \p extension).
std::wstring getTextureFileExtension(const std::wstring& encoderId, const std::wstring& extension);
/// The same under the name the alembic and vob encoders use.
std::wstring selectTextureExtension(const std::wstring& encoderId, const std::wstring& extension);

/// writeTexture with the format code by value and the skip flag as a bool:
/// the texture through the encoder of \p format (0 automatic, 1 JPEG, 2 PNG,
/// 3 TIFF, 4 DXT) under a legal name unique in \p nameSpace; answers the name
/// written. Throws vrdx::StatusException 30 for a null or invalid texture,
/// std::invalid_argument "unsupported format" for another code, and what the
/// texture encoder throws (43 when it leaves no "textureName").
std::wstring writeTexture(const std::shared_ptr<vrdx::Texture>& texture, vrd::SimpleOutputCallbacks* callbacks,
                          const vrdx::NamePreparator& namePreparator,
                          const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace, const std::wstring& prefix,
                          bool skipExisting, TextureFormat format);

} // namespace common

#endif // VRD_CODECS_ENCODER_SUPPORT_SUPPORTTEXTUREEXPORT_H
