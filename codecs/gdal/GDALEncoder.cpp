//===- codecs/gdal/GDALEncoder.cpp - Textures encoded through the image library ===//
#include "codecs/gdal/GDALEncoder.h"

#include "codecs/common/MaterialTextures.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/TextureExport.h"
#include "codecs/common/TextureOptionReaders.h"
#include "codecs/common/TexturePixelLimit.h"
#include "codecs/gdal/GDALErrors.h"
#include "codecs/gdal/GDALMemory.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/DataBackend.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gdal_priv.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace GDAL {

namespace {

/// How the pixels of one format lie in a texture's buffer.
struct PixelLayout {
  // Sample type of one channel as it lies in the buffer; encodeRAW also uses it as the type to
  // read back.
  GDALDataType type;
  int bands;
  // Distance from one channel of a pixel to the next, so band i (counted from 0) starts i times
  // this many bytes into the pixel.
  int bytesPerChannel;
  // Distance from one pixel to the next. For RGB8 the green samples start at byte 1 and follow
  // every 3 bytes.
  int bytesPerPixel;
};

// Runs first in encodeTextureWithGDAL, so an unknown pixel format is refused before a size is
// computed or a dataset made. A new format needs a case here, and encodePNG must be checked too,
// because it picks its dataset type separately.
PixelLayout layoutOf(vrdx::Texture::PixelFormat format) {
  switch (format) {
  case vrdx::Texture::GREY8: return {GDT_Byte, 1, 1, 1};
  case vrdx::Texture::GREY16: return {GDT_UInt16, 1, 2, 2};
  case vrdx::Texture::RGB8: return {GDT_Byte, 3, 1, 3};
  case vrdx::Texture::RGBA8: return {GDT_Byte, 4, 1, 4};
  case vrdx::Texture::FLOAT32: return {GDT_Float32, 1, 4, 4};
  }
  throw std::invalid_argument("invalid pixel format detected");
}

// Lets DatasetPtr own a dataset: GDALClose runs on every way out, including when a copy or a band
// read throws.
struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

const std::wstring DEFAULT_TEXTURE_NAME = L"texture.ext";

DatasetPtr createTextureDataset(const vrdx::Texture& texture, const PixelLayout& layout, GDALDataType datasetType,
                                bool flip) {
  return DatasetPtr(createMemDataset(texture.getBuffer(), layout.type, datasetType,
                                     static_cast<int>(texture.getWidth()), static_cast<int>(texture.getHeight()),
                                     layout.bytesPerPixel, layout.bands, layout.bytesPerChannel, flip));
}

// Takes over the buffer without copying it. A copy that made no file arrives with length 0, which
// encodeTexture takes as nothing to write.
EncodedTexture fromCopy(MemoryCopy copy) {
  EncodedTexture encoded;
  encoded.bytes = std::move(copy.bytes);
  encoded.length = copy.length;
  return encoded;
}

// Float textures become one 8-bit grey band before the copy; the other formats keep their bands.
// The zlib level comes from the options. Scaling is left to copyToFormatInMemory, which receives
// the target size, while the flip is already applied when the dataset is made.
EncodedTexture encodePNG(const vrdx::Texture& texture, const PixelLayout& layout, const TargetSize& target, bool flip,
                         const vrd::AttributeMap& options) {
  const uint32_t w = texture.getWidth();
  const uint32_t h = texture.getHeight();
  DatasetPtr dataset;
  int bands = layout.bands;
  if (texture.getFormat() == vrdx::Texture::FLOAT32) {
    // PNG has no float samples: the range is stretched onto 8-bit grey.
    const size_t count = static_cast<size_t>(w) * h;
    std::unique_ptr<uint8_t[]> grey(new uint8_t[count]());
    normalizeFloatToByte(reinterpret_cast<const float*>(texture.getBuffer()), grey.get(), count,
                         firstNoDataValue(texture));
    dataset.reset(
        createMemDataset(grey.get(), GDT_Byte, GDT_Byte, static_cast<int>(w), static_cast<int>(h), 1, 1, 1, flip));
    bands = 1;
  } else {
    // GREY16 keeps its 16 bits, which PNG can store; the formats left at this point all have 8-bit
    // channels.
    const GDALDataType datasetType = texture.getFormat() == vrdx::Texture::GREY16 ? GDT_UInt16 : GDT_Byte;
    dataset = createTextureDataset(texture, layout, datasetType, flip);
  }
  // The options array below points into this string, so it must stay alive until the copy has
  // returned.
  const std::string level = "ZLEVEL=" + std::to_string(common::readTextureCompression(options));
  char* creationOptions[] = {const_cast<char*>(level.c_str()), nullptr};
  return fromCopy(copyToFormatInMemory(dataset.get(), "PNG", creationOptions, static_cast<int>(target.width),
                                       static_cast<int>(target.height), bands, nullptr));
}

EncodedTexture encodeTIFF(const vrdx::Texture& texture, const PixelLayout& layout, const TargetSize& target,
                          bool flip) {
  // The dataset keeps the buffer's own type, so FLOAT32 samples reach the TIFF as floats and are
  // not stretched to bytes as for PNG.
  const DatasetPtr dataset = createTextureDataset(texture, layout, layout.type, flip);
  return fromCopy(copyToFormatInMemory(dataset.get(), "GTiff", nullptr, static_cast<int>(target.width),
                                       static_cast<int>(target.height), layout.bands, &texture));
}

// Produces bare pixels without header or row padding, channels interleaved as in the texture's
// buffer. An RGB8 texture at target size 100x50 has a pixel spacing of 3, a line spacing of 300
// and a length of 15000 bytes.
EncodedTexture encodeRAW(const vrdx::Texture& texture, const PixelLayout& layout, const TargetSize& target, bool flip) {
  const DatasetPtr dataset = createTextureDataset(texture, layout, layout.type, flip);
  const int count = dataset->GetRasterCount();
  vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>("width %d, height %d, rasterCount %d") % target.width %
      target.height % count;
  // GSpacing is a 64-bit type, so the line spacing and the total length derived from it are
  // multiplied in 64 bits.
  const GSpacing pixelSpacing = layout.bytesPerPixel;
  const GSpacing lineSpacing = pixelSpacing * target.width;
  EncodedTexture encoded;
  encoded.length = static_cast<size_t>(lineSpacing) * target.height;
  encoded.bytes.reset(new uint8_t[encoded.length]);
  for (int i = 0; i < count; ++i) {
    // Nearest-neighbour sampling when the target size differs.
    GDALRasterBand* band = dataset->GetRasterBand(i + 1);
    // Each pass reads the whole source band into the target grid and fills only its own channel's
    // bytes: the start is shifted by the channel offset, and the spacings step over the other
    // bands. For RGB8 the second band writes bytes 1, 4, 7 and so on, so the buffer is complete
    // only after the last band.
    const CPLErr result = band->RasterIO(
        GF_Read, 0, 0, static_cast<int>(texture.getWidth()), static_cast<int>(texture.getHeight()),
        encoded.bytes.get() + static_cast<size_t>(i) * layout.bytesPerChannel, static_cast<int>(target.width),
        static_cast<int>(target.height), layout.type, pixelSpacing, lineSpacing, nullptr);
    if (result != CE_None) {
      // A blob with an unread band would be taken for the texture's pixels.
      logLastGDALError(result);
      throw std::runtime_error("GDAL could not read band " + std::to_string(i + 1) + " of the texture");
    }
  }
  return encoded;
}

// Built on first use and kept until the program ends, so the reference that options() hands out
// stays valid for every encoder.
const vrd::AttributeMap& emptyOptions() {
  static const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> empty(
      vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>(vrd::AttributeMapBuilder::create())->createAttributeMap());
  return *empty;
}

// Gives an empty string for a texture without URI, so callers can log or pass on the result
// without a null check.
std::wstring uriText(const vrdx::Texture& texture) {
  const std::shared_ptr<vrdx::URI> uri = texture.getURI();
  return uri ? uri->wstring() : std::wstring();
}

} // namespace

double firstNoDataValue(const vrdx::Texture& texture) {
  // The key is tested before the array is fetched, and an array without entries counts the same as
  // a missing key.
  if (texture.hasKey(vrdx::Texture::METADATA_KEY_NODATAVALUE)) {
    const std::vector<double>& values = texture.getFloatArray(vrdx::Texture::METADATA_KEY_NODATAVALUE);
    if (!values.empty())
      return values[0];
  }
  return vrdx::Texture::METADATA_NODATAVALUE_NONE;
}

// Fixed dimensions win outright: neither the scaling factor nor the maximum is applied to them.
// Otherwise both sides are scaled and cut to whole pixels, so 101 times 0.5 gives 50.
TargetSize computeTargetSize(const vrdx::Texture& texture, const vrd::AttributeMap& options) {
  const uint32_t w = texture.getWidth();
  const uint32_t h = texture.getHeight();
  if (const auto fixed = common::readTextureFixedDimensions(options))
    return {static_cast<uint32_t>(fixed->first), static_cast<uint32_t>(fixed->second)};

  const double factor = common::readTextureScalingFactor(options);
  const int32_t maximum = common::readTextureMaxDimension(options);
  auto sw = static_cast<uint64_t>(std::trunc(w * factor));
  auto sh = static_cast<uint64_t>(std::trunc(h * factor));
  // A negative maximum (unvalidated options) is no limit, as 0 is.
  if (maximum > 0 && (sw > static_cast<uint64_t>(maximum) || sh > static_cast<uint64_t>(maximum))) {
    // The ratio is taken from the texture's own size, not the scaled one, so the scaling factor
    // drops out here. A 4000x1000 texture with factor 0.5 and maximum 1000 first gives 2000x500;
    // 2000 is too large, so the ratio becomes 1000 / 4000 = 0.25 and the result 1000x250.
    const double u = static_cast<double>(maximum) / std::max(w, h);
    sw = static_cast<uint64_t>(std::trunc(w * u));
    sh = static_cast<uint64_t>(std::trunc(h * u));
  }
  // Truncation can wipe out a thin side: 2000x1 with factor 0.5 gives 1000x0, so the answer is
  // 2000x1 again.
  if (sw == 0 || sh == 0) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "texture scaling ignored (at least one dimension would have been zero) for texture: %s") %
        uriText(texture);
    return {w, h};
  }
  return {static_cast<uint32_t>(sw), static_cast<uint32_t>(sh)};
}

// An empty description means the size is within the limit. Fixed dimensions come straight from the
// options and can exceed the texture's own size, so this must run on the computed target and not
// on the texture.
void checkTargetSize(const TargetSize& size) {
  const std::string excess = common::describeExcessTextureSize(size.width, size.height);
  if (!excess.empty())
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE, "cannot encode texture: " + excess);
}

// The flip is compared with what the decoder was asked to do, not with a fixed default: a texture
// whose URI asked for no flip is unchanged only while "textureFlipH" is off. The size test runs
// computeTargetSize, so its warning can be logged from here as well.
bool isTextureUnchanged(const vrdx::Texture& texture, const vrd::AttributeMap& options) {
  const std::shared_ptr<vrdx::URI> uri = texture.getURI();
  const bool decodedFlipped = !uri || common::isFlipHRequested(uri);
  return computeTargetSize(texture, options) == TargetSize{texture.getWidth(), texture.getHeight()} &&
         common::readTextureFlipH(options) == decodedFlipped;
}

std::wstring getTextureName(const vrd::AttributeMap& options) {
  return common::readTextureName(options, DEFAULT_TEXTURE_NAME);
}

// The order matters: format and target size are checked before an encoder allocates pixels. The
// options are read anew on each call, so nothing is remembered between textures.
EncodedTexture encodeTextureWithGDAL(const vrdx::Texture& texture, GDALEncoderFormat format,
                                     const vrd::AttributeMap& options) {
  const PixelLayout layout = layoutOf(texture.getFormat());
  const TargetSize target = computeTargetSize(texture, options);
  checkTargetSize(target);
  const bool flip = common::readTextureFlipH(options);
  switch (format) {
  case GDALEncoderFormat::PNG: return encodePNG(texture, layout, target, flip, options);
  case GDALEncoderFormat::TIFF: return encodeTIFF(texture, layout, target, flip);
  case GDALEncoderFormat::RAW: return encodeRAW(texture, layout, target, flip);
  }
  throw std::invalid_argument("unsupported texture format");
}

// Works in two passes, first finding the range, then mapping it. Samples 10, 20 and 30 without a
// no-data value have the scale 255 / 20 = 12.75 and become 0, 127 (127.5 cut off) and 255. With 10
// as no-data value the range is 20 to 30, so the results are 0, 0 and 255: no-data samples share
// the value 0 with the smallest real one.
void normalizeFloatToByte(const float* samples, uint8_t* output, size_t count, double noData) {
  const bool active = noData != vrdx::Texture::METADATA_NODATAVALUE_NONE;
  // The limits start inverted so that the first sample counted replaces both. A NaN sample fails
  // both comparisons and leaves the range as it is.
  double lo = DBL_MAX;
  double hi = -DBL_MAX;
  for (size_t i = 0; i < count; ++i) {
    const double v = samples[i];
    if (active && v == noData)
      continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // For a flat range this divides by zero, but the result goes unused because the loop below
  // writes 0 whenever both limits are equal.
  const double scale = 255.0 / (hi - lo);
  for (size_t i = 0; i < count; ++i) {
    const double v = samples[i];
    if ((active && v == noData) || hi == lo) {
      output[i] = 0;
      continue;
    }
    const double scaled = std::trunc((v - lo) * scale);
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so the range
    // is tested first. NaN fails both comparisons and becomes 0.
    const bool inRange = scaled >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
                         scaled <= static_cast<double>(std::numeric_limits<int32_t>::max());
    output[i] = inRange ? static_cast<uint8_t>(static_cast<int32_t>(scaled) & 0xFF) : 0;
  }
}

GDALEncoder::GDALEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : vrdx::TextureEncoder(id, options, callbacks) {}

GDALEncoder::~GDALEncoder() = default;

const vrd::AttributeMap& GDALEncoder::options() const {
  return getOptions() != nullptr ? *getOptions() : emptyOptions();
}

// A texture without URI has no source to write and is refused here, although isTextureUnchanged
// may accept it. The cheap extension test comes before the size computation.
bool GDALEncoder::isUnchangedSourceOf(const vrdx::Texture& texture, const std::vector<std::wstring>& extensions) const {
  const std::shared_ptr<vrdx::URI> uri = texture.getURI();
  return uri && std::find(extensions.begin(), extensions.end(), uri->getExtension()) != extensions.end() &&
         isTextureUnchanged(texture, options());
}

// Contents are handled in order, so those before an invalid one have already been processed when
// the exception leaves.
void GDALEncoder::encodeTextures(const std::vector<std::shared_ptr<vrdx::Content>>& contents,
                                 const std::wstring& encoderId, GDALEncoderFormat format, const std::string& mimeType) {
  for (const std::shared_ptr<vrdx::Content>& content : contents) {
    const auto texture = std::dynamic_pointer_cast<vrdx::Texture>(content);
    if (!texture || !texture->isValid())
      throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
    if (canWriteSourceUnchanged(*texture))
      writeSourceUnchanged(*texture, encoderId, format, mimeType);
    else
      encodeTexture(*texture, encoderId, format, mimeType);
  }
}

void GDALEncoder::writeSourceUnchanged(const vrdx::Texture& texture, const std::wstring& encoderId,
                                       GDALEncoderFormat format, const std::string& mimeType) {
  // Stands outside the try blocks, so anything thrown here reaches the caller and does not lead to
  // the encoding fallback.
  common::toSimpleOutputCallbacks(getCallbacks());
  std::shared_ptr<std::vector<uint8_t>> source;
  try {
    source = vrdx::DataBackend::resolveBinaryData(nullptr, uriText(texture), nullptr, nullptr);
  } catch (const std::exception&) {
    // An unreadable source (gone, or no adaptor opens it) is encoded instead.
  }
  if (source) {
    try {
      writeTextureBytes(source->data(), source->size(), encoderId, mimeType, false);
      // Reached also when writeTextureBytes returned quietly because its entity did not open; that
      // counts as done and is not followed by an encoding. Only the two exception types caught
      // below lead on to encodeTexture, and others pass to the caller.
      return;
    } catch (const vrdx::StatusException&) {
    } catch (const std::invalid_argument&) {
    }
  }
  encodeTexture(texture, encoderId, format, mimeType);
}

void GDALEncoder::encodeTexture(const vrdx::Texture& texture, const std::wstring& encoderId, GDALEncoderFormat format,
                                const std::string& mimeType) {
  common::toSimpleOutputCallbacks(getCallbacks());
  const bool base64 = common::readTextureBase64(options());
  const EncodedTexture encoded = encodeTextureWithGDAL(texture, format, options());
  // An empty result ends here before an entity is opened, so no empty texture file is started.
  if (encoded.bytes && encoded.length > 0)
    writeTextureBytes(encoded.bytes.get(), encoded.length, encoderId, mimeType, base64);
}

void GDALEncoder::writeTextureBytes(const uint8_t* bytes, size_t length, const std::wstring& encoderId,
                                    const std::string& mimeType, bool base64) {
  vrd::SimpleOutputCallbacks& callbacks = common::toSimpleOutputCallbacks(getCallbacks());
  const std::wstring name = getTextureName(options());
  // Lives until the function returns or throws, so the handle is used only within its scope.
  const common::ScopedTextureEntity entity(&callbacks, encoderId, name, getOptions());
  if (!entity.isOpen())
    return;
  vrd::Status status = vrd::STATUS_OK;
  if (base64) {
    const vrdx::URIUtils::URIPtr uri = vrdx::URIUtils::createDataURI(mimeType, true, bytes, length);
    // The temporary wide string lasts until the end of this statement, which keeps the pointer
    // valid during the write.
    status = callbacks.write(entity.getHandle(), uri->wstring().c_str());
  } else {
    status = callbacks.write(entity.getHandle(), bytes, length);
  }
  if (status != vrd::STATUS_OK) {
    // A refused write leaves a broken file behind: the caller must know.
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Could not write texture file at %1%; got error status: %2%") %
        name % common::getStatusDescription(status);
    throw vrdx::StatusException(status);
  }
}

} // namespace GDAL
