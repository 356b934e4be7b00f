//===- codecs/jpeg/JPEGTools.h - JPEG fixtures from libjpeg-turbo's tools ===//
//
// The JPEG tests compare with what libjpeg-turbo's own programs (cjpeg,
// jpegtran) write, and make their marker fixtures with exiftool, all at test
// time from small images the tests describe.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_JPEG_JPEGTOOLS_H
#define VRD_TESTS_CODECS_JPEG_JPEGTOOLS_H

#include "support/ProgramRunner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jpegtest {

using Bytes = std::vector<uint8_t>;

constexpr const char* CJPEG = "/usr/bin/cjpeg";
constexpr const char* JPEGTRAN = "/usr/bin/jpegtran";
constexpr const char* EXIFTOOL = "/usr/bin/exiftool";

#define VRD_REQUIRE_JPEG_TOOLS()                                                                                       \
  do {                                                                                                                 \
    VRD_REQUIRE_PROGRAM(::jpegtest::CJPEG, "Debian package libjpeg-turbo-progs");                                     \
    VRD_REQUIRE_PROGRAM(::jpegtest::JPEGTRAN, "Debian package libjpeg-turbo-progs");                                  \
  } while (false)

#define VRD_REQUIRE_EXIFTOOL() VRD_REQUIRE_PROGRAM(::jpegtest::EXIFTOOL, "Debian package libimage-exiftool-perl")

inline std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

/// A binary PPM (three samples per pixel) or PGM (one) of the rows given top
/// to bottom.
inline std::string netpbm(uint32_t width, uint32_t height, const Bytes& samples) {
  const bool grey = samples.size() == size_t(width) * height;
  return std::string(grey ? "P5\n" : "P6\n") + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
         text(samples);
}

/// cjpeg's baseline JPEG of \p image at \p quality, with \p extra arguments
/// before the input (e.g. "-sample", "2x2").
inline Bytes cjpeg(const std::string& image, int quality, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> arguments = {"-quality", std::to_string(quality), "-baseline"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return bytes(vrdtest::runProgram(CJPEG, arguments, image));
}

/// jpegtran with \p arguments over \p jpeg.
inline Bytes jpegtran(const Bytes& jpeg, const std::vector<std::string>& arguments) {
  return bytes(vrdtest::runProgram(JPEGTRAN, arguments, text(jpeg)));
}

/// exiftool's rewrite of \p jpeg with the tag assignments \p arguments.
inline Bytes exiftool(const Bytes& jpeg, const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"-q"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  all.insert(all.end(), {"-o", "-", "-"});
  return bytes(vrdtest::runProgram(EXIFTOOL, all, text(jpeg)));
}

/// A smooth RGB test picture, different in every row and column.
inline Bytes gradient(uint32_t width, uint32_t height) {
  Bytes samples;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (uint32_t c = 0; c < 3; ++c)
        samples.push_back(static_cast<uint8_t>((x * 7 + y * 13 + c * 60) % 256));
  return samples;
}

/// The marker segment codes after SOI up to the first one that is neither an
/// application nor a comment marker.
inline std::vector<int> leadingMarkers(const Bytes& jpeg) {
  std::vector<int> codes;
  for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF; at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3])) {
    const int code = jpeg[at + 1];
    if (!((code >= 0xE0 && code <= 0xEF) || code == 0xFE))
      break;
    codes.push_back(code);
  }
  return codes;
}

/// \p jpeg without its first APP1 segment (among the leading segments).
inline Bytes withoutFirstAPP1(const Bytes& jpeg) {
  for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
    const size_t length = 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    if (jpeg[at + 1] == 0xE1) {
      Bytes cut(jpeg.begin(), jpeg.begin() + at);
      cut.insert(cut.end(), jpeg.begin() + at + length, jpeg.end());
      return cut;
    }
    at += length;
  }
  return jpeg;
}

/// \p jpeg with a JFIF 1.01 APP0 segment (no units, density 1 x 1) right
/// after SOI.
inline Bytes withJFIFSegment(const Bytes& jpeg) {
  const Bytes app0 = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01,
                      0x00, 0x00};
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), app0.begin(), app0.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

} // namespace jpegtest

#endif // VRD_TESTS_CODECS_JPEG_JPEGTOOLS_H
