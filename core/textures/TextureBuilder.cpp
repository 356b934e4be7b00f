//===- core/textures/TextureBuilder.cpp - Makes textures from pixel buffers ===//
#include "vrdx/TextureBuilder.h"

#include "core/textures/TextureImpl.h"
#include "util/StringConversion.h"
#include "util/TextureInfoHeader.h"
#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vrdx {

using util::TextureInfoHeader;

[[noreturn]] static void throwKeyNotSupported() {
  throw StatusException(vrd::STATUS_KEY_NOT_SUPPORTED);
}

TextureBuilder::TextureBuilder() : mHeader(TextureInfoHeader::createDefault()) {}

TextureBuilder::~TextureBuilder() = default;

void TextureBuilder::setBool(const std::wstring&, uint8_t) {
  throwKeyNotSupported();
}
void TextureBuilder::setInt(const std::wstring&, int32_t) {
  throwKeyNotSupported();
}
void TextureBuilder::setFloat(const std::wstring&, double) {
  throwKeyNotSupported();
}
void TextureBuilder::setBoolArray(const std::wstring&, const std::vector<uint8_t>&) {
  throwKeyNotSupported();
}
void TextureBuilder::setIntArray(const std::wstring&, const std::vector<int32_t>&) {
  throwKeyNotSupported();
}
void TextureBuilder::setStringArray(const std::wstring&, const std::vector<std::wstring>&) {
  throwKeyNotSupported();
}
void TextureBuilder::setBlindData(const std::wstring&, void*) {
  throwKeyNotSupported();
}

void TextureBuilder::setString(const std::wstring& key, const std::wstring& value) {
  if (key == Texture::METADATA_KEY_UNIT)
    TextureInfoHeader::writeText(mHeader.get(), TextureInfoHeader::UNIT, TextureInfoHeader::UNIT_SIZE,
                                 util::toOSNarrowFromUTF16(value));
  else if (key == Texture::METADATA_KEY_PROJECTIONREF)
    TextureInfoHeader::writeText(mHeader.get(), TextureInfoHeader::PROJECTIONREF, TextureInfoHeader::PROJECTIONREF_SIZE,
                                 util::toOSNarrowFromUTF16(value));
  else
    throwKeyNotSupported();
}

void TextureBuilder::setFloatArray(const std::wstring& key, const std::vector<double>& values) {
  size_t offset = 0;
  size_t capacity = TextureInfoHeader::BAND_VALUES;
  if (key == Texture::METADATA_KEY_OFFSET)
    offset = TextureInfoHeader::OFFSET;
  else if (key == Texture::METADATA_KEY_SCALE)
    offset = TextureInfoHeader::SCALE;
  else if (key == Texture::METADATA_KEY_NODATAVALUE)
    offset = TextureInfoHeader::NODATAVALUE;
  else if (key == Texture::METADATA_KEY_GEOTRANSFORM) {
    offset = TextureInfoHeader::GEOTRANSFORM;
    capacity = TextureInfoHeader::GEOTRANSFORM_VALUES;
  } else
    throwKeyNotSupported();
  // More values than the field holds would run into the next field.
  const size_t count = std::min(values.size(), capacity);
  for (size_t i = 0; i < count; ++i)
    TextureInfoHeader::writeDouble(mHeader.get(), offset + 8 * i, values[i]);
}

std::shared_ptr<Texture> TextureBuilder::create(const std::shared_ptr<URI>& uri, uint32_t width, uint32_t height,
                                                Texture::PixelFormat format, uint8_t* buffer, bool reset) {
  std::unique_ptr<uint8_t[]> pixels(buffer);
  // The builder keeps a copy and gives its block to the texture.
  std::unique_ptr<uint8_t[]> kept(new uint8_t[TextureInfoHeader::SIZE]);
  std::memcpy(kept.get(), mHeader.get(), TextureInfoHeader::SIZE);
  std::unique_ptr<uint8_t[]> header = std::exchange(mHeader, std::move(kept));
  TextureInfoHeader::writeU32(header.get(), TextureInfoHeader::WIDTH, width);
  TextureInfoHeader::writeU32(header.get(), TextureInfoHeader::HEIGHT, height);
  TextureInfoHeader::writeI32(header.get(), TextureInfoHeader::FORMAT, format);
  std::shared_ptr<Texture> texture = makeTextureFromPixels(uri, std::move(header), std::move(pixels));
  if (reset)
    mHeader = TextureInfoHeader::createDefault();
  return texture;
}

std::shared_ptr<Texture> TextureBuilder::createTexture(const std::shared_ptr<URI>& uri, uint32_t width, uint32_t height,
                                                       const Texture::PixelFormat& format, uint8_t* buffer) {
  return create(uri, width, height, format, buffer, false);
}

std::shared_ptr<Texture> TextureBuilder::createTextureAndReset(const std::shared_ptr<URI>& uri, uint32_t width,
                                                               uint32_t height, const Texture::PixelFormat& format,
                                                               uint8_t* buffer) {
  return create(uri, width, height, format, buffer, true);
}

} // namespace vrdx
