//===- codecs/citygml/TextureExport.h - Materials as appearance members ---===//
//
// Every material of a mesh that receives polygons becomes an appearance
// member of the document, shared by all city objects: a textured material a
// texture member whose image is written beside the document through the
// PNG or JPEG texture encoder, any other a material member, and a material
// holding only defaults none.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_TEXTUREEXPORT_H
#define VRD_CODECS_CITYGML_TEXTUREEXPORT_H

#include "vrdx/Material.h"
#include "vrdx/NamePreparator.h"
#include "vrdx/Texture.h"

#include <memory>
#include <string>

namespace vrd {
class AttributeMap;
class SimpleOutputCallbacks;
} // namespace vrd

namespace gml {

struct Document;
class AppearanceMemberNode;

inline constexpr wchar_t PNG_ENCODER_ID[] = L"com.ostrell.vrd.codecs.PNGEncoder";
inline constexpr wchar_t JPG_ENCODER_ID[] = L"com.ostrell.vrd.codecs.JPGEncoder";

/// How appearanceMemberFor finds an existing member: through the
/// document's index, or by asking every member in order (the reference the
/// index is tested against).
enum class MemberSearch { Indexed, Scan };

/// The member that stands for \p material, made (and its texture written)
/// when none does; null for a material that holds only defaults.
/// Inserts "app" into the document's prefixes for a new member.
std::shared_ptr<AppearanceMemberNode> appearanceMemberFor(Document& document,
                                                          const std::shared_ptr<vrdx::Material>& material,
                                                          MemberSearch search = MemberSearch::Indexed);

/// Whether \p material equals the default material, or writes the default
/// material's X3D values.
bool holdsOnlyDefaults(const std::shared_ptr<vrdx::Material>& material);

/// The material built with no value set, made once per process.
const std::shared_ptr<vrdx::Material>& defaultMaterial();

/// Writes \p texture beside the document under a legal file name unique in
/// \p nameSpace and answers that name. Status 30 for a null or invalid
/// texture.
std::wstring exportTexture(const std::shared_ptr<vrdx::Texture>& texture, vrd::SimpleOutputCallbacks* callbacks,
                           const vrdx::NamePreparator& namePreparator,
                           const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace);

/// The PNG encoder for a ".png" URI and for pixels with alpha or more than
/// 8 bits per channel, the JPEG encoder for 8-bit grey and RGB.
std::wstring textureEncoderFor(const vrdx::Texture& texture);

/// \p extension when it is one of the ";"-separated items the encoder lists,
/// else (an empty or unknown extension too) the encoder's first item.
std::wstring chooseTextureExtension(const std::wstring& encoderId, const std::wstring& extension);

/// The base name with \p extension, without a leading "/".
std::wstring textureFileName(const std::wstring& baseName, const std::wstring& extension);

/// The encoder's validated options for writing \p textureName; the caller
/// destroys them.
const vrd::AttributeMap* textureEncoderOptions(const std::wstring& encoderId, const std::wstring& textureName);

/// Runs the texture encoder and answers the "textureName" it wrote under
/// (status 43 when it is missing).
std::wstring writeTexture(const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& encoderId,
                          vrd::SimpleOutputCallbacks* callbacks, const std::wstring& textureName);

} // namespace gml

#endif // VRD_CODECS_CITYGML_TEXTUREEXPORT_H
