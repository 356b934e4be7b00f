//===- util/textures/SimpleTexture.cpp - A texture storage object in memory ===//
#include "util/SimpleTexture.h"

#include "util/MD5.h"
#include "util/PixelFormats.h"
#include "util/TextureInfoHeader.h"

#include <stdexcept>

namespace util {

// Builds a texture in memory from a name, a header and pixels. The constructors with arguments all
// end in the one that takes two unique_ptrs, which derives the byte count from the header, checks
// it, writes the pixel digest into the header and hands both buffers to shared data blocks.
SimpleTexture::SimpleTexture() = default;

// Takes ownership of the raw pointer at once, so it must come from new[] and is freed even when
// construction throws.
SimpleTexture::SimpleTexture(const std::wstring& name, uint32_t width, uint32_t height, int32_t format, uint8_t* pixels)
    : SimpleTexture(name, std::unique_ptr<uint8_t[]>(pixels), width, height, format) {}

SimpleTexture::SimpleTexture(const std::wstring& name, std::unique_ptr<uint8_t[]> pixels, uint32_t width,
                             uint32_t height, int32_t format)
    : SimpleTexture(name, stampedHeader(width, height, format), std::move(pixels)) {}

SimpleTexture::SimpleTexture(const std::wstring& name, uint8_t* header, uint8_t* pixels)
    : SimpleTexture(name, std::unique_ptr<uint8_t[]>(header), std::unique_ptr<uint8_t[]>(pixels)) {}

SimpleTexture::SimpleTexture(const std::wstring& name, std::unique_ptr<uint8_t[]> header,
                             std::unique_ptr<uint8_t[]> pixels) {
  // The pixel buffer must hold at least this many bytes, since the digest covers them all. An
  // unknown format throws here.
  const uint64_t byteCount =
      computeTextureByteCount(TextureInfoHeader::readU32(header.get(), TextureInfoHeader::WIDTH),
                              TextureInfoHeader::readU32(header.get(), TextureInfoHeader::HEIGHT),
                              TextureInfoHeader::readI32(header.get(), TextureInfoHeader::FORMAT));
  // Null pixels pass only when the byte count is 0, that is, when a side is 0.
  if (byteCount > MAX_TEXTURE_BYTES || (pixels == nullptr && byteCount != 0))
    throw std::invalid_argument("invalid texture size");
  computeMD5(pixels.get(), static_cast<uint32_t>(byteCount), header.get() + TextureInfoHeader::DIGEST);
  mName = name;
  mInfo = std::make_shared<UInt8ArrayDatablock>(header.get(), TextureInfoHeader::SIZE);
  // Released only after make_shared has succeeded: if that throws, the unique_ptr still frees the
  // buffer. The pixels follow the same order.
  header.release();
  mPixels = std::make_shared<UInt8ArrayDatablock>(pixels.get(), byteCount);
  pixels.release();
  mValid = !mName.empty() && mPixels->mData != nullptr;
}

SimpleTexture::~SimpleTexture() = default;

// Fields other than these three keep their defaults; the digest is filled in later by the
// constructor.
std::unique_ptr<uint8_t[]> SimpleTexture::stampedHeader(uint32_t width, uint32_t height, int32_t format) {
  std::unique_ptr<uint8_t[]> header = TextureInfoHeader::createDefault();
  TextureInfoHeader::writeU32(header.get(), TextureInfoHeader::WIDTH, width);
  TextureInfoHeader::writeU32(header.get(), TextureInfoHeader::HEIGHT, height);
  TextureInfoHeader::writeI32(header.get(), TextureInfoHeader::FORMAT, format);
  return header;
}

std::shared_ptr<const Datablock> SimpleTexture::getData() const {
  return mPixels;
}

} // namespace util
