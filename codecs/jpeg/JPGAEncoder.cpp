//===- codecs/jpeg/JPGAEncoder.cpp - RGBA textures as JPGA blobs ----------===//
#include "codecs/jpeg/JPGAEncoder.h"

#include "codecs/common/OptionReaders.h"
#include "codecs/common/TextureExport.h"
#include "codecs/common/TextureOptionCatalogue.h"
#include "codecs/common/TextureOptionReaders.h"
#include "codecs/jpeg/CheckedTextureWrite.h"
#include "codecs/jpeg/JPGEncoder.h"
#include "codecs/registration/FactoryTable.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/VRDUtils.h"

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace jpeg {

namespace {

/// A fresh JPEG encoder of the manager runs on the texture alone; its
/// exceptions pass on unchanged.
void encodeWithJPGEncoder(const vrd::AttributeMap* options, vrd::Callbacks* callbacks,
                          const std::shared_ptr<vrdx::Texture>& texture) {
  // The nested encoder gets the caller's options, so "textureFlipH" already acts on the JPEG;
  // encodeBlob has to apply the same flip to the alpha plane.
  const std::shared_ptr<vrdx::Encoder> encoder = vrdx::ExtensionManager::instance().createEncoder(
      codecs::factoryTableRow(JPGEncoder::POSITION).id, options, callbacks);
  if (!encoder)
    throw vrdx::StatusException(vrd::STATUS_ENCODER_NOT_FOUND);
  // One texture per call gives one JPEG, which encodeBlob relies on when it reads block 0 only.
  encoder->encode(std::vector<std::shared_ptr<vrdx::Content>>{texture});
}

} // namespace

// Copies byte 3 of each pixel into a plane of width times height bytes. Rows are taken as tightly
// packed, and the format must have at least four bytes per pixel, which encode ensures by sending
// only RGBA8 to encodeBlob.
std::vector<uint8_t> extractAlphaPlane(const vrdx::Texture& texture, bool flip) {
  const uint32_t width = texture.getWidth();
  const uint32_t height = texture.getHeight();
  const size_t stride = vrdx::Texture::getBytesPerPixel(texture.getFormat());
  std::vector<uint8_t> plane(static_cast<size_t>(width) * height);
  const uint8_t* pixels = texture.getBuffer();
  for (uint32_t i = 0; i < height; ++i) {
    // With flip and a height of 3, plane rows 0, 1 and 2 come from pixel rows 2, 1 and 0. The cast
    // makes the product a size_t, so large textures do not wrap at 32 bits.
    const uint8_t* row = pixels + static_cast<size_t>(flip ? height - 1 - i : i) * width * stride;
    uint8_t* out = plane.data() + static_cast<size_t>(i) * width;
    for (uint32_t k = 0; k < width; ++k)
      out[k] = row[k * stride + 3];
  }
  return plane;
}

std::vector<uint8_t> compressAlphaPlane(const std::vector<uint8_t>& plane) {
  // compressBound gives the worst-case size, so compress2 cannot run out of room. It replaces
  // length with the size really used.
  uLongf length = compressBound(static_cast<uLong>(plane.size()));
  std::vector<uint8_t> compressed(length);
  const int result =
      compress2(compressed.data(), &length, plane.data(), static_cast<uLong>(plane.size()), Z_BEST_COMPRESSION);
  // A failed compression leaves bytes no reader can inflate.
  if (result != Z_OK)
    throw std::runtime_error("Unable to compress the JPGA alpha plane: zlib error " + std::to_string(result));
  // Without this cut the unused tail of the bound would end up between the zlib stream and the
  // byte count.
  compressed.resize(length);
  return compressed;
}

JPGAEncoder::JPGAEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : vrdx::TextureEncoder(id, options, callbacks) {}

JPGAEncoder::~JPGAEncoder() = default;

void JPGAEncoder::encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) {
  // Contents are written one after another, so textures ahead of an invalid one have already been
  // output when the exception is thrown.
  for (const std::shared_ptr<vrdx::Content>& content : contents) {
    const auto texture = std::dynamic_pointer_cast<vrdx::Texture>(content);
    if (!texture || !texture->isValid())
      throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
    if (texture->getFormat() != vrdx::Texture::RGBA8)
      encodeWithJPGEncoder(getOptions(), getCallbacks(), texture);
    else
      encodeBlob(*texture, texture);
  }
}

// Writes JPEG, alpha and count in that fixed order. The texture is passed twice because the nested
// encoder takes shared pointers, while the plane is read through a plain reference.
void JPGAEncoder::encodeBlob(const vrdx::Texture& texture, const std::shared_ptr<vrdx::Texture>& shared) {
  const vrd::AttributeMap* options = getOptions();
  const std::wstring name = options != nullptr ? common::readTextureName(*options, common::getTextureNameDefaultJPG())
                                               : common::getTextureNameDefaultJPG();
  vrd::SimpleOutputCallbacks& output = common::toSimpleOutputCallbacks(getCallbacks());
  const common::ScopedTextureEntity entity(&output, getID(), name, options);
  if (!entity.isOpen())
    return;

  // A refused part leaves a blob no reader can split: every write is checked.
  uint32_t jpegSize = 0;
  {
    // The nested encoder writes into memory because its output must become part of this entity,
    // and because its size is needed for the trailing count. The block is passed on before the
    // memory object is released at the end of this scope.
    const vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(
        vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_NATIVE));
    encodeWithJPGEncoder(options, memory.get(), shared);
    size_t size = 0;
    const uint8_t* jpeg = memory->getNumBlocks() > 0 ? memory->getBlock(0, &size) : nullptr;
    if (jpeg != nullptr && size > 0) {
      writeTextureBytesOrThrow(output, entity.getHandle(), name, jpeg, size);
      jpegSize = static_cast<uint32_t>(size); // the count keeps the low 32 bits
    }
  }

  const bool flip = options != nullptr && common::readTextureFlipH(*options);
  const std::vector<uint8_t> alpha = compressAlphaPlane(extractAlphaPlane(texture, flip));
  writeTextureBytesOrThrow(output, entity.getHandle(), name, alpha.data(), alpha.size());

  // Shifting puts the lowest byte first whatever the host's byte order: 70000 (0x11170) becomes
  // 112, 17, 1, 0. A reader takes the count from the last four bytes and finds the zlib stream at
  // that offset.
  const uint8_t count[4] = {static_cast<uint8_t>(jpegSize), static_cast<uint8_t>(jpegSize >> 8),
                            static_cast<uint8_t>(jpegSize >> 16), static_cast<uint8_t>(jpegSize >> 24)};
  writeTextureBytesOrThrow(output, entity.getHandle(), name, count, sizeof(count));
}

} // namespace jpeg
