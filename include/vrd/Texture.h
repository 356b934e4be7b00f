//===- vrd/Texture.h - Texture metadata, pixels and encoding --------------===//
//
// Host entry points that read a texture without generating, and that run a
// texture encoder directly on a block of pixels.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TEXTURE_H
#define VRD_TEXTURE_H

#include "vrd/AttributeMap.h"
#include "vrd/Cache.h"
#include "vrd/Export.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>

namespace vrd {

/// The metadata of the texture at \p textureURI ("width", "height",
/// "format", "bytesPerPixel", …) as a new map owned by the caller, who
/// releases it with destroy(). The decoded texture is kept in \p cache (may be
/// null). Null on every failure, with the status in \p stat (may be null): 34
/// before init.
VRD_API const AttributeMap* createTextureMetadata(const wchar_t* textureURI, Cache* cache = nullptr,
                                                  Status* stat = nullptr);

/// Copies the pixels of the texture at \p textureURI into \p buffer. The
/// needed size follows from the metadata: width × height × bytes per pixel.
/// Answers 41 ("Buffer to small.") and leaves \p buffer untouched when
/// \p bufferSize is smaller; 34 before init.
VRD_API Status getTexturePixeldata(const wchar_t* textureURI, uint8_t* buffer, size_t bufferSize,
                                   Cache* cache = nullptr);

/// Encodes one texture made from \p textureMetadata ("format", "width" and
/// "height" required; "offset", "scale", "noDataValue", "geoTransform",
/// "unit" and "projectionRef" copied when present with their types) and
/// \p pixelData (width × height × bytes per pixel bytes) with the encoder
/// \p encoderId, its options \p encoderOptions and the output \p callbacks.
/// Answers 1 for a null pointer, the status of a missing or mistyped
/// required key, 42 for an unknown format name, 30 for a size that is not
/// positive or whose byte count exceeds 2147483647, 20 for an unknown
/// encoder, 34 before init.
VRD_API Status encodeTexture(const AttributeMap* textureMetadata, const uint8_t* pixelData, const wchar_t* encoderId,
                             const AttributeMap* encoderOptions, SimpleOutputCallbacks* callbacks);

} // namespace vrd

#endif // VRD_TEXTURE_H
