//===- core/textures/TexturePayload.cpp - A texture's metadata record -----===//
#include "core/textures/TexturePayload.h"

#include "core/textures/UnknownKeyMessage.h"
#include "util/PixelFormats.h"
#include "util/SimpleTexture.h"
#include "util/StringConversion.h"
#include "util/TextureInfoHeader.h"
#include "vrd/Status.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <stdexcept>

namespace vrdx {
namespace detail {

using util::TextureInfoHeader;

namespace {

const std::wstring kMD5HashKey = L"/core/MD5Hash";

[[noreturn]] void throwUnknownKey(const char* typeName, const std::wstring& key) {
  throw std::domain_error(formatUnknownKeyMessage(typeName, key));
}

[[noreturn]] void throwReadOnly() {
  throw StatusException(vrd::STATUS_KEY_NOT_SUPPORTED);
}

// Built once per process (thread-safe static) and shared by every texture.
const std::vector<std::wstring>& getTextureKeyList() {
  static const std::vector<std::wstring> keys{
      Texture::METADATA_KEY_WIDTH, Texture::METADATA_KEY_HEIGHT,       Texture::METADATA_KEY_BYTESPERPIXEL,
      Texture::METADATA_KEY_DEPTH, Texture::METADATA_KEY_FORMAT,       Texture::METADATA_KEY_OFFSET,
      Texture::METADATA_KEY_SCALE, Texture::METADATA_KEY_NODATAVALUE,  Texture::METADATA_KEY_GEOTRANSFORM,
      Texture::METADATA_KEY_UNIT,  Texture::METADATA_KEY_PROJECTIONREF};
  return keys;
}

uint8_t findType(const std::wstring& key) {
  if (key == Texture::METADATA_KEY_WIDTH || key == Texture::METADATA_KEY_HEIGHT ||
      key == Texture::METADATA_KEY_BYTESPERPIXEL || key == Texture::METADATA_KEY_DEPTH)
    return Attributable::PT_INT;
  if (key == Texture::METADATA_KEY_FORMAT || key == Texture::METADATA_KEY_UNIT ||
      key == Texture::METADATA_KEY_PROJECTIONREF)
    return Attributable::PT_STRING;
  if (key == Texture::METADATA_KEY_OFFSET || key == Texture::METADATA_KEY_SCALE ||
      key == Texture::METADATA_KEY_NODATAVALUE || key == Texture::METADATA_KEY_GEOTRANSFORM)
    return Attributable::PT_FLOAT_ARRAY;
  return Attributable::PT_UNDEFINED;
}

std::shared_ptr<URI> uriOfStorage(const std::shared_ptr<const util::Texture>& storage) {
  return storage ? URI::create(storage->getName()) : URI::create();
}

std::shared_ptr<const util::Texture> makeSimpleTexture(const std::shared_ptr<URI>& uri,
                                                       std::unique_ptr<uint8_t[]> header,
                                                       std::unique_ptr<uint8_t[]> pixels) {
  if (!uri)
    throw std::invalid_argument("texture URI must be given");
  return std::make_shared<util::SimpleTexture>(uri->wstring(), std::move(header), std::move(pixels));
}

} // namespace

TexturePayload::TexturePayload(std::shared_ptr<const util::Texture> storage)
    : mURI(uriOfStorage(storage)), mStorage(std::move(storage)) {}

TexturePayload::TexturePayload(std::shared_ptr<URI> uri, std::unique_ptr<uint8_t[]> header,
                               std::unique_ptr<uint8_t[]> pixels)
    : mStorage(makeSimpleTexture(uri, std::move(header), std::move(pixels))) {
  mURI = std::move(uri);
}

TexturePayload::~TexturePayload() = default;

const uint8_t* TexturePayload::getHeader() const {
  if (mStorage && mStorage->getInfo())
    return mStorage->getInfo()->mData;
  return TextureInfoHeader::getDefault();
}

uint32_t TexturePayload::getWidth() const {
  return TextureInfoHeader::readU32(getHeader(), TextureInfoHeader::WIDTH);
}

uint32_t TexturePayload::getHeight() const {
  return TextureInfoHeader::readU32(getHeader(), TextureInfoHeader::HEIGHT);
}

Texture::PixelFormat TexturePayload::getFormat() const {
  return static_cast<Texture::PixelFormat>(TextureInfoHeader::readI32(getHeader(), TextureInfoHeader::FORMAT));
}

uint32_t TexturePayload::getBufferSize() const {
  return getWidth() * getHeight() * uint32_t{util::getPixelFormatBytesPerPixel(getFormat())};
}

const std::vector<std::wstring>& TexturePayload::getKeys() const {
  return getTextureKeyList();
}

bool TexturePayload::hasKey(const std::wstring& key) const {
  return findType(key) != Attributable::PT_UNDEFINED;
}

uint8_t TexturePayload::getType(const std::wstring& key) const {
  const uint8_t type = findType(key);
  if (type == PT_UNDEFINED)
    throwUnknownKey("", key);
  return type;
}

uint8_t TexturePayload::getBool(const std::wstring& key) const {
  throwUnknownKey("bool", key);
}

int32_t TexturePayload::getInt(const std::wstring& key) const {
  if (key == Texture::METADATA_KEY_WIDTH)
    return static_cast<int32_t>(getWidth());
  if (key == Texture::METADATA_KEY_HEIGHT)
    return static_cast<int32_t>(getHeight());
  if (key == Texture::METADATA_KEY_BYTESPERPIXEL || key == Texture::METADATA_KEY_DEPTH)
    return util::getPixelFormatBytesPerPixel(getFormat());
  throwUnknownKey("int", key);
}

double TexturePayload::getFloat(const std::wstring& key) const {
  throwUnknownKey("float", key);
}

const std::wstring& TexturePayload::cachedText(std::wstring& field, size_t offset, size_t size) const {
  std::lock_guard<std::mutex> lock(mMutex);
  if (field.empty()) {
    // An empty text is converted again next time; writing it would race with
    // readers of the reference handed out before.
    std::wstring text = util::toUTF16FromOSNarrow(TextureInfoHeader::readText(getHeader(), offset, size));
    if (!text.empty())
      field = std::move(text);
  }
  return field;
}

const std::wstring& TexturePayload::getString(const std::wstring& key) const {
  if (key == Texture::METADATA_KEY_FORMAT) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFormatName.empty())
      mFormatName = Texture::getFormatAsString<std::wstring>(getFormat());
    return mFormatName;
  }
  if (key == Texture::METADATA_KEY_UNIT)
    return cachedText(mUnit, TextureInfoHeader::UNIT, TextureInfoHeader::UNIT_SIZE);
  if (key == Texture::METADATA_KEY_PROJECTIONREF)
    return cachedText(mProjectionRef, TextureInfoHeader::PROJECTIONREF, TextureInfoHeader::PROJECTIONREF_SIZE);
  throwUnknownKey("string", key);
}

const std::vector<uint8_t>& TexturePayload::getBoolArray(const std::wstring& key) const {
  throwUnknownKey("bool array", key);
}

const std::vector<int32_t>& TexturePayload::getIntArray(const std::wstring& key) const {
  throwUnknownKey("int array", key);
}

const std::vector<double>& TexturePayload::cachedValues(std::vector<double>& field, size_t offset, size_t count) const {
  std::lock_guard<std::mutex> lock(mMutex);
  if (field.empty()) {
    const uint8_t* header = getHeader();
    std::vector<double> values(count);
    for (size_t i = 0; i < count; ++i)
      values[i] = TextureInfoHeader::readDouble(header, offset + 8 * i);
    field = std::move(values);
  }
  return field;
}

const std::vector<double>& TexturePayload::getFloatArray(const std::wstring& key) const {
  if (key == Texture::METADATA_KEY_OFFSET)
    return cachedValues(mOffset, TextureInfoHeader::OFFSET, TextureInfoHeader::BAND_VALUES);
  if (key == Texture::METADATA_KEY_SCALE)
    return cachedValues(mScale, TextureInfoHeader::SCALE, TextureInfoHeader::BAND_VALUES);
  if (key == Texture::METADATA_KEY_NODATAVALUE)
    return cachedValues(mNoDataValue, TextureInfoHeader::NODATAVALUE, TextureInfoHeader::BAND_VALUES);
  if (key == Texture::METADATA_KEY_GEOTRANSFORM)
    return cachedValues(mGeoTransform, TextureInfoHeader::GEOTRANSFORM, TextureInfoHeader::GEOTRANSFORM_VALUES);
  throwUnknownKey("float array", key);
}

const std::vector<std::wstring>& TexturePayload::getStringArray(const std::wstring& key) const {
  throwUnknownKey("string array", key);
}

void* TexturePayload::getBlindData(const std::wstring& key) const {
  if (key == kMD5HashKey)
    // The header never changes; the pointer is handed out read-only in intent.
    return const_cast<uint8_t*>(getHeader() + TextureInfoHeader::DIGEST);
  throwUnknownKey("blind data", key);
}

void TexturePayload::setBool(const std::wstring&, uint8_t) {
  throwReadOnly();
}
void TexturePayload::setInt(const std::wstring&, int32_t) {
  throwReadOnly();
}
void TexturePayload::setFloat(const std::wstring&, double) {
  throwReadOnly();
}
void TexturePayload::setString(const std::wstring&, const std::wstring&) {
  throwReadOnly();
}
void TexturePayload::setBoolArray(const std::wstring&, const std::vector<uint8_t>&) {
  throwReadOnly();
}
void TexturePayload::setIntArray(const std::wstring&, const std::vector<int32_t>&) {
  throwReadOnly();
}
void TexturePayload::setFloatArray(const std::wstring&, const std::vector<double>&) {
  throwReadOnly();
}
void TexturePayload::setStringArray(const std::wstring&, const std::vector<std::wstring>&) {
  throwReadOnly();
}
void TexturePayload::setBlindData(const std::wstring&, void*) {
  throwReadOnly();
}

} // namespace detail
} // namespace vrdx
