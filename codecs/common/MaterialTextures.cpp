//===- codecs/common/MaterialTextures.cpp - Textures of a material ---------===//
#include "codecs/common/MaterialTextures.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialUtils.h"
#include "vrdx/URI.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace common {

namespace {

// Bounds the scan in next(). A kind added after METALLIC needs this limit raised and a key in the
// table below.
constexpr int LAST_KIND = MaterialTextureEnumerator::METALLIC;
constexpr double OPAQUE_ABOVE = 0.98;
constexpr double TRANSPARENT_BELOW = 0.02;
constexpr double SHARE_THAT_COUNTS = 0.02;

// The keys stand in the order of the TextureKind values, since the kind is used as an unchecked
// index. The table is static, so the returned reference stays valid.
const std::wstring& textureArrayKey(int kind) {
  static const std::wstring keys[] = {L"bumpMap",     L"diffuseMap",   L"normalMap",    L"opacityMap", L"specularMap",
                                      L"emissiveMap", L"occlusionMap", L"roughnessMap", L"metallicMap"};
  return keys[kind];
}

bool isValidTexture(const std::shared_ptr<vrdx::Texture>& texture) {
  return texture && texture->isValid();
}

} // namespace

MaterialTextureEnumerator::MaterialTextureEnumerator(const std::shared_ptr<vrdx::Material>& material, int mask)
    : mMaterial(material), mMask(mask) {}

MaterialTextureEnumerator::~MaterialTextureEnumerator() = default;

// Stays put when the current texture is already valid, so callers must step past a visited one
// first. The index moves together with the iterator: in an array of one invalid and one valid
// texture it stops at index 1.
bool MaterialTextureEnumerator::scanToValid() {
  for (; mPosition != mEnd; ++mPosition, ++mIndex)
    if (isValidTexture(*mPosition))
      return true;
  return false;
}

bool MaterialTextureEnumerator::next() {
  if (mFinished)
    return false;
  // Before the first call the kind is -1 and the iterators point into no array, so there is
  // nothing to step past.
  if (mKind != -1) {
    ++mPosition;
    ++mIndex;
    if (scanToValid())
      return true;
  }
  // Slots that are masked out, empty or without a valid texture are passed over. A mask of 10
  // (bits 1 and 3) visits diffuse, then opacity.
  while (++mKind <= LAST_KIND) {
    if ((mMask & (1 << mKind)) == 0)
      continue;
    const TextureVector& textures = mMaterial->getTextureArray(textureArrayKey(mKind));
    // The iterators are kept across calls of next(), so the slot's array must not change while it
    // is being visited.
    mPosition = textures.begin();
    mEnd = textures.end();
    mIndex = 0;
    if (scanToValid())
      return true;
  }
  // Latches the end: another call would otherwise advance an iterator that already stands at its
  // end.
  mFinished = true;
  return false;
}

int getUVSetIndex(int kind, size_t index) {
  switch (kind) {
  case MaterialTextureEnumerator::BUMP: return 1;
  // Index 1 is the dirt map; any other diffuse index shares set 0.
  case MaterialTextureEnumerator::DIFFUSE: return index == 1 ? 2 : 0;
  case MaterialTextureEnumerator::NORMAL: return 5;
  case MaterialTextureEnumerator::OPACITY: return 4;
  case MaterialTextureEnumerator::SPECULAR: return 3;
  case MaterialTextureEnumerator::EMISSIVE: return 6;
  case MaterialTextureEnumerator::OCCLUSION: return 7;
  case MaterialTextureEnumerator::ROUGHNESS: return 8;
  case MaterialTextureEnumerator::METALLIC: return 9;
  default: return 0;
  }
}

bool hasValidTexture(const TextureVector& textures) {
  for (const auto& t : textures)
    if (isValidTexture(t))
      return true;
  return false;
}

std::optional<std::wstring> findOpacityMapModeString(const std::vector<std::wstring>& srlStrings) {
  // Steps over key and value pairs. The bound k + 1 drops a last key that has no value, and also
  // copes with an empty list. The first match wins.
  for (size_t k = 0; k + 1 < srlStrings.size(); k += 2)
    if (srlStrings[k] == L"opacitymap.mode")
      return srlStrings[k + 1];
  return std::nullopt;
}

std::optional<std::wstring> findOpacityMapModeString(const vrdx::Material& material) {
  return findOpacityMapModeString(vrdx::MaterialUtils::getMaterialAsSRLStrings(material, true));
}

std::wstring getOpacityMapMode(const vrdx::Material& material) {
  const std::wstring& mode = material.getString(L"opacityMap.mode");
  const vrdx::Texture* opacityTexture = nullptr;
  for (const auto& t : material.getTextureArray(L"opacityMap"))
    if (isValidTexture(t)) {
      opacityTexture = t.get();
      break;
    }
  // The material's opacity is tested first and overrides the mode: 0.5 with mode "mask" gives
  // "blend". With opacity 1 and mode "blend" but no valid opacity texture, the result is "opaque".
  if (material.getFloat(L"opacity") < OPAQUE_ABOVE)
    return L"blend";
  if (mode == L"mask")
    return L"mask";
  if (mode == L"blend" && opacityTexture != nullptr)
    return getOpacityMapModeFromTexture(*opacityTexture);
  return L"opaque";
}

std::wstring getOpacityMapModeFromTexture(const vrdx::Texture& texture) {
  const auto format = texture.getFormat();
  const uint64_t size = texture.getBufferSize();
  const uint64_t bytesPerPixel = vrdx::Texture::getBytesPerPixel(format);
  const uint64_t pixels = static_cast<uint64_t>(texture.getWidth()) * texture.getHeight();
  const uint8_t* buffer = texture.getBuffer();
  uint64_t opaque = 0, transparent = 0;
  if (buffer != nullptr) {
    // The 64-bit pixel count selects the overload that reads alpha from RGBA8; an int in its place
    // would select the one that takes a channel.
    const auto accessor = material::createTextureBufferAccessor(buffer, size, pixels, format);
    // Visits whole pixels only; leftover bytes at the end are not read. Values from 0.02 to 0.98
    // raise neither counter and so end up in the partial share.
    for (uint64_t offset = 0; offset + bytesPerPixel <= size; offset += bytesPerPixel) {
      const double v = accessor(offset);
      if (v < TRANSPARENT_BELOW)
        ++transparent;
      else if (v > OPAQUE_ABOVE)
        ++opaque;
    }
  }
  // Counted pixels beyond the stated size (a larger buffer) must not wrap the
  // differences below.
  const uint64_t counted = opaque + transparent;
  // For 100 x 100 pixels the threshold is 200. With 9700 opaque and 250 transparent ones, partial
  // is 50 and notOpaque is 300, which gives "mask". The partial test must come first, because
  // partial pixels are also part of notOpaque.
  const double threshold = static_cast<double>(pixels) * SHARE_THAT_COUNTS;
  const uint64_t partial = pixels > counted ? pixels - counted : 0;
  const uint64_t notOpaque = pixels > opaque ? pixels - opaque : 0;
  if (static_cast<double>(partial) >= threshold)
    return L"blend";
  if (static_cast<double>(notOpaque) >= threshold)
    return L"mask";
  return L"opaque";
}

namespace material {

namespace {

float readFloat(const uint8_t* buffer, uint64_t offset) {
  float v = 0;
  // Copied rather than read through a float pointer, because a byte buffer need not be aligned for
  // float.
  std::memcpy(&v, buffer + offset, 4);
  return v;
}

// A float texture read as its value stretched over the buffer's own range.
// A constant map (no range) and NaN samples read 0: 0 / 0 would make every
// later byte conversion undefined.
std::function<float(uint64_t)> floatAccessor(const uint8_t* buffer, uint64_t bufferSize) {
  // The range starts inverted so that the first ordinary sample sets both ends. NaN fails both
  // comparisons and leaves the range alone.
  float low = std::numeric_limits<float>::max();
  float high = std::numeric_limits<float>::lowest();
  for (uint64_t offset = 0; offset + 4 <= bufferSize; offset += 4) {
    const float v = readFloat(buffer, offset);
    if (v < low)
      low = v;
    if (v > high)
      high = v;
  }
  // Also true when no sample set the range, as with an empty buffer, since low then still lies
  // above high.
  if (!(high > low))
    return [](uint64_t) { return 0.0f; };
  // With a range of 2 to 6, a sample of 3 reads (3 - 2) / (6 - 2) = 0.25. The function keeps the
  // raw pointer, so the buffer must outlive it.
  return [buffer, low, high](uint64_t offset) {
    const float stretched = (readFloat(buffer, offset) - low) / (high - low);
    return std::isnan(stretched) ? 0.0f : stretched;
  };
}

// Reads the two bytes in the machine's own byte order and scales them so that 65535 becomes 1. The
// buffer must outlive the returned function.
std::function<float(uint64_t)> grey16Accessor(const uint8_t* buffer) {
  return [buffer](uint64_t offset) {
    uint16_t v = 0;
    std::memcpy(&v, buffer + offset, 2);
    return static_cast<float>(v) / 65535.0f;
  };
}

// The offset is that of the pixel's first byte. For channel 3 at offset 8 it reads byte 11, and a
// value of 51 there becomes 0.2. Offsets are not checked here, so callers must stay within whole
// pixels.
std::function<float(uint64_t)> byteAccessor(const uint8_t* buffer, uint64_t channel) {
  return [buffer, channel](uint64_t offset) { return static_cast<float>(buffer[offset + channel]) / 255.0f; };
}

} // namespace

std::function<float(uint64_t)> createTextureBufferAccessor(const uint8_t* buffer, uint64_t bufferSize, uint64_t,
                                                           vrdx::Texture::PixelFormat format) {
  // RGB8 has no alpha, so its red byte stands in for opacity. Formats not listed read 0
  // everywhere.
  switch (format) {
  case vrdx::Texture::GREY8:
  case vrdx::Texture::RGB8: return byteAccessor(buffer, 0);
  case vrdx::Texture::RGBA8: return byteAccessor(buffer, 3);
  case vrdx::Texture::GREY16: return grey16Accessor(buffer);
  case vrdx::Texture::FLOAT32: return floatAccessor(buffer, bufferSize);
  default: return [](uint64_t) { return 0.0f; };
  }
}

std::function<float(uint64_t)> createTextureBufferAccessor(const uint8_t* buffer, uint64_t bufferSize, int channel,
                                                           vrdx::Texture::PixelFormat format) {
  // The channel is checked once, when the accessor is made, and not on each pixel read.
  switch (format) {
  case vrdx::Texture::RGB8:
  case vrdx::Texture::RGBA8:
    // A channel beyond the pixel would read the next pixel, or past the
    // buffer at the last one.
    if (channel < 0 || channel >= vrdx::Texture::getBytesPerPixel(format))
      throw std::invalid_argument("createTextureBufferAccessor: channel " + std::to_string(channel) +
                                  " outside the pixel");
    return byteAccessor(buffer, static_cast<uint64_t>(channel));
  case vrdx::Texture::GREY8: return byteAccessor(buffer, 0);
  case vrdx::Texture::GREY16: return grey16Accessor(buffer);
  case vrdx::Texture::FLOAT32: return floatAccessor(buffer, bufferSize);
  default: return [](uint64_t) { return 0.0f; };
  }
}

} // namespace material

bool isFlipHRequested(const std::shared_ptr<vrdx::URI>& uri) {
  // The comparison is exact, so "False" or "0" still means flip. The pointer is dereferenced
  // unchecked and must not be null.
  return uri->getQueryValue(L"flipH") != L"false";
}

} // namespace common
