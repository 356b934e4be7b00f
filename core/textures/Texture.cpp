//===- core/textures/Texture.cpp - Statics of vrdx::Texture ---------------===//
#include "vrdx/Texture.h"

#include "util/PixelFormats.h"
#include "util/TextureInfoHeader.h"
#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <cwchar>

namespace vrdx {

const std::wstring Texture::METADATA_KEY_WIDTH = L"width";
const std::wstring Texture::METADATA_KEY_HEIGHT = L"height";
const std::wstring Texture::METADATA_KEY_BYTESPERPIXEL = L"bytesPerPixel";
const std::wstring Texture::METADATA_KEY_DEPTH = L"depth";
const std::wstring Texture::METADATA_KEY_FORMAT = L"format";
const std::wstring Texture::METADATA_KEY_OFFSET = L"offset";
const std::wstring Texture::METADATA_KEY_SCALE = L"scale";
const std::wstring Texture::METADATA_KEY_NODATAVALUE = L"noDataValue";
const std::wstring Texture::METADATA_KEY_GEOTRANSFORM = L"geoTransform";
const std::wstring Texture::METADATA_KEY_UNIT = L"unit";
const std::wstring Texture::METADATA_KEY_PROJECTIONREF = L"projectionRef";
const double Texture::METADATA_NODATAVALUE_NONE = util::TextureInfoHeader::NODATAVALUE_NONE;

// Key function: the one type_info lives in the core.
Texture::~Texture() = default;

static const char* requireFormatName(Texture::PixelFormat format) {
  const char* name = util::findPixelFormatName(format);
  if (name == nullptr)
    throw StatusException(vrd::STATUS_UNKNOWN_FORMAT);
  return name;
}

unsigned char Texture::getBytesPerPixel(PixelFormat format) {
  return util::getPixelFormatBytesPerPixel(format);
}

unsigned char Texture::getChannelCount(PixelFormat format) {
  return util::getPixelFormatChannelCount(format);
}

bool Texture::hasAlpha(PixelFormat format) {
  requireFormatName(format);
  return format == RGBA8;
}

template <typename S> S Texture::getFormatAsString(PixelFormat format) {
  const char* name = requireFormatName(format);
  return S(name, name + std::char_traits<char>::length(name));
}

template VRD_API std::wstring Texture::getFormatAsString<std::wstring>(PixelFormat format);
template VRD_API std::string Texture::getFormatAsString<std::string>(PixelFormat format);

Texture::PixelFormat Texture::getFormatFromString(const wchar_t* name) {
  if (name != nullptr) {
    for (const PixelFormat format : {GREY8, GREY16, RGB8, RGBA8, FLOAT32})
      if (getFormatAsString<std::wstring>(format) == name)
        return format;
  }
  throw StatusException(vrd::STATUS_UNKNOWN_FORMAT);
}

} // namespace vrdx
