/*
 * Decodes an image stream into a texture: the bytes are presented to the library as an in-memory
 * folder, opened with the allowed drivers, and read into one of a few pixel formats. A single band
 * or byte samples are read directly, with a palette expanded afterwards if there is one; wider
 * multi-band samples are read as floats and scaled to bytes. Band metadata and georeferencing go
 * to the TextureBuilder, from which decode then creates the texture. Error capture, byte storage,
 * folder and dataset depend on each other in that order, so they are created in it and torn down
 * in reverse. Failures to open the image and unusable dimensions throw, while a failed pixel read
 * is logged and decoding continues.
 */
#include "codecs/gdal/GDALTextureDecoder.h"

#include "codecs/common/MaterialTextures.h"
#include "codecs/common/StreamReading.h"
#include "codecs/common/TexturePixelLimit.h"
#include "codecs/gdal/GDALAssetFolder.h"
#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALErrors.h"

#include "util/MimeTypes.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/StatusException.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <boost/locale/encoding_utf.hpp>

#include <cpl_error.h>
#include <gdal.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace GDAL {

namespace {

std::string toUtf8(const std::wstring& text) {
  return boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::skip);
}

// A null pointer from the library becomes an empty string, so its text results can be passed in
// directly.
std::wstring toWide(const char* text) {
  return boost::locale::conv::utf_to_utf<wchar_t>(std::string(text != nullptr ? text : ""), boost::locale::conv::skip);
}

// Lets a unique_ptr hold the library's untyped handle, so the dataset is closed on every way out,
// including the exceptions thrown by failDecoding.
struct DatasetCloser {
  void operator()(void* dataset) const {
    if (dataset != nullptr)
      GDALClose(dataset);
  }
};
using DatasetPtr = std::unique_ptr<void, DatasetCloser>;

GDALDatasetH openAllowed(const GDALAssetFolder& folder) {
  // The shared pointer is held for the whole call so that the list passed to the library stays
  // alive.
  const std::shared_ptr<const AllowedDrivers> drivers = allowedDrivers();
  // The last argument is the list of sibling files, which the library consults for companions of
  // the asset. Files must therefore be in the folder before this call.
  return GDALOpenEx(folder.assetPath().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers->list(), nullptr,
                    folder.names());
}

// Logs and throws the same text. Being noreturn, it lets callers use the checked values right
// after the test. A null uri yields an empty name in the message.
[[noreturn]] void failDecoding(const std::shared_ptr<vrdx::URI>& uri, const std::string& reason) {
  const std::string uriText = uri ? uri->string() : std::string();
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Texture decoder failed to decode %1%: %2%") % uriText % reason;
  throw std::runtime_error("Texture decoder failed to decode " + uriText + ": " + reason);
}

// How the raster is to be read: the texture's format, the number of channels in the buffer, and
// the sample type for a direct read. readScaled ignores readType and reads floats.
struct Layout {
  vrdx::Texture::PixelFormat format;
  int bandsRead;
  GDALDataType readType;
};

// One band keeps its precision: bytes and 16-bit unsigned stay as they are, and the other listed
// types become floats, complex ones losing their imaginary part. Three bands give RGB8. Any other
// count gives RGBA8, so two bands need the caller's band map and a fifth band or later is not
// read.
Layout chooseLayout(int bands, GDALDataType firstType) {
  if (bands == 1) {
    switch (firstType) {
    case GDT_Byte: return {vrdx::Texture::GREY8, 1, GDT_Byte};
    case GDT_UInt16: return {vrdx::Texture::GREY16, 1, GDT_UInt16};
    case GDT_Int16:
    case GDT_UInt32:
    case GDT_Int32:
    case GDT_Float32:
    case GDT_Float64:
    case GDT_CInt16:
    case GDT_CInt32:
    case GDT_CFloat32:
    case GDT_CFloat64: return {vrdx::Texture::FLOAT32, 1, GDT_Float32};
    default: throw std::runtime_error("GDALCodec encountered unknown raster data type.");
    }
  }
  if (bands == 3)
    return {vrdx::Texture::RGB8, 3, GDT_Byte};
  return {vrdx::Texture::RGBA8, 4, GDT_Byte};
}

// Holds three entries per list whatever the band count; the defaults stand for bands the image
// does not have.
struct BandMetadata {
  std::vector<double> offset{0, 0, 0};
  std::vector<double> scale{1, 1, 1};
  std::vector<double> noData{vrdx::Texture::METADATA_NODATAVALUE_NONE, vrdx::Texture::METADATA_NODATAVALUE_NONE,
                             vrdx::Texture::METADATA_NODATAVALUE_NONE};
  std::wstring unit;
};

BandMetadata readBandMetadata(GDALDatasetH dataset, int bands) {
  BandMetadata metadata;
  // Bands past the third are not queried, so the alpha of a four-band image contributes nothing.
  // Each unit is followed by ";", even an empty one, which keeps positions aligned with bands:
  // setDatasetMetadata splits on it again.
  for (int i = 0; i < std::min(bands, 3); ++i) {
    GDALRasterBandH band = GDALGetRasterBand(dataset, i + 1);
    metadata.offset[i] = GDALGetRasterOffset(band, nullptr);
    metadata.scale[i] = GDALGetRasterScale(band, nullptr);
    metadata.noData[i] = GDALGetRasterNoDataValue(band, nullptr);
    metadata.unit += toWide(GDALGetRasterUnitType(band)) + L";";
  }
  return metadata;
}

// A 64-bit offset that GDAL's spacing arguments take.
GSpacing spacing(uint64_t value) {
  return static_cast<GSpacing>(value);
}

// Fills a tightly packed buffer of width × height pixels, which the caller has allocated for
// layout.format. For a flip, the first row read goes to the last line and the step is negative, as
// in createMemDataset.
void readBytes(GDALDatasetH dataset, int width, int height, const Layout& layout, int* bandMap, uint8_t* buffer,
               bool flip) {
  const uint64_t bytesPerPixel = vrdx::Texture::getBytesPerPixel(layout.format);
  const uint64_t lineBytes = bytesPerPixel * static_cast<uint64_t>(width);
  uint8_t* start = buffer;
  GSpacing line = spacing(lineBytes);
  if (flip && height > 0) {
    start += lineBytes * static_cast<uint64_t>(height - 1);
    line = -line;
  }
  // Band spacing 1 for interleaved bytes; a single wider sample needs none.
  const CPLErr result =
      GDALDatasetRasterIOEx(dataset, GF_Read, 0, 0, width, height, start, width, height, layout.readType,
                            layout.bandsRead, bandMap, spacing(bytesPerPixel), line, 1, nullptr);
  if (result != CE_None) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("detected gdal error: %s") % std::string(CPLGetLastErrorMsg());
    // The buffer is not cleared up front; a failed read leaves zeros, never
    // stale memory.
    std::memset(buffer, 0, static_cast<size_t>(lineBytes * static_cast<uint64_t>(height)));
  }
}

// Finds the values that scaleSample maps to 0 and 255. The 16-bit types use their full nominal
// range, so brightness does not depend on the image's content; other types are scanned. If no
// sample qualifies, lo stays above hi.
std::pair<double, double> sampleRange(GDALDataType type, const std::vector<float>& samples, int channels,
                                      const double* noData) {
  if (type == GDT_UInt16)
    return {0.0, 65535.0};
  if (type == GDT_Int16 || type == GDT_CInt16)
    return {-32768.0, 32767.0};
  double lo = DBL_MAX;
  double hi = -DBL_MAX;
  for (size_t i = 0; i < samples.size(); ++i) {
    const int channel = static_cast<int>(i % static_cast<size_t>(channels));
    const double v = samples[i];
    // Written as a negated comparison so that a NaN sample is skipped too, since comparisons with
    // NaN are false. The tolerance absorbs small rounding differences between the float sample and
    // the double no-data value.
    if (channel < 3 && !(std::fabs(v - noData[channel]) >= 1e-6))
      continue;
    // The fourth channel is alpha and has no slot in noData, which holds three values, so it is
    // tested for NaN alone.
    if (channel == 3 && std::isnan(v))
      continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return {lo, hi};
}

// Maps lo to 0 and hi to 255, cutting off fractions: for the range -32768 to 32767, a sample of 0
// gives 32768 * 255 / 65535 = 127.5, stored as 127.
uint8_t scaleSample(double v, double lo, double hi) {
  // A flat image would otherwise divide by zero.
  if (hi == lo)
    return 0;
  const double t = std::trunc((v - lo) * 255.0 / (hi - lo));
  // Converting a double outside int32_t's range, or NaN, is undefined, so such values become 0.
  // This also covers the empty range of sampleRange, where lo is DBL_MAX and hi is -DBL_MAX: the
  // quotient is NaN.
  if (!(t >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
        t <= static_cast<double>(std::numeric_limits<int32_t>::max())))
    return 0;
  return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(t)) & 0xFFu);
}

void readScaled(GDALDatasetH dataset, int width, int height, const Layout& layout, int* bandMap, GDALDataType firstType,
                const double* noData, std::unique_ptr<uint8_t[]>& pixels, bool flip) {
  const int channels = layout.bandsRead;
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // The vector starts zeroed, so samples that a failed read does not deliver are 0 and not stray
  // memory.
  std::vector<float> samples(count * static_cast<uint64_t>(channels));
  const uint64_t lineBytes = static_cast<uint64_t>(channels) * 4 * static_cast<uint64_t>(width);
  auto* start = reinterpret_cast<uint8_t*>(samples.data());
  GSpacing line = spacing(lineBytes);
  if (flip && height > 0) {
    start += lineBytes * static_cast<uint64_t>(height - 1);
    line = -line;
  }
  logLastGDALError(GDALDatasetRasterIOEx(dataset, GF_Read, 0, 0, width, height, start, width, height, GDT_Float32,
                                         channels, bandMap, spacing(static_cast<uint64_t>(channels) * 4), line, 4,
                                         nullptr));
  // One range serves all channels, alpha included, so the proportions between channels survive the
  // scaling.
  const auto [lo, hi] = sampleRange(firstType, samples, channels, noData);
  std::unique_ptr<uint8_t[]> scaled(new uint8_t[samples.size()]);
  for (size_t i = 0; i < samples.size(); ++i)
    scaled[i] = scaleSample(samples[i], lo, hi);
  pixels = std::move(scaled);
}

// Copies the table into a Palette, so nothing refers to the library's memory afterwards. Entries
// keep their order because pixel values index them.
Palette readPalette(GDALColorTableH table) {
  Palette palette;
  palette.interpretation = static_cast<int>(GDALGetPaletteInterpretation(table));
  const int count = GDALGetColorEntryCount(table);
  palette.entries.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const GDALColorEntry* entry = GDALGetColorEntry(table, i);
    palette.entries.push_back({entry->c1, entry->c2, entry->c3, entry->c4});
  }
  return palette;
}

// Palette components are 16-bit signed; the low eight bits are kept, without clamping, so 256
// becomes 0.
uint8_t lowByte(int16_t component) {
  return static_cast<uint8_t>(static_cast<uint16_t>(component) & 0xFFu);
}

// Both inputs are fractions from 0 to 1. Black darkens what the ink leaves: colour 0.25 and black
// 0.5 give 1 - (0.25 * 0.5 + 0.5) = 0.375, which times 255 is cut to 95.
uint8_t cmykChannel(float colour, float black) {
  return static_cast<uint8_t>(static_cast<int>((1.0f - (colour * (1.0f - black) + black)) * 255.0f));
}

} // namespace

GDALTextureDecoder::~GDALTextureDecoder() = default;

void GDALTextureDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache*,
                                const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) {
  const std::shared_ptr<vrdx::URI> uri = vrdx::ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  const bool flip = common::isFlipHRequested(uri);
  vrdx::TextureBuilder builder;
  uint32_t width = 0;
  uint32_t height = 0;
  vrdx::Texture::PixelFormat format = vrdx::Texture::GREY8;
  std::unique_ptr<uint8_t[]> pixels;
  decodeWithGDAL(builder, uri, stream, width, height, format, pixels, warnings, flip);
  // The pointer is released only after createTexture has returned, so the block is still freed if
  // that call throws.
  std::shared_ptr<vrdx::Texture> texture = builder.createTexture(uri, width, height, format, pixels.get());
  pixels.release(); // the texture owns the block now
  results.push_back(texture);
}

void decodeWithGDAL(vrdx::TextureBuilder& builder, const std::shared_ptr<vrdx::URI>& uri, std::istream& stream,
                    uint32_t& width, uint32_t& height, vrdx::Texture::PixelFormat& format,
                    std::unique_ptr<uint8_t[]>& pixels, std::wstring& warnings, bool flip) {
  // An error left on this thread by earlier work is logged and cleared, so that it is not taken
  // for one of this decode.
  if (CPLGetLastErrorType() != CE_None) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("texture decoder: unexpected error detected: '%1%'") %
        std::string(CPLGetLastErrorMsg());
    CPLErrorReset();
  }
  // Pushed before anything is opened, so messages from opening, reading and closing all reach this
  // decode's warnings and errors.
  GDALErrorCapture capture(&warnings);
  // The library reads the asset's bytes, also for a file: opened by its
  // path, the library would read whatever other host files the document
  // names or lie beside it.
  std::vector<uint8_t> bytes;
  // A stream over bytes already in memory is handed over as it is.
  common::StreamBytes view = common::viewBufferedStream(stream);
  // An empty view means the stream offers no memory block of its own, so its contents are copied.
  // bytes then backs the view and must not change while the folder exists.
  if (view.size == 0) {
    bytes = common::readWholeStream(stream);
    view = {bytes.data(), bytes.size()};
  }
  if (view.size == 0) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Empty stream, failed to decode texture.");
    throw vrdx::StatusException(vrd::STATUS_EMPTY_FILE);
  }
  std::wstring suffix = uri ? uri->getExtension() : std::wstring();
  const std::wstring mimeType = uri ? uri->getFragmentValue(L"mimetype") : std::wstring();
  // An explicit "mimetype" fragment takes precedence over the extension in the uri.
  if (!mimeType.empty())
    suffix = boost::locale::conv::utf_to_utf<wchar_t>(util::mimeTypeToFileExtension(mimeType));
  // The asset keeps its own file name: some formats take their place on the
  // globe from it (N45E006.hgt).
  GDALAssetFolder folder(uri ? uri->getBaseName() : std::wstring(), suffix, view.data, view.size, bytes.empty());
  // World files carry georeferencing beside the image. They are looked up for file paths only, and
  // added before the open so that they appear among the siblings.
  if (uri && uri->isFilePath())
    for (SideFile& world : readWorldFilesBeside(toUtf8(uri->getNativeString())))
      folder.add(std::move(world));
  DatasetPtr dataset(openAllowed(folder));
  // An open that succeeded but reported a failure is rejected as well; the collected reports
  // become the reason.
  if (!dataset || !capture.errors().empty())
    failDecoding(uri, capture.errors());

  GDALDatasetH handle = dataset.get();
  const int rasterWidth = GDALGetRasterXSize(handle);
  const int rasterHeight = GDALGetRasterYSize(handle);
  const int bands = GDALGetRasterCount(handle);
  if (bands < 1 || rasterWidth < 0 || rasterHeight < 0)
    failDecoding(uri, "image without raster bands");
  // Checked before any pixel buffer is allocated, since the dimensions come from the file and
  // determine the allocation size.
  const std::string excess =
      common::describeExcessTextureSize(static_cast<uint64_t>(rasterWidth), static_cast<uint64_t>(rasterHeight));
  if (!excess.empty())
    failDecoding(uri, excess);

  // The first band's type stands for the whole image: it picks the layout and decides between
  // direct reading and scaling.
  const GDALDataType firstType = GDALGetRasterDataType(GDALGetRasterBand(handle, 1));
  Layout layout = chooseLayout(bands, firstType);
  const BandMetadata metadata = readBandMetadata(handle, bands);

  // Grey with alpha is read as grey copied into R, G and B.
  int greyAlphaMap[4] = {1, 1, 1, 2};
  int* bandMap = bands == 2 ? greyAlphaMap : nullptr;
  const uint64_t count = static_cast<uint64_t>(rasterWidth) * static_cast<uint64_t>(rasterHeight);

  // A single band is never scaled here, so float rasters keep their real values. Images with more
  // channels come this way only if their first band holds bytes.
  if (layout.bandsRead < 3 || firstType == GDT_Byte) {
    const uint64_t size = count * vrdx::Texture::getBytesPerPixel(layout.format);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
    readBytes(handle, rasterWidth, rasterHeight, layout, bandMap, buffer.get(), flip);
    pixels = std::move(buffer);
    GDALColorTableH table = GDALGetRasterColorTable(GDALGetRasterBand(handle, 1));
    // Only byte grey is treated as palette indices. applyPalette may change layout.format, which
    // is why format is assigned after it.
    if (layout.bandsRead == 1 && layout.format == vrdx::Texture::GREY8 && table != nullptr)
      applyPalette(readPalette(table), pixels, count, layout.format);
  } else {
    double noData[3];
    for (int c = 0; c < 3; ++c) {
      // No-data values follow the channels, not the bands: for grey with alpha the map gives band
      // 1 three times, so all three colour channels test against noData[0]. Without a map, channel
      // c uses band c + 1.
      const int band = bandMap != nullptr ? bandMap[c] : c + 1;
      noData[c] = metadata.noData[static_cast<size_t>(band - 1)];
    }
    readScaled(handle, rasterWidth, rasterHeight, layout, bandMap, firstType, noData, pixels, flip);
  }

  width = static_cast<uint32_t>(rasterWidth);
  height = static_cast<uint32_t>(rasterHeight);
  format = layout.format;
  double transform[6] = {0, 1, 0, 0, 0, 1};
  // On failure the identity transform is put back, whatever the call left in the array, so the
  // texture always gets six defined coefficients.
  if (GDALGetGeoTransform(handle, transform) != CE_None) {
    const double unset[6] = {0, 1, 0, 0, 0, 1};
    std::memcpy(transform, unset, sizeof(transform));
  }
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_OFFSET, metadata.offset);
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_SCALE, metadata.scale);
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_NODATAVALUE, metadata.noData);
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM, std::vector<double>(transform, transform + 6));
  builder.setString(vrdx::Texture::METADATA_KEY_UNIT, metadata.unit);
  builder.setString(vrdx::Texture::METADATA_KEY_PROJECTIONREF, toWide(GDALGetProjectionRef(handle)));
  // The dataset closes before its folder goes, then the capture.
  dataset.reset();
}

// All inputs are fractions, and the hue wraps, so 1.0 equals 0.0. The hue circle is cut into six
// sectors; adding 0.5 rounds on conversion. For h 0.25, s 1 and v 1: hh is 1.5, sector 1, f 0.5,
// so Q is 128, V 255 and P 0, giving (128, 255, 0).
void hsvToRgb8(float h, float s, float v, uint8_t& r, uint8_t& g, uint8_t& b) {
  const float V = v * 255.0f + 0.5f;
  if (s == 0.0f) {
    r = g = b = static_cast<uint8_t>(static_cast<int>(V));
    return;
  }
  const float hh = (h - std::floor(h)) * 6.0f;
  const float sector = std::floor(hh);
  const float f = hh - sector;
  const float P = (1.0f - s) * v * 255.0f + 0.5f;
  const float Q = (1.0f - f * s) * v * 255.0f + 0.5f;
  const float T = (1.0f - (1.0f - f) * s) * v * 255.0f + 0.5f;
  const auto set = [&](float x, float y, float z) {
    r = static_cast<uint8_t>(static_cast<int>(x));
    g = static_cast<uint8_t>(static_cast<int>(y));
    b = static_cast<uint8_t>(static_cast<int>(z));
  };
  // A NaN hue, or one that rounds up to sector 6, leaves r, g and b untouched, so the caller must
  // have initialised them.
  if (!(sector >= 0.0f && sector <= 5.0f))
    return;
  switch (static_cast<int>(sector)) {
  case 0: set(V, T, P); break;
  case 1: set(Q, V, P); break;
  case 2: set(P, V, T); break;
  case 3: set(P, Q, V); break;
  case 4: set(T, P, V); break;
  case 5: set(V, P, Q); break;
  default: break;
  }
}

// Expects count one-byte indices in pixels and replaces them with RGB8 or RGBA8 colours, updating
// format to match. An unknown interpretation changes neither.
void applyPalette(const Palette& palette, std::unique_ptr<uint8_t[]>& pixels, uint64_t count,
                  vrdx::Texture::PixelFormat& format) {
  const auto& entries = palette.entries;
  vrdx::Texture::PixelFormat result = vrdx::Texture::RGB8;
  switch (palette.interpretation) {
  case GPI_Gray:
  case GPI_CMYK:
  case GPI_HLS: break;
  case GPI_RGB:
    for (size_t i = entries.size(); i-- > 0;) {
      // A single entry that is not opaque is enough to give the whole texture an alpha channel,
      // whether or not a pixel uses it.
      if (entries[i].c4 < 255) {
        result = vrdx::Texture::RGBA8;
        break;
      }
    }
    break;
  default: return; // the indices stay grey values
  }
  const unsigned channels = vrdx::Texture::getBytesPerPixel(result);
  // Zeroed on allocation because hsvToRgb8 may return without writing, which then leaves black.
  std::unique_ptr<uint8_t[]> out(new uint8_t[count * channels]());
  for (uint64_t p = 0; p < count; ++p) {
    const uint8_t index = pixels[p];
    uint8_t* px = out.get() + p * channels;
    // An index past the end of the table is shown as its own grey value, opaque where there is
    // alpha. With an empty table this applies to every pixel.
    if (index >= entries.size()) {
      px[0] = px[1] = px[2] = index;
      if (channels == 4)
        px[3] = 255;
      continue;
    }
    const Palette::Entry& e = entries[index];
    switch (palette.interpretation) {
    case GPI_Gray: px[0] = px[1] = px[2] = lowByte(e.c1); break;
    case GPI_RGB:
      px[0] = lowByte(e.c1);
      px[1] = lowByte(e.c2);
      px[2] = lowByte(e.c3);
      if (channels == 4)
        px[3] = lowByte(e.c4);
      break;
    case GPI_CMYK: {
      // The fourth component is black here, not alpha, which is why this interpretation always
      // yields RGB8.
      const float k = static_cast<float>(e.c4) / 255.0f;
      px[0] = cmykChannel(static_cast<float>(e.c1) / 255.0f, k);
      px[1] = cmykChannel(static_cast<float>(e.c2) / 255.0f, k);
      px[2] = cmykChannel(static_cast<float>(e.c3) / 255.0f, k);
      break;
    }
    default: // HLS
      hsvToRgb8(static_cast<float>(e.c1) / 255.0f, static_cast<float>(e.c2) / 255.0f, static_cast<float>(e.c3) / 255.0f,
                px[0], px[1], px[2]);
      break;
    }
  }
  // The index buffer is read until the loop ends, so it is replaced only now.
  pixels = std::move(out);
  format = result;
}

} // namespace GDAL
