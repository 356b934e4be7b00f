//===- codecs/jpeg/JPEGDecompression.cpp - JPEG bytes to texture pixels ---===//
#include "codecs/jpeg/JPEGDecompression.h"

#include "codecs/common/TexturePixelLimit.h"
#include "codecs/jpeg/JPEGErrorJump.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace jpeg {

namespace {

/// How a scanline of the library becomes a row of the texture.
enum class Converter { COPY, CMYK_TO_RGB, CMYK_TO_RGBA };

/// The error manager: a fatal error jumps back into guardedJPEGRead with the
/// library's message; warnings are counted and the last one kept (trace
/// messages that come later must not hide it).
struct ErrorManager {
  ErrorJump fatal; // first: the library sees its manager
  char warning[JMSG_LENGTH_MAX];
  int warnings;
};

/// Everything guardedJPEGRead changes; it lives outside the function that
/// calls setjmp, so its values are defined after a jump.
struct ReadState {
  const uint8_t* bytes;
  size_t size;
  bool flip;
  bool withAlpha;
  // Results. pixels and scanline are new[] blocks the caller releases, also
  // after a failure.
  uint8_t* pixels;
  uint8_t* scanline;
  uint32_t width;
  uint32_t height;
  vrdx::Texture::PixelFormat format;
  const char* failure; ///< the decoder's own failure text, or null
  bool outOfMemory;
  bool tooLarge; ///< width and height are the header's
  ErrorManager errors;
};

extern "C" void keepWarning(j_common_ptr info, int level) {
  if (level >= 0)
    return; // trace messages
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  ++errors->warnings;
  ++info->err->num_warnings;
  (*info->err->format_message)(info, errors->warning);
}

void cmykToRgb(const uint8_t* scanline, uint8_t* row, uint32_t width, size_t pixelBytes) {
  for (uint32_t x = 0; x < width; ++x, scanline += 4, row += pixelBytes) {
    const unsigned k = scanline[3];
    row[0] = static_cast<uint8_t>(scanline[0] * k / 255);
    row[1] = static_cast<uint8_t>(scanline[1] * k / 255);
    row[2] = static_cast<uint8_t>(scanline[2] * k / 255);
  }
}

/// The colour-space table: output colour space, components per scanline
/// pixel, texture format and converter for the library's proposal. False
/// with a failure text when the proposal is not supported.
bool chooseOutput(J_COLOR_SPACE proposed, bool withAlpha, J_COLOR_SPACE& output, int& components,
                  vrdx::Texture::PixelFormat& format, Converter& converter, const char*& failure) {
  switch (proposed) {
  case JCS_GRAYSCALE:
    if (withAlpha) {
      failure = "Unsupported single channel JPEG file with additional alpha channel";
      return false;
    }
    output = JCS_GRAYSCALE, components = 1, format = vrdx::Texture::GREY8, converter = Converter::COPY;
    return true;
  case JCS_RGB:
  case JCS_YCbCr:
    if (withAlpha)
      output = JCS_EXT_RGBX, components = 4, format = vrdx::Texture::RGBA8;
    else
      output = JCS_RGB, components = 3, format = vrdx::Texture::RGB8;
    converter = Converter::COPY;
    return true;
  case JCS_CMYK:
  case JCS_YCCK:
    output = JCS_CMYK, components = 4;
    format = withAlpha ? vrdx::Texture::RGBA8 : vrdx::Texture::RGB8;
    converter = withAlpha ? Converter::CMYK_TO_RGBA : Converter::CMYK_TO_RGB;
    return true;
  default: failure = "Unsupported color space in JPEG file."; return false;
  }
}

constexpr const char* kNotValid = "not a valid JPEG file and cannot be read.";

/// The library's part. No C++ object with a destructor lives in this frame:
/// a fatal error longjmps back to the setjmp below. Answers false on any
/// failure, described in the state.
bool guardedJPEGRead(ReadState& state) {
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof info);
  info.err = installErrorJump(state.errors.fatal);
  info.err->emit_message = keepWarning;
  if (setjmp(state.errors.fatal.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, state.bytes, static_cast<unsigned long>(state.size));
  jpeg_read_header(&info, TRUE);

  J_COLOR_SPACE output = JCS_UNKNOWN;
  int components = 0;
  Converter converter = Converter::COPY;
  if (!chooseOutput(info.out_color_space, state.withAlpha, output, components, state.format, converter,
                    state.failure)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = output;
  // Refused before the library or we allocate anything image-sized.
  if (static_cast<uint64_t>(info.image_width) * info.image_height > common::MAX_TEXTURE_PIXELS) {
    state.tooLarge = true;
    state.width = info.image_width;
    state.height = info.image_height;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  if (info.output_components != components) {
    state.failure = kNotValid;
    jpeg_destroy_decompress(&info);
    return false;
  }
  state.width = info.output_width;
  state.height = info.output_height;
  const size_t pixelBytes = state.format == vrdx::Texture::GREY8 ? 1 : state.format == vrdx::Texture::RGB8 ? 3 : 4;
  const size_t rowBytes = pixelBytes * state.width;
  state.pixels = new (std::nothrow) uint8_t[rowBytes * state.height];
  if (converter != Converter::COPY)
    state.scanline = new (std::nothrow) uint8_t[static_cast<size_t>(components) * state.width];
  if (state.pixels == nullptr || (converter != Converter::COPY && state.scanline == nullptr)) {
    state.outOfMemory = true;
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < state.height) {
    const uint32_t s = info.output_scanline;
    uint8_t* row = state.pixels + (state.flip ? state.height - 1 - s : s) * rowBytes;
    JSAMPROW target = converter == Converter::COPY ? row : state.scanline;
    if (jpeg_read_scanlines(&info, &target, 1) != 1) {
      state.failure = kNotValid;
      jpeg_destroy_decompress(&info);
      return false;
    }
    if (converter != Converter::COPY) {
      cmykToRgb(state.scanline, row, state.width, pixelBytes);
      if (converter == Converter::CMYK_TO_RGBA)
        for (size_t x = 3; x < rowBytes; x += 4)
          row[x] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

} // namespace

DecodedJPEG decodeJPEGPixels(const uint8_t* bytes, size_t size, bool flip, bool withAlpha) {
  ReadState state;
  std::memset(&state, 0, sizeof state);
  state.bytes = bytes;
  state.size = size;
  state.flip = flip;
  state.withAlpha = withAlpha;
  const bool read = guardedJPEGRead(state);
  std::unique_ptr<uint8_t[]> pixels(state.pixels);
  std::unique_ptr<uint8_t[]> scanline(state.scanline);
  if (!read) {
    if (state.outOfMemory)
      throw std::bad_alloc();
    if (state.failure != nullptr)
      throw std::runtime_error(state.failure);
    if (state.tooLarge)
      throw std::runtime_error("JPEG " + common::describeExcessTextureSize(state.width, state.height));
    throw std::runtime_error(state.errors.fatal.message);
  }
  DecodedJPEG decoded;
  decoded.pixels = std::move(pixels);
  decoded.width = state.width;
  decoded.height = state.height;
  decoded.format = state.format;
  if (state.errors.warnings > 0)
    decoded.warning = state.errors.warning;
  return decoded;
}

} // namespace jpeg
