//===- codecs/common/TextureConversions.cpp - Textures made fit for export ===//
#include "codecs/common/TextureConversions.h"

#include "codecs/common/TextureExport.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/Content.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StatusException.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace common {

namespace {

using EncoderInfoPtr = vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo>;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;

// Converts, resizes and combines textures into raw 8-bit images. combineChannels is the centre: it
// brings its inputs to one size with resizeTexture, to 8 bits with convertTo8Bit, and then
// interleaves single bytes into a new buffer. Resizing is done by the raw-image encoder, which
// gets the target size as an option and writes into output callbacks; SingleWriteOutputCallbacks
// catches that output in memory. Sizes are compared before a buffer is wrapped or read, since the
// pixel loops do no bounds checks. New buffers travel as unique_ptr references and are released to
// the texture builder in the last step.
const char* const SCALING_NEEDS_CODECS = "com.ostrell.vrd.codecs.dll needed for texture atlasing.";

[[noreturn]] void throwSizeMismatch() {
  throw std::runtime_error("scaled texture size mismatch");
}

// Computes in 64 bits from the first factor on: 65536 by 65536 pixels at 4 bytes are 2^34 bytes,
// beyond any 32-bit product.
uint64_t byteCount(uint32_t width, uint32_t height, uint64_t bytesPerPixel) {
  return static_cast<uint64_t>(width) * height * bytesPerPixel;
}

// Any count other than 3 or 4 maps to GREY8, so callers must pass the channel count of a real
// format.
vrdx::Texture::PixelFormat eightBitFormatFor(uint32_t channelCount) {
  return channelCount == 3 ? vrdx::Texture::RGB8 : channelCount == 4 ? vrdx::Texture::RGBA8 : vrdx::Texture::GREY8;
}

bool isEightBit(vrdx::Texture::PixelFormat format) {
  return format == vrdx::Texture::GREY8 || format == vrdx::Texture::RGB8 || format == vrdx::Texture::RGBA8;
}

// A value that roundf made, as the byte the truncation keeps; values that are
// not numbers (a NaN sample) give 0 rather than an undefined conversion.
uint8_t roundedByte(float rounded) {
  if (!(rounded >= 0.0f && rounded <= 255.0f))
    return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(rounded));
}

// Maps 0-65535 to 0-255 with rounding: 32768 gives 127.502 and so 128. The copy through memcpy
// avoids an unaligned read; the sample is taken in the machine's byte order.
uint8_t grey16Byte(const uint8_t* data, uint64_t sample) {
  uint16_t v = 0;
  std::memcpy(&v, data + 2 * sample, 2);
  return roundedByte(std::roundf(static_cast<float>(v) / 65535.0f * 255.0f));
}

// Starts inverted, so that the first ordinary sample sets both ends.
struct FloatRange {
  float min = std::numeric_limits<float>::max();
  float max = std::numeric_limits<float>::lowest();
};

// A NaN fails both comparisons and so leaves the range alone. The samples of all channels share
// one range, which keeps the channels in proportion to each other.
FloatRange floatRange(const uint8_t* data, uint64_t samples) {
  FloatRange range;
  for (uint64_t k = 0; k < samples; ++k) {
    float v = 0;
    std::memcpy(&v, data + 4 * k, 4);
    if (v < range.min)
      range.min = v;
    if (v > range.max)
      range.max = v;
  }
  return range;
}

// Stretches the range to 0-255: with a range of -1 to 3, the sample 1 gives 0.5 * 255 = 127.5 and
// so 128. A flat image would divide by zero and is turned into 0 instead.
uint8_t float32Byte(const uint8_t* data, uint64_t sample, const FloatRange& range) {
  if (range.max == range.min)
    return 0;
  float v = 0;
  std::memcpy(&v, data + 4 * sample, 4);
  return roundedByte(std::roundf((v - range.min) / (range.max - range.min) * 255.0f));
}

// The weights add up to 0.9999, so white comes to 254.97, and the rounding is what brings it back
// to 255. Pure red gives 76.
uint8_t luminance(uint8_t r, uint8_t g, uint8_t b) {
  const double y = 255.0 * (0.2989 * r / 255.0 + 0.587 * g / 255.0 + 0.114 * b / 255.0);
  return static_cast<uint8_t>(std::round(std::clamp(y, 0.0, 255.0)));
}

// One output channel of the channel packer over 8-bit pixels: a constant, a
// byte of each pixel, or the luminance of the first three bytes.
struct PackedChannel {
  // data, stride and offset matter for BYTE, data and stride for LUMINANCE, constant for CONSTANT.
  // The default is a constant 0. The struct does not own data; the texture behind it must outlive
  // the filling.
  enum Kind { CONSTANT, BYTE, LUMINANCE } kind = CONSTANT;
  const uint8_t* data = nullptr;
  uint32_t stride = 0;
  uint32_t offset = 0;
  uint8_t constant = 0;
};

// Writes one byte per pixel, outStride apart. The caller passes out already moved to its channel,
// so calls with neighbouring start addresses interleave into whole pixels.
void fillChannel(uint8_t* out, uint64_t pixels, uint32_t outStride, const PackedChannel& c) {
  switch (c.kind) {
  case PackedChannel::CONSTANT:
    for (uint64_t p = 0; p < pixels; ++p)
      out[p * outStride] = c.constant;
    break;
  case PackedChannel::BYTE: {
    const uint8_t* in = c.data + c.offset;
    for (uint64_t p = 0; p < pixels; ++p)
      out[p * outStride] = in[p * c.stride];
    break;
  }
  case PackedChannel::LUMINANCE:
    for (uint64_t p = 0; p < pixels; ++p) {
      const uint8_t* px = c.data + p * c.stride;
      out[p * outStride] = luminance(px[0], px[1], px[2]);
    }
    break;
  }
}

// The 8-bit form of an input of the spec's size, with its channel count.
struct EightBitInput {
  TexturePtr texture;
  uint32_t channels = 0;
};

// Expects a texture that already has the target size. The size check belongs here because
// fillChannel later reads pixels * channels bytes through a bare pointer. In 8-bit formats the
// channel count is also the byte stride.
EightBitInput toEightBitInput(const TexturePtr& resized, uint64_t pixels) {
  EightBitInput in{convertTo8Bit(resized), 0};
  in.channels = vrdx::Texture::getChannelCount(in.texture->getFormat());
  if (in.texture->getBuffer() == nullptr || in.texture->getBufferSize() < pixels * in.channels)
    throwSizeMismatch();
  return in;
}

// Takes the buffer by reference and releases it in the body. A caller can therefore compute the
// URI from buffer.get() in the same argument list: whatever order the arguments are evaluated in,
// the pointer is still set.
TexturePtr buildRaw(const vrdx::URIUtils::URIPtr& uri, uint32_t width, uint32_t height,
                    vrdx::Texture::PixelFormat format, std::unique_ptr<uint8_t[]>& buffer) {
  vrdx::TextureBuilder builder;
  return builder.createTextureAndReset(uri, width, height, format, buffer.release());
}

// Has to run while the caller still holds the buffer, because the URI is made from its address and
// size. An empty name adds no query.
vrdx::URIUtils::URIPtr rawMemoryURI(const uint8_t* data, uint64_t size, const std::wstring& name) {
  auto uri = vrdx::URIUtils::createMemoryURI(data, size, L".raw");
  if (!name.empty())
    uri = vrdx::URIUtils::addQuery(uri, vrdx::URI::QUERY_TEXTURE_NAME, name);
  return uri;
}

// Lets the encoder's own info object check the options. The map returned belongs to the caller,
// who must destroy it, for instance through MapPtr. On failure a map that was delivered all the
// same is destroyed before the throw, and a good status without a map is reported as an illegal
// value.
const vrd::AttributeMap* validatedRawOptions(const vrd::AttributeMap* options) {
  const EncoderInfoPtr info(vrdx::ExtensionManager::instance().createEncoderInfo(textureEncoderIds::raw()));
  const vrd::AttributeMap* validated = nullptr;
  const vrd::Status status = info->createValidatedOptionsAndStates(options, &validated, nullptr);
  if (status != vrd::STATUS_OK || validated == nullptr) {
    if (validated != nullptr)
      validated->destroy();
    throw vrdx::StatusException(status != vrd::STATUS_OK ? status : vrd::STATUS_ILLEGAL_VALUE);
  }
  return validated;
}

// Creates a new encoder for each call and hands it the texture as a list of one content. The
// result arrives in callbacks, which must outlive the call.
void runRawEncoder(vrd::SimpleOutputCallbacks* callbacks, const vrd::AttributeMap* options, const TexturePtr& texture) {
  const std::shared_ptr<vrdx::Encoder> encoder =
      vrdx::ExtensionManager::instance().createEncoder(textureEncoderIds::raw(), options, callbacks);
  encoder->encode(std::vector<std::shared_ptr<vrdx::Content>>{texture});
}

// The option is a signed 32-bit integer, so larger sides are capped: 3000000000 becomes 2147483647
// instead of a negative number.
int32_t dimensionOption(uint32_t side) {
  return static_cast<int32_t>(std::min<uint32_t>(side, std::numeric_limits<int32_t>::max()));
}

} // namespace

// The buffer must hold width * height * bytes per pixel of the format; its length cannot be
// checked here. The caller's pointer is empty after the call.
TexturePtr createRawTexture(std::unique_ptr<uint8_t[]>& buffer, uint32_t width, uint32_t height,
                            vrdx::Texture::PixelFormat format, const std::wstring& name) {
  const uint64_t size = byteCount(width, height, vrdx::Texture::getBytesPerPixel(format));
  // Must come before the release below, after which buffer.get() would be null.
  const auto uri = rawMemoryURI(buffer.get(), size, name);
  vrdx::TextureBuilder builder;
  return builder.createTexture(uri, width, height, format, buffer.release());
}

// Calls sources[j] with the running pixel index, row by row, and stores the result as byte j of
// that pixel. Sources from channelCount on are not called.
TexturePtr createTextureFromSources(uint32_t width, uint32_t height, uint32_t channelCount,
                                    vrdx::Texture::PixelFormat format, const std::array<ChannelSource, 4>& sources,
                                    const std::wstring& name) {
  // The texture reads bytes per pixel of its format: any other channel count
  // would leave it over a buffer of another size.
  if (channelCount != vrdx::Texture::getBytesPerPixel(format) || channelCount > sources.size())
    throw std::invalid_argument("channel count does not match the pixel format");
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  const uint64_t size = pixels * channelCount;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]());
  for (uint64_t i = 0; i < pixels; ++i)
    for (uint32_t j = 0; j < channelCount; ++j)
      buffer[i * channelCount + j] = sources[j](static_cast<uint32_t>(i));
  return buildRaw(rawMemoryURI(buffer.get(), size, name), width, height, format, buffer);
}

// Null and 8-bit textures come back as the same object, so the result may be shared with the
// caller's input. Otherwise a new texture with the same size and channel count is made.
TexturePtr convertTo8Bit(const TexturePtr& texture) {
  if (!texture || isEightBit(texture->getFormat()))
    return texture;
  const auto format = texture->getFormat();
  const uint32_t channels = vrdx::Texture::getChannelCount(format);
  const uint64_t samples = static_cast<uint64_t>(texture->getWidth()) * texture->getHeight() * channels;
  const uint8_t* data = texture->getBuffer();
  // Bytes per pixel divided by channels is the sample size: 2 for GREY16, 4 for a float format.
  // Multiplying first keeps the integer division exact.
  if (data == nullptr || texture->getBufferSize() < samples * vrdx::Texture::getBytesPerPixel(format) / channels)
    throwSizeMismatch();
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[samples]);
  if (format == vrdx::Texture::GREY16) {
    for (uint64_t k = 0; k < samples; ++k)
      buffer[k] = grey16Byte(data, k);
  } else {
    // Every format that gets here is read as 32-bit floats. The range comes from the texture
    // itself, so equal values in two textures can end up as different bytes.
    const FloatRange range = floatRange(data, texture->getBufferSize() / 4);
    for (uint64_t k = 0; k < samples; ++k)
      buffer[k] = float32Byte(data, k, range);
  }
  return buildRaw(rawMemoryURI(buffer.get(), samples, L""), texture->getWidth(), texture->getHeight(),
                  eightBitFormatFor(channels), buffer);
}

// The result belongs to the caller, as with validatedRawOptions. The unvalidated map is destroyed
// on return.
const vrd::AttributeMap* createFixedDimensionsOptions(const util::ITexturePacker::Dimension& size) {
  BuilderPtr builder(vrd::AttributeMapBuilder::create());
  const int32_t dimensions[] = {dimensionOption(size.width), dimensionOption(size.height)};
  (void)builder->setIntArray(L"textureFixedDimensions", dimensions, 2);
  const MapPtr options(builder->createAttributeMapAndReset());
  return validatedRawOptions(options.get());
}

// Converts before encoding, so the output has one byte per channel; resizeTexture counts on that
// when it checks the size.
void encodeRawResized(vrd::SimpleOutputCallbacks* callbacks, const TexturePtr& texture, const TextureSetInfo& spec) {
  const TexturePtr eightBit = convertTo8Bit(texture);
  BuilderPtr builder(vrd::AttributeMapBuilder::create());
  (void)builder->setBool(L"textureBase64", false);
  (void)builder->setBool(L"textureFlipH", false);
  const int32_t dimensions[] = {dimensionOption(spec.width), dimensionOption(spec.height)};
  (void)builder->setIntArray(L"textureFixedDimensions", dimensions, 2);
  const MapPtr options(builder->createAttributeMapAndReset());
  const MapPtr validated(validatedRawOptions(options.get()));
  runRawEncoder(callbacks, validated.get(), eightBit);
}

// A null texture or one of the right size is returned untouched, even if it is not 8-bit; a
// resized one is always 8-bit. This is why toEightBitInput still converts afterwards.
TexturePtr resizeTexture(const TextureSetInfo& spec, const TexturePtr& texture) {
  if (!texture || (texture->getWidth() == spec.width && texture->getHeight() == spec.height))
    return texture;
  // The raw-image encoder takes fixed dimensions only when both are
  // positive; anything else would be a texture over a buffer of another size.
  if (spec.width == 0 || spec.height == 0)
    throwSizeMismatch();
  SingleWriteOutputCallbacks callbacks;
  encodeRawResized(&callbacks, texture, spec);
  // Derived from the channel count, not the input format: a GREY16 input comes back as GREY8.
  const auto format = eightBitFormatFor(vrdx::Texture::getChannelCount(texture->getFormat()));
  if (!callbacks.buffer() ||
      callbacks.size() != byteCount(spec.width, spec.height, vrdx::Texture::getBytesPerPixel(format)))
    throwSizeMismatch();
  const auto uri = vrdx::URIUtils::createMemoryURI(callbacks.buffer().get(), callbacks.size(), L".raw");
  // Passes on the buffer that the callbacks captured, without another copy.
  return buildRaw(uri, spec.width, spec.height, format, callbacks.buffer());
}

// The common size is the maximum per side over the textures that exist: 256 by 64 and 128 by 512
// give 256 by 512. The format is provisional, as combineChannels sets it anew.
TextureSetInfo makeTextureSetInfo(const TextureArray& textures, const std::wstring& name) {
  TextureSetInfo info;
  for (const TexturePtr& t : textures)
    if (t) {
      info.width = std::max(info.width, t->getWidth());
      info.height = std::max(info.height, t->getHeight());
    }
  info.format = vrdx::Texture::RGBA8;
  info.name = name;
  return info;
}

// Slots 0 to 2 supply the colour bytes and an optional slot 3 the alpha. Null or absent colour
// slots take their default, while a null or absent slot 3 leaves the result at RGB8. spec is also
// an output: its format is set to the one produced.
TexturePtr combineChannels(TextureSetInfo& spec, const TextureArray& textures, const std::array<uint8_t, 3>& defaults) {
  const uint64_t pixels = static_cast<uint64_t>(spec.width) * spec.height;
  // An input given twice (diffuse as colour and as opacity) is resized and
  // converted once.
  std::vector<EightBitInput> inputs(textures.size());
  for (size_t i = 0; i < textures.size(); ++i) {
    if (!textures[i])
      continue;
    size_t earlier = 0;
    // Compares pointers, not contents. For a diffuse texture in slots 0, 1 and 2, the second and
    // third find index 0 and share its converted input.
    while (earlier < i && textures[earlier] != textures[i])
      ++earlier;
    inputs[i] = earlier < i ? inputs[earlier] : toEightBitInput(resizeTexture(spec, textures[i]), pixels);
  }

  // Holds bare pointers into the textures of inputs, so inputs must live until the last
  // fillChannel call.
  std::array<PackedChannel, 4> channels;
  for (uint32_t k = 0; k < 3; ++k) {
    if (k < inputs.size() && inputs[k].texture) {
      const EightBitInput& in = inputs[k];
      // Slot k reads byte k of its own texture, so roughness comes from the second byte and
      // metallic from the third. A grey texture has one byte, and the minimum makes all slots use
      // it.
      channels[k] = {PackedChannel::BYTE, in.texture->getBuffer(), in.channels, std::min(k, in.channels - 1), 0};
    } else {
      channels[k].constant = defaults[k];
    }
  }
  spec.format = vrdx::Texture::RGB8;
  if (inputs.size() >= 4 && inputs[3].texture) {
    spec.format = vrdx::Texture::RGBA8;
    const EightBitInput& in = inputs[3];
    // A three-channel opacity image has no alpha, so its brightness is used. Otherwise the last
    // byte counts: the alpha of RGBA8, the single byte of GREY8.
    channels[3] = in.channels == 3
                      ? PackedChannel{PackedChannel::LUMINANCE, in.texture->getBuffer(), 3, 0, 0}
                      : PackedChannel{PackedChannel::BYTE, in.texture->getBuffer(), in.channels, in.channels - 1, 0};
  }
  const uint32_t outChannels = spec.format == vrdx::Texture::RGBA8 ? 4 : 3;
  const uint64_t size = pixels * outChannels;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
  for (uint32_t j = 0; j < outChannels; ++j)
    fillChannel(buffer.get() + j, pixels, outChannels, channels[j]);
  return buildRaw(rawMemoryURI(buffer.get(), size, spec.name), spec.width, spec.height, spec.format, buffer);
}

// The same diffuse texture fills three slots, and each slot picks its own colour byte from it.
TexturePtr combineDiffuseOpacity(TextureSetInfo& spec, const TexturePtr& diffuse, const TexturePtr& opacity) {
  return combineChannels(spec, {diffuse, diffuse, diffuse, opacity}, {255, 255, 255});
}

TexturePtr combineOcclusionRoughnessMetallic(TextureSetInfo& spec, const TexturePtr& occlusion,
                                             const TexturePtr& roughness, const TexturePtr& metallic) {
  return combineChannels(spec, {occlusion, roughness, metallic}, {0, 255, 255});
}

// Returns a reference into the array, or to the static null pointer if nothing qualifies, so the
// result must not be kept longer than the array. Grey and float textures are passed over, which
// makes a map that has nothing else count as missing.
const TexturePtr& firstUsableTexture(const TextureArray& textures) {
  static const TexturePtr none;
  for (const TexturePtr& t : textures)
    if (t && t->isValid() && (t->getFormat() == vrdx::Texture::RGB8 || t->getFormat() == vrdx::Texture::RGBA8))
      return t;
  return none;
}

// Unlike resizeTexture, this keeps the pixel format of the input and does no 8-bit conversion
// first. The texture must not be null.
TexturePtr scaleTexture(const TexturePtr& texture, const util::ITexturePacker::Dimension& size) {
  const vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(
      vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_NATIVE));
  try {
    const MapPtr options(createFixedDimensionsOptions(size));
    runRawEncoder(callbacks.get(), options.get(), texture);
  } catch (const vrdx::StatusException& e) {
    // Keeps the original status but replaces the message with a hint at the library that scaling
    // depends on.
    throw vrdx::StatusException(e.getStatus(), SCALING_NEEDS_CODECS);
  }
  const auto format = texture->getFormat();
  const uint64_t expected = byteCount(size.width, size.height, vrdx::Texture::getBytesPerPixel(format));
  size_t blockSize = 0;
  // The whole image is expected in the first block; no block at all leaves the pointer null and is
  // treated as a size mismatch.
  const uint8_t* block = callbacks->getNumBlocks() > 0 ? callbacks->getBlock(0, &blockSize) : nullptr;
  if (size.width == 0 || size.height == 0 || block == nullptr || blockSize != expected)
    throwSizeMismatch();
  // The block is reached through callbacks, which goes away at the end of this function, so the
  // texture gets its own copy.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[blockSize]);
  std::memcpy(buffer.get(), block, blockSize);
  return createRawTexture(buffer, size.width, size.height, format, L"");
}

// Components without a value keep what was passed in result: values {0.5} with {1, 1, 1} give
// {0.218, 1, 1}. Values after the third are ignored. Inputs should not be negative, as a
// fractional power of them is NaN.
std::array<double, 3> linearizeColors(const std::vector<double>& values, std::array<double, 3> result) {
  for (size_t i = 0; i < 3 && i < values.size(); ++i)
    result[i] = std::pow(values[i], 2.2);
  return result;
}

// Allows one open stream at a time. A second open reports failure in stat and leaves the first one
// open. The handle is 0 in either case, so callers must look at the status.
uint64_t SingleWriteOutputCallbacks::open(const wchar_t*, vrd::ContentType, const wchar_t*, StringEncoding, OpenMode,
                                          vrd::Status* stat) {
  const vrd::Status status = mOpen ? vrd::STATUS_COULD_NOT_OPEN_FILE : vrd::STATUS_OK;
  mOpen = true;
  if (stat != nullptr)
    *stat = status;
  return 0;
}

// Replaces what an earlier write stored instead of appending, so the encoder has to deliver the
// image in one call. The data is copied because the caller keeps its memory.
vrd::Status SingleWriteOutputCallbacks::write(uint64_t, const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  if (size > 0)
    std::memcpy(copy.get(), data, size);
  mBuffer = std::move(copy);
  mSize = size;
  return vrd::STATUS_OK;
}

// Text cannot become pixels, so this overload fails rather than dropping the data silently.
vrd::Status SingleWriteOutputCallbacks::write(uint64_t, const wchar_t*) {
  return vrd::STATUS_FILE_WRITE_FAILED;
}

// Without a stream position, seek and tell have nothing to work on and report failure.
vrd::Status SingleWriteOutputCallbacks::seek(uint64_t, int64_t, SeekOrigin) {
  return vrd::STATUS_FILE_SEEK_FAILED;
}

int64_t SingleWriteOutputCallbacks::tell(uint64_t, vrd::Status* stat) {
  if (stat != nullptr)
    *stat = vrd::STATUS_FILE_TELL_FAILED;
  return 0;
}

// Leaves the buffer in place, since resizeTexture picks it up after encoding. Once closed, the
// object can be opened again.
vrd::Status SingleWriteOutputCallbacks::close(uint64_t, const size_t*, size_t) {
  if (!mOpen)
    return vrd::STATUS_COULD_NOT_CLOSE_FILE;
  mOpen = false;
  return vrd::STATUS_OK;
}

// From here on the callbacks for messages, reports and attributes accept their data and drop it,
// so that such output does not stop an encoding.
vrd::Status SingleWriteOutputCallbacks::openSRLErrorOutput(const wchar_t*) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::openSRLPrintOutput(const wchar_t*) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::openSRLReportOutput(const wchar_t*) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::closeSRLErrorOutput() {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::closeSRLPrintOutput() {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::closeSRLReportOutput() {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::generateError(size_t, vrd::Status, const wchar_t*) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::assetError(size_t, int32_t, const wchar_t*, const wchar_t*, const wchar_t*) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::srlError(size_t, int32_t, vrd::SRLErrorLevel, int32_t, int32_t,
                                                 const wchar_t*) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::srlPrint(size_t, int32_t, const wchar_t*) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::srlReportBool(size_t, int32_t, const wchar_t*, bool) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::srlReportFloat(size_t, int32_t, const wchar_t*, double) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::srlReportString(size_t, int32_t, const wchar_t*, const wchar_t*) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::attrBool(size_t, int32_t, const wchar_t*, bool) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::attrFloat(size_t, int32_t, const wchar_t*, double) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::attrString(size_t, int32_t, const wchar_t*, const wchar_t*) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::attrBoolArray(size_t, int32_t, const wchar_t*, const bool*, size_t, size_t) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::attrFloatArray(size_t, int32_t, const wchar_t*, const double*, size_t, size_t) {
  return vrd::STATUS_OK;
}
vrd::Status SingleWriteOutputCallbacks::attrStringArray(size_t, int32_t, const wchar_t*, const wchar_t* const*, size_t,
                                                        size_t) {
  return vrd::STATUS_OK;
}
// Supplies 0.0 with a good status, whatever coordinate is asked for.
double SingleWriteOutputCallbacks::srlGetCoord(size_t, CoordSelector, double, double, double, vrd::Status* stat) {
  if (stat != nullptr)
    *stat = vrd::STATUS_OK;
  return 0.0;
}
// Never asks the encoder to stop early.
vrd::Callbacks::Continuation SingleWriteOutputCallbacks::progress(float) {
  return CONTINUE;
}

} // namespace common
