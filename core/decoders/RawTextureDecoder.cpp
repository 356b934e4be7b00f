//===- core/decoders/RawTextureDecoder.cpp - Raw pixel buffers to textures ===//
#include "core/decoders/RawTextureDecoder.h"

#include "core/textures/TextureImpl.h"
#include "util/PixelFormats.h"
#include "util/StringConversion.h"
#include "util/TextureInfoHeader.h"
#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFwd.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <optional>

namespace vrdx {

namespace {

const std::wstring kRawTextureDecoderID = L"com.ostrell.vrd.core.RawTextureDecoder";
const std::wstring kRawTextureDecoderName = L"Raw Image Decoder";
const std::wstring kRawTextureDecoderDescription = L"Reads raw (uncompressed) images into textures.";
const FileExtensions kRawTextureDecoderExtensions(L".raw");

const char* const kInvalidSizeFormat = "Failed to decode texture %1%, invalid size %2% x %3% x %4%!";
const char* const kZeroSizeFormat = "Failed to decode texture %1%, buffer size is zero!";
const char* const kReadFailedFormat = "Failed to decode texture %1%, error reading from input stream!";

// The first buffer when the stream cannot tell how many bytes it holds.
constexpr uint64_t kInitialReadChunk = 64 * 1024;

using LogError = LogFwd<1, vrd::LOG_ERROR, LogFormatter>;

// The bytes left in a seekable stream, or nothing when it cannot tell.
std::optional<uint64_t> remainingBytes(std::istream& stream) {
  const std::istream::pos_type start = stream.tellg();
  if (start == std::istream::pos_type(-1))
    return std::nullopt;
  stream.seekg(0, std::ios::end);
  const std::istream::pos_type end = stream.tellg();
  stream.clear();
  stream.seekg(start);
  if (end == std::istream::pos_type(-1) || !stream || end < start)
    return std::nullopt;
  return static_cast<uint64_t>(end - start);
}

// Reads exactly byteCount bytes into a new[] buffer. The count comes from a
// URI query, so it never sizes an allocation by itself: a stream that can tell
// its length must hold the bytes first, and others are read in chunks that
// grow geometrically as bytes arrive. Answers an empty pointer when the stream
// ends or fails early.
std::unique_ptr<uint8_t[]> readExactly(std::istream& stream, uint64_t byteCount) {
  uint64_t got = 0;
  uint64_t capacity = std::min(byteCount, kInitialReadChunk);
  if (const std::optional<uint64_t> remaining = remainingBytes(stream)) {
    if (*remaining < byteCount)
      return nullptr;
    capacity = byteCount;
  }
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[capacity]);
  while (true) {
    stream.read(reinterpret_cast<char*>(buffer.get() + got), static_cast<std::streamsize>(capacity - got));
    got += static_cast<uint64_t>(stream.gcount());
    if (got < capacity)
      return nullptr;
    if (got == byteCount)
      return buffer;
    const uint64_t grown = std::min(byteCount, capacity * 2);
    std::unique_ptr<uint8_t[]> larger(new uint8_t[grown]);
    std::memcpy(larger.get(), buffer.get(), got);
    buffer = std::move(larger);
    capacity = grown;
  }
}

} // namespace

RawTextureDecoder::~RawTextureDecoder() = default;

void RawTextureDecoder::decode(std::vector<std::shared_ptr<Content>>& results, std::istream& stream,
                               vrd::Cache* /*cache*/, const std::wstring& key, const ResolveMap* resolveMap,
                               std::wstring& /*warnings*/) {
  const std::shared_ptr<URI> uri = ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  const int32_t width = util::parseInt32(uri->getQueryValue(URI::QUERY_TEXTURE_WIDTH));
  const int32_t height = util::parseInt32(uri->getQueryValue(URI::QUERY_TEXTURE_HEIGHT));
  const int32_t format = util::parseInt32(uri->getQueryValue(URI::QUERY_TEXTURE_FORMAT));
  const uint8_t bytesPerPixel = util::getPixelFormatBytesPerPixel(format);

  // Negative sizes or counts beyond 32 bits would wrap in the texture's
  // 32-bit byte count and let every row walker overrun the buffer.
  const uint64_t byteCount =
      width < 0 || height < 0 ? 0 : static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytesPerPixel;
  if (width < 0 || height < 0 || byteCount > util::MAX_TEXTURE_BYTES) {
    LogError(kInvalidSizeFormat) % uri->string() % width % height % static_cast<uint32_t>(bytesPerPixel);
    throw StatusException(vrd::STATUS_FILE_READ_FAILED);
  }
  if (byteCount == 0) {
    LogError(kZeroSizeFormat) % uri->string();
    throw StatusException(vrd::STATUS_EMPTY_FILE);
  }

  // A short stream is a failed read (istream::read fails on it), so the
  // separate count mismatch of a partial read cannot arise.
  std::unique_ptr<uint8_t[]> pixels = readExactly(stream, byteCount);
  if (!pixels) {
    LogError(kReadFailedFormat) % uri->string();
    throw StatusException(vrd::STATUS_FILE_READ_FAILED);
  }

  std::unique_ptr<uint8_t[]> header = util::TextureInfoHeader::createDefault();
  util::TextureInfoHeader::writeU32(header.get(), util::TextureInfoHeader::WIDTH, static_cast<uint32_t>(width));
  util::TextureInfoHeader::writeU32(header.get(), util::TextureInfoHeader::HEIGHT, static_cast<uint32_t>(height));
  util::TextureInfoHeader::writeI32(header.get(), util::TextureInfoHeader::FORMAT, format);
  std::shared_ptr<Content> texture = makeTextureFromPixels(uri, std::move(header), std::move(pixels));
  results.push_back(std::move(texture));
}

RawTextureDecoderFactory::RawTextureDecoderFactory()
    : BuiltinDecoderFactory(vrd::CT_TEXTURE, kRawTextureDecoderID, kRawTextureDecoderName,
                            kRawTextureDecoderDescription, kRawTextureDecoderExtensions) {}

RawTextureDecoderFactory::~RawTextureDecoderFactory() = default;

Extension* RawTextureDecoderFactory::create() const {
  return new RawTextureDecoder();
}

} // namespace vrdx
