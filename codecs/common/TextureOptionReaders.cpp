//===- codecs/common/TextureOptionReaders.cpp - Image encoders' options at encode time ===//
#include "codecs/common/TextureOptionReaders.h"

#include "codecs/common/TextureOptionCatalogue.h"

#include "vrd/AttributeMap.h"

#include <algorithm>

namespace common {

namespace {

constexpr double MIN_FACTOR = 0.1;
constexpr int DEFAULT_PNG_COMPRESSION = 6;

// The getters report a mistyped or missing key through the status.
bool readBool(const vrd::AttributeMap& options, const std::wstring& key) {
  vrd::Status status = vrd::STATUS_OK;
  const bool value = options.getBool(key.c_str(), &status);
  return status == vrd::STATUS_OK && value;
}

std::optional<int32_t> readInt(const vrd::AttributeMap& options, const std::wstring& key) {
  vrd::Status status = vrd::STATUS_OK;
  const int32_t value = options.getInt(key.c_str(), &status);
  return status == vrd::STATUS_OK ? std::optional<int32_t>(value) : std::nullopt;
}

// NaN is no factor: it reads as unset.
double readFactor(const vrd::AttributeMap& options, const std::wstring& key) {
  vrd::Status status = vrd::STATUS_OK;
  const double value = options.getFloat(key.c_str(), &status);
  if (status != vrd::STATUS_OK || value != value)
    return 1.0;
  return std::clamp(value, MIN_FACTOR, 1.0);
}

} // namespace

std::wstring readTextureName(const vrd::AttributeMap& options, const std::wstring& fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* value = options.getString(getTextureNameKey().c_str(), &status);
  return status == vrd::STATUS_OK && value != nullptr ? std::wstring(value) : fallback;
}

int32_t readTextureMaxDimension(const vrd::AttributeMap& options) {
  return readInt(options, getTextureMaxDimensionKey()).value_or(0);
}

double readTextureScalingFactor(const vrd::AttributeMap& options) {
  return readFactor(options, getTextureScalingFactorKey());
}

std::optional<std::pair<int32_t, int32_t>> readTextureFixedDimensions(const vrd::AttributeMap& options) {
  vrd::Status status = vrd::STATUS_OK;
  size_t count = 0;
  const int32_t* values = options.getIntArray(getTextureFixedDimensionsKey().c_str(), &count, &status);
  if (status != vrd::STATUS_OK || values == nullptr || count != 2 || values[0] <= 0 || values[1] <= 0)
    return std::nullopt;
  return std::make_pair(values[0], values[1]);
}

bool readTextureBase64(const vrd::AttributeMap& options) {
  return readBool(options, getTextureBase64Key());
}

bool readTextureFlipH(const vrd::AttributeMap& options) {
  return readBool(options, getTextureFlipHKey());
}

double readTextureQuality(const vrd::AttributeMap& options) {
  return readFactor(options, getTextureQualityKey());
}

int readJPEGQuality(const vrd::AttributeMap& options) {
  // The clamped factor keeps the product within 10..100.
  return static_cast<int>(readTextureQuality(options) * 100.0);
}

bool readForceJFIFHeaders(const vrd::AttributeMap& options) {
  return readBool(options, getForceJFIFHeadersKey());
}

int readTextureCompression(const vrd::AttributeMap& options) {
  return std::clamp(readInt(options, getTextureCompressionKey()).value_or(DEFAULT_PNG_COMPRESSION), 1, 9);
}

} // namespace common
