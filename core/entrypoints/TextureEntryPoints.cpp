//===- core/entrypoints/TextureEntryPoints.cpp - Host access to textures --===//
#include "vrd/Texture.h"

#include "core/attributes/AttributableBuilderImpl.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/entrypoints/Runtime.h"

#include "vrdx/DataBackend.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URIUtils.h"

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrd {
namespace {

// Lets the host read a texture's metadata, copy out its pixels, and encode pixels that it supplies
// itself. The two reading functions load the texture through resolve, whose throw on a null URI
// ends up in the caller's error frame. Encoding runs the other way: it builds a texture from a
// metadata map and raw bytes, then hands it to an encoder made by the extension manager. Each
// entry point tests isInitialized() before it uses its arguments, and turns exceptions into a
// status.
std::shared_ptr<vrdx::Texture> resolve(const wchar_t* textureURI, Cache* cache) {
  if (textureURI == nullptr)
    throw std::invalid_argument("the texture URI must be given");
  return vrdx::DataBackend::resolveTexture(cache, textureURI, nullptr, nullptr);
}

// The metadata that an encoder may use beyond size and format; a key absent
// or of another type is left out.
void copyOptionalMetadata(const AttributeMap& metadata, vrdx::TextureBuilder& builder) {
  for (const std::wstring* key :
       {&vrdx::Texture::METADATA_KEY_OFFSET, &vrdx::Texture::METADATA_KEY_SCALE,
        &vrdx::Texture::METADATA_KEY_NODATAVALUE, &vrdx::Texture::METADATA_KEY_GEOTRANSFORM}) {
    if (metadata.getType(key->c_str()) != Attributable::PT_FLOAT_ARRAY)
      continue;
    size_t count = 0;
    const double* values = metadata.getFloatArray(key->c_str(), &count);
    // A null array still sets the key, with an empty vector, so a present key is not mistaken for
    // an absent one.
    builder.setFloatArray(*key,
                          values != nullptr ? std::vector<double>(values, values + count) : std::vector<double>());
  }
  for (const std::wstring* key : {&vrdx::Texture::METADATA_KEY_UNIT, &vrdx::Texture::METADATA_KEY_PROJECTIONREF}) {
    if (metadata.getType(key->c_str()) != Attributable::PT_STRING)
      continue;
    const wchar_t* value = metadata.getString(key->c_str());
    builder.setString(*key, value != nullptr ? value : L"");
  }
}

} // namespace

const AttributeMap* createTextureMetadata(const wchar_t* textureURI, Cache* cache, Status* stat) {
  try {
    if (!isInitialized()) {
      if (stat != nullptr)
        *stat = STATUS_NOT_INITIALIZED;
      return nullptr;
    }
    const std::shared_ptr<vrdx::Texture> texture = resolve(textureURI, cache);
    const AttributeMap* metadata = AttributableBuilderImpl::createAttributeMapFrom(*texture, {}, {});
    // Stored only once the map exists; when something throws earlier, the error frame alone writes
    // the status.
    if (stat != nullptr)
      *stat = STATUS_OK;
    return metadata;
  } catch (...) {
    statusFromCurrentException("vrd::createTextureMetadata", stat);
    return nullptr;
  }
}

// The size is in bytes. For a texture of 120 bytes, a buffer of 100 is refused with nothing
// copied, while one of 150 gets its first 120 bytes written and keeps the rest as it was.
Status getTexturePixeldata(const wchar_t* textureURI, uint8_t* buffer, size_t bufferSize, Cache* cache) {
  try {
    if (!isInitialized())
      return STATUS_NOT_INITIALIZED;
    if (buffer == nullptr)
      throw std::invalid_argument("the pixel buffer must be given");
    const std::shared_ptr<vrdx::Texture> texture = resolve(textureURI, cache);
    const size_t size = texture->getBufferSize();
    if (bufferSize < size)
      return STATUS_BUFFER_TO_SMALL;
    // memcpy must not be given a null pointer even for a length of 0, so an empty texture skips
    // the call.
    if (size > 0)
      std::memcpy(buffer, texture->getBuffer(), size);
    return STATUS_OK;
  } catch (...) {
    return statusFromCurrentException("vrd::getTexturePixeldata", nullptr);
  }
}

// The pixel data comes without a size, so the caller must supply at least width * height * bytes
// per pixel, as the metadata describes them. Null arguments are answered directly, without a
// logged message.
Status encodeTexture(const AttributeMap* textureMetadata, const uint8_t* pixelData, const wchar_t* encoderId,
                     const AttributeMap* encoderOptions, SimpleOutputCallbacks* callbacks) {
  try {
    if (!isInitialized())
      return STATUS_NOT_INITIALIZED;
    if (textureMetadata == nullptr || pixelData == nullptr || encoderId == nullptr || encoderOptions == nullptr ||
        callbacks == nullptr)
      return STATUS_UNSPECIFIED_ERROR;

    // One status serves all three required keys and is tested after each getter, so the first
    // failure is answered as the getter reported it.
    Status status = STATUS_OK;
    const wchar_t* formatName = textureMetadata->getString(vrdx::Texture::METADATA_KEY_FORMAT.c_str(), &status);
    if (status != STATUS_OK)
      return status;
    const vrdx::Texture::PixelFormat format = vrdx::Texture::getFormatFromString(formatName);
    const int32_t width = textureMetadata->getInt(vrdx::Texture::METADATA_KEY_WIDTH.c_str(), &status);
    if (status != STATUS_OK)
      return status;
    const int32_t height = textureMetadata->getInt(vrdx::Texture::METADATA_KEY_HEIGHT.c_str(), &status);
    if (status != STATUS_OK)
      return status;

    // The byte count is a signed 32-bit product: a size beyond it would hand
    // the encoder fewer bytes than the texture claims.
    if (width <= 0 || height <= 0)
      throw vrdx::StatusException(STATUS_ILLEGAL_VALUE, "texture width and height must be positive");
    // Widened to 64 bits before multiplying, because the product can pass 32 bits. A texture of
    // 20000 by 30000 at 4 bytes per pixel gives 2400000000, which is above the limit and is
    // refused before any allocation.
    const uint64_t byteCount =
        uint64_t(uint32_t(height)) * vrdx::Texture::getBytesPerPixel(format) * uint64_t(uint32_t(width));
    if (byteCount > uint64_t(std::numeric_limits<int32_t>::max()))
      throw vrdx::StatusException(STATUS_ILLEGAL_VALUE, "texture byte count exceeds 2147483647");

    // The texture is given a buffer of its own below, so the host's memory is copied and never
    // handed over.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[byteCount]);
    std::memcpy(pixels.get(), pixelData, byteCount);
    // Must come before release() below, after which the unique_ptr no longer holds the address of
    // the bytes.
    const std::shared_ptr<vrdx::URI> uri = vrdx::URIUtils::createMemoryURI(pixels.get(), byteCount, L".raw");

    vrdx::TextureBuilder builder;
    copyOptionalMetadata(*textureMetadata, builder);
    const std::shared_ptr<vrdx::Texture> texture =
        builder.createTexture(uri, uint32_t(width), uint32_t(height), format, pixels.release());

    const std::shared_ptr<vrdx::Encoder> encoder =
        getExtensionManager()->createEncoder(encoderId, encoderOptions, callbacks);
    encoder->encode(std::vector<std::shared_ptr<vrdx::Content>>{texture});
    return STATUS_OK;
  } catch (...) {
    return statusFromCurrentException("vrd::encodeTexture", nullptr);
  }
}

} // namespace vrd
