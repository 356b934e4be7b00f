//===- codecs/dxt/DxtCompression.cpp - Textures as DDS files with DXT3 blocks ===//
#include "codecs/dxt/DxtCompression.h"

#include "codecs/common/TexturePixelLimit.h"
#include "codecs/dxt/ColorIndexRepair.h"
#include "codecs/dxt/MipmapChain.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

#include <nvtt/nvtt.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <stdexcept>
#include <string>

namespace dxt {

namespace {

// Turns an RGB8 or RGBA8 texture into a complete DDS file held in memory. encodeDxtTexture checks
// the texture and repacks it as tightly packed BGRA; compressBgraToDds makes the smaller levels
// itself, runs nvtt over the chain and then rewrites the colour indices in the finished blocks.
// The compressor's output arrives through MemoryOutputHandler, which holds only a reference to the
// buffer, so the buffer must outlive it. The index pass relies on the layout of one header
// followed by the levels, largest first, without gaps.
constexpr size_t DDS_HEADER_SIZE = 128; // "DDS " and the 124-byte header

/// Collects what the compressor writes, growing the buffer as needed. The
/// compressor is C++ without our exceptions in mind: a failure is kept and
/// answered as a refused write, and rethrown once the compressor returned.
class MemoryOutputHandler : public nvtt::OutputHandler {
public:
  explicit MemoryOutputHandler(std::vector<uint8_t>& buffer) : mBuffer(buffer) {}

  void beginImage(int, int, int, int, int, int) override { ++mImagesBegun; }

  bool writeData(const void* data, int size) override {
    // After one failure later writes are refused too, so the buffer gains no data behind a gap.
    if (size < 0 || mFailure)
      return false;
    try {
      const auto* bytes = static_cast<const uint8_t*>(data);
      mBuffer.insert(mBuffer.end(), bytes, bytes + size);
    } catch (...) {
      mFailure = std::current_exception();
      return false;
    }
    return true;
  }

  /// Whether any level was started (the header comes before the first).
  bool levelStarted() const { return mImagesBegun > 0; }
  // Call this once process has returned and before judging its result: a failed allocation in
  // writeData then surfaces as itself, not as a refused header or level.
  void rethrowFailure() const {
    if (mFailure)
      std::rethrow_exception(mFailure);
  }

private:
  std::vector<uint8_t>& mBuffer;
  int mImagesBegun = 0;
  std::exception_ptr mFailure;
};

[[noreturn]] void throwLevelRefused() {
  throw std::domain_error("Couldn't write the dxt content for the given texture and mipmap level.");
}

} // namespace

std::vector<uint8_t> compressBgraToDds(const uint8_t* bgra, uint32_t width, uint32_t height) {
  // nvtt takes the sizes as int; a larger value would not survive the casts below.
  if (width > INT_MAX || height > INT_MAX)
    throw std::domain_error("Couldn't create a nvtt-surface from the data.");
  nvtt::InputOptions input;
  input.setTextureLayout(nvtt::TextureType_2D, static_cast<int>(width), static_cast<int>(height));
  input.setFormat(nvtt::InputFormat_BGRA_8UB);
  input.setMipmapGeneration(true);
  if (!input.setMipmapData(bgra, static_cast<int>(width), static_cast<int>(height), 1, 0, 0))
    throw std::domain_error("Couldn't create a nvtt-surface from the data.");

  // The compressor's own levels would thin out cut-outs: every smaller level
  // is supplied, so it filters nothing itself.
  const uint32_t levelCount = countMipmapLevels(width, height);
  // Measured once on the full-size image, so that every level aims at the same share instead of
  // drifting with its predecessor.
  const double coverage = alphaTestCoverage(bgra, static_cast<size_t>(width) * height);
  FloatLevel level;
  // Entry 0 stays empty because the full size is read from bgra. The others are kept until the
  // end: the index pass compares the blocks with the same bytes the compressor was given.
  std::vector<std::vector<uint8_t>> levels(levelCount);
  for (uint32_t index = 1; index < levelCount; ++index) {
    // Level 1 starts from the bytes, each later one from the floats of the level before, so
    // rounding to bytes does not add up along the chain. The alpha carried on is the already
    // scaled one.
    level = index == 1 ? downsampleBox(bgra, width, height) : downsampleBox(level);
    scaleAlphaToCoverage(level, coverage);
    std::vector<uint8_t>& bytes = levels[index];
    quantize(level, bytes);
    if (!input.setMipmapData(bytes.data(), static_cast<int>(level.width), static_cast<int>(level.height), 1, 0,
                             static_cast<int>(index)))
      throwLevelRefused();
  }

  nvtt::CompressionOptions compression;
  compression.setFormat(nvtt::Format_DXT3);
  compression.setQuality(nvtt::Quality_Production);

  nvtt::Compressor compressor;
  compressor.enableCudaAcceleration(false);
  std::vector<uint8_t> dds;
  const int estimate = compressor.estimateSize(input, compression);
  // The estimate only saves reallocations: a negative one counts as 0, and the handler grows the
  // buffer where it falls short.
  dds.reserve(DDS_HEADER_SIZE + static_cast<size_t>(std::max(estimate, 0)));

  MemoryOutputHandler handler(dds);
  nvtt::OutputOptions output;
  output.setOutputHandler(&handler);
  const bool done = compressor.process(input, compression, output);
  handler.rethrowFailure();
  if (!done) {
    if (!handler.levelStarted())
      throw std::domain_error("Couldn't write the dxt header for the given texture.");
    throwLevelRefused();
  }

  // Each level's offset follows from the sizes before it. For 8 × 4 pixels, level 0 starts at 128
  // and takes two blocks (32 bytes); 4 × 2, 2 × 1 and 1 × 1 take one block each at 160, 176 and
  // 192, ending at 208.
  size_t offset = DDS_HEADER_SIZE;
  uint32_t levelWidth = width;
  uint32_t levelHeight = height;
  for (uint32_t index = 0; index < levelCount; ++index) {
    const size_t size = dxt3LevelSize(levelWidth, levelHeight);
    // Checked before the blocks are touched, because repairColorIndices gets no buffer size and
    // would write past the end of a short output.
    if (offset + size > dds.size())
      throwLevelRefused();
    repairColorIndices(dds.data() + offset, index == 0 ? bgra : levels[index].data(), levelWidth, levelHeight);
    offset += size;
    levelWidth = std::max<uint32_t>(1, levelWidth / 2);
    levelHeight = std::max<uint32_t>(1, levelHeight / 2);
  }
  return dds;
}

std::vector<uint8_t> encodeDxtTexture(const vrdx::Texture& texture, bool flip) {
  const vrdx::Texture::PixelFormat format = texture.getFormat();
  if (format != vrdx::Texture::RGB8 && format != vrdx::Texture::RGBA8)
    throw std::invalid_argument("No way to convert texture to dxt format");
  const uint32_t width = texture.getWidth();
  const uint32_t height = texture.getHeight();
  const uint8_t* source = texture.getBuffer();
  const size_t channels = format == vrdx::Texture::RGBA8 ? 4 : 3;
  if (source == nullptr || width == 0 || height == 0)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE, "the DXT encoder got a texture without pixels");
  // Must precede the allocation of the BGRA copy, which this limits to 1 GiB.
  const std::string excess = common::describeExcessTextureSize(width, height);
  if (!excess.empty())
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE, excess);
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  if (texture.getBufferSize() < rowBytes * height)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE, "the DXT encoder got fewer pixels than the texture's size");

  std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
  for (uint32_t row = 0; row < height; ++row) {
    const uint8_t* in = source + row * rowBytes;
    // When flipping, the first source row lands in the last target row: for height 4, rows 0, 1,
    // 2, 3 go to 3, 2, 1, 0.
    uint8_t* out = bgra.data() + static_cast<size_t>(flip ? height - 1 - row : row) * width * 4;
    for (uint32_t x = 0; x < width; ++x, in += channels, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      // RGB8 has no alpha, so its pixels become fully opaque and pass the alpha test on every
      // level.
      out[3] = channels == 4 ? in[3] : 255;
    }
  }
  return compressBgraToDds(bgra.data(), width, height);
}

} // namespace dxt
