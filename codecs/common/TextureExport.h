//===- codecs/common/TextureExport.h - Writing textures beside models -----===//
#ifndef VRD_CODECS_COMMON_TEXTUREEXPORT_H
#define VRD_CODECS_COMMON_TEXTUREEXPORT_H

#include "vrd/Status.h"
#include "vrdx/NamePreparator.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vrd {
class AttributeMap;
class SimpleOutputCallbacks;
} // namespace vrd
namespace vrdx {
class Texture;
class URI;
} // namespace vrdx

namespace common {

/// The texture format a model encoder asks for: 0 lets the texture decide,
/// 1 JPEG, 2 PNG, 3 TIFF, 4 DDS with DXT compression.
using TextureFormat = uint8_t;

namespace textureEncoderIds {
const std::wstring& jpg();
const std::wstring& png();
const std::wstring& tiff();
const std::wstring& dxt();
const std::wstring& jpga(); ///< JPEG with alpha plane: never chosen automatically
const std::wstring& raw();  ///< raw pixels, for resizing
} // namespace textureEncoderIds

/// Writes a texture through the texture encoder of \p format (0: chosen from
/// the texture, and \p format is left as given) under a legal name, unique
/// in \p nameSpace, and answers that name. Textures that live in memory get
/// "<prefix>_" in front of their name when \p prefix is not empty.
/// \p existingFiles 1 keeps an existing target (the name is still answered).
/// Throws vrdx::StatusException 30 for a null or invalid texture,
/// std::invalid_argument for an unknown format, and what the encoder throws.
std::wstring writeTexture(const std::shared_ptr<vrdx::Texture>& texture, vrd::SimpleOutputCallbacks* callbacks,
                          const vrdx::NamePreparator& namePreparator,
                          const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace, const std::wstring& prefix,
                          int existingFiles, TextureFormat& format);

/// Runs the texture encoder \p encoderId for a ready file name and answers
/// the name it wrote under. An absolute name, or one whose ".." climbs out of
/// the output location, is refused like an unopenable file (error line,
/// vrdx::StatusException 8) before any encoder runs.
std::wstring writeTextureFile(const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& encoderId,
                              vrd::SimpleOutputCallbacks* callbacks, const std::wstring& fileName, int existingFiles);

/// The encoder id of formats 1-4; std::invalid_argument "unsupported format"
/// otherwise.
const std::wstring& getTextureEncoderId(TextureFormat format);

/// The texture encoder with the highest merit that lists the texture's
/// extension (JPEG with alpha left out); else PNG for ".png" and for formats
/// with alpha or more than 8 bits, JPEG for the rest. A null texture throws
/// vrdx::StatusException 30.
std::wstring chooseTextureEncoder(const std::shared_ptr<vrdx::Texture>& texture);

/// \p extension when the encoder lists it, else the encoder's first one
/// (also for an empty \p extension: a written texture always gets one).
std::wstring getTextureExtension(const std::wstring& encoderId, const std::wstring& extension);

/// "/" + \p name with the part from its last "." (in the file name) replaced
/// by \p extension, or \p extension appended when there is none. Every other
/// character stays as it is.
std::wstring replaceFileExtension(const std::wstring& name, const std::wstring& extension);

/// The "name" query value, else the URI's base name; a memory URI gets
/// "<prefix>_" in front when \p prefix is not empty.
std::wstring getTextureBaseName(const std::shared_ptr<vrdx::URI>& uri, const std::wstring& prefix);

/// The base name and the URI's extension. Throws vrdx::StatusException 30 for
/// a null or invalid texture.
std::wstring getTextureFileName(const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& prefix);

/// The validated options of a texture encoder: "textureName", "textureFlipH"
/// true, "existingFiles" "SKIP" for flag 1 else "OVERWRITE". Owned by the
/// caller (destroy()).
const vrd::AttributeMap* createTextureEncoderOptions(const std::wstring& encoderId, const std::wstring& textureName,
                                                     int existingFiles);

/// The wide text of a status.
std::wstring getStatusDescription(vrd::Status status);

/// The one output of a texture encoder's encode call: opened by the
/// constructor ("existingFiles" "SKIP" opens only a new target), closed by
/// the destructor. A target that exists and is to be kept leaves the entity
/// closed with a warning; any other open failure is logged and thrown as
/// vrdx::StatusException with the callbacks' status.
class ScopedTextureEntity {
public:
  ScopedTextureEntity(vrd::SimpleOutputCallbacks* callbacks, const std::wstring& encoderId, const std::wstring& name,
                      const vrd::AttributeMap* options);
  ~ScopedTextureEntity();
  ScopedTextureEntity(const ScopedTextureEntity&) = delete;
  ScopedTextureEntity& operator=(const ScopedTextureEntity&) = delete;

  bool isOpen() const { return mOpen; }
  uint64_t getHandle() const { return mHandle; }

private:
  vrd::SimpleOutputCallbacks* mCallbacks;
  uint64_t mHandle = 0;
  bool mOpen = false;
};

} // namespace common

#endif // VRD_CODECS_COMMON_TEXTUREEXPORT_H
