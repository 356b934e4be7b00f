//===- core/assets/BuiltinTextures.cpp - The built-in texture table -------===//
#include "core/assets/BuiltinAssets.h"

#include "core/assets/BuiltinImages.h"
#include "core/textures/TextureImpl.h"
#include "util/SimpleTexture.h"
#include "util/StringConversion.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace vrdx {

namespace {

// Serves the fixed textures from a small table and remembers each one it makes. getBuiltinTexture
// looks in the memo first, then has findBuiltinTexture match the path to a row, and makeTexture
// fills a fresh buffer from the row's pixels or with a checkerboard. The memo is shared by all
// threads and guarded by its mutex.
constexpr int32_t kRGB8 = Texture::RGB8;

// The table is built on first use: the stored images are unpacked once and
// live until process exit, so rows may point into them.
const BuiltinTextureInfo* textureTable() {
  static const BuiltinTextureInfo rows[] = {
      {L"default", 128, 128, kRGB8, nullptr},
      {L"unknowntexture.png", 256, 256, kRGB8, getStoredImagePixels(StoredImage::UnknownTexture)},
      {L"unknownasset.png", 256, 256, kRGB8, getStoredImagePixels(StoredImage::UnknownAsset)},
      {L"uvtest.png", 256, 256, kRGB8, getStoredImagePixels(StoredImage::UVTest)},
      {nullptr, 0, 0, 0, nullptr},
  };
  return rows;
}

constexpr uint32_t kCheckerSquare = 8;

// Squares of 8 x 8 pixels, black first. Width and height are multiples of 16.
void fillCheckerboard(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
  const size_t rowBytes = size_t(width) * bytesPerPixel;
  for (uint32_t y = 0; y < height; ++y) {
    const bool whiteFirst = (y / kCheckerSquare) % 2 == 1;
    uint8_t* row = pixels + y * rowBytes;
    for (uint32_t x = 0; x < width; ++x) {
      // At x = 8, y = 0 the column is odd and whiteFirst is false, so the pixel is white; at x =
      // 8, y = 8 both are true, so it is black.
      const bool white = ((x / kCheckerSquare) % 2 == 1) != whiteFirst;
      std::memset(row + size_t(x) * bytesPerPixel, white ? 255 : 0, bytesPerPixel);
    }
  }
}

std::shared_ptr<Texture> makeTexture(const BuiltinTextureInfo& row, const std::wstring& name) {
  const auto format = static_cast<Texture::PixelFormat>(row.format);
  const uint32_t width = uint32_t(row.width);
  const uint32_t height = uint32_t(row.height);
  const uint32_t bytesPerPixel = Texture::getBytesPerPixel(format);
  const size_t size = size_t(width) * height * bytesPerPixel;
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[size]);
  // The pixels are copied because the storage object takes ownership of its buffer, while the
  // stored images stay shared and must outlive every texture.
  if (row.pixels != nullptr)
    std::memcpy(pixels.get(), row.pixels, size);
  else
    fillCheckerboard(pixels.get(), width, height, bytesPerPixel);
  // The storage object owns the buffer from its constructor's entry on.
  auto storage = std::make_shared<util::SimpleTexture>(name, width, height, row.format, pixels.release());
  return std::make_shared<TextureImpl>(std::move(storage));
}

struct TextureMemo {
  std::mutex mutex;
  std::map<std::wstring, std::shared_ptr<Texture>> textures;
};

TextureMemo& textureMemo() {
  static TextureMemo memo;
  return memo;
}

} // namespace

const BuiltinTextureInfo* BuiltinAssets::findBuiltinTexture(const std::shared_ptr<URI>& uri) {
  if (uri->getScheme() != URI::SCHEME_BUILTIN)
    return nullptr;
  const std::wstring path = uri->getPath();
  // The null name ends the loop, so a new row has to go before the last one.
  for (const BuiltinTextureInfo* row = textureTable(); row->name != nullptr; ++row)
    if (path == row->name)
      return row;
  return nullptr;
}

std::shared_ptr<Texture> BuiltinAssets::getBuiltinTexture(const std::shared_ptr<URI>& uri) {
  TextureMemo& memo = textureMemo();
  // Held from the lookup to the insertion, so two threads asking for the same text cannot make two
  // textures. The mutex is not recursive: nothing called below may come back into this function.
  std::lock_guard<std::mutex> lock(memo.mutex);
  const std::wstring& text = uri->wstring();
  // The key is the URI's whole text, while the row is found by path alone, so "builtin:default"
  // and "builtin:default?a" share a row but get separate entries.
  const auto found = memo.textures.find(text);
  if (found != memo.textures.end())
    return found->second;
  const BuiltinTextureInfo* row = findBuiltinTexture(uri);
  if (row == nullptr)
    throw std::runtime_error("BuiltinAssets::getBuiltinTexture: illegal URI '" + util::toNarrowByTruncation(text) +
                             "'.");
  std::shared_ptr<Texture> texture = makeTexture(*row, text);
  // Reached only after the texture exists, so a failed request leaves no entry and the same URI is
  // tried afresh next time.
  memo.textures.emplace(text, texture);
  return texture;
}

std::shared_ptr<URI> BuiltinAssets::getUnknownTextureURI() {
  static const std::shared_ptr<URI> uri = URIUtils::createBuiltinURI(L"unknowntexture.png");
  return uri;
}

std::shared_ptr<URI> BuiltinAssets::getUnknownAssetURI() {
  static const std::shared_ptr<URI> uri = URIUtils::createBuiltinURI(L"unknownasset");
  return uri;
}

} // namespace vrdx
