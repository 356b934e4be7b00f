//===- tests/codecs/jpeg/JPEGFixtures.h - Small JPEGs made at test time ---===//
//
// Images are made by libjpeg-turbo's own tools (cjpeg from a PPM/PGM the
// test writes) and read back by djpeg as the pixel oracle.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_JPEG_JPEGFIXTURES_H
#define VRD_TESTS_CODECS_JPEG_JPEGFIXTURES_H

#include "support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

namespace vrdtest {

#define VRD_REQUIRE_JPEG_CODEC_TOOLS()                                                                                 \
  do {                                                                                                                 \
    VRD_REQUIRE_PROGRAM("/usr/bin/cjpeg", "Debian package libjpeg-turbo-progs");                                       \
    VRD_REQUIRE_PROGRAM("/usr/bin/djpeg", "Debian package libjpeg-turbo-progs");                                       \
  } while (false)

/// A binary PPM (3 channels) or PGM (1 channel) of a deterministic pattern.
inline std::string makePNM(uint32_t width, uint32_t height, int channels, uint32_t seed = 1) {
  std::string pnm =
      (channels == 3 ? "P6\n" : "P5\n") + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  uint32_t state = seed * 2654435761u + 1;
  for (uint32_t i = 0; i < width * height * static_cast<uint32_t>(channels); ++i) {
    state = state * 1664525u + 1013904223u;
    // Smooth gradients with a little noise keep the JPEG small but not flat.
    pnm.push_back(static_cast<char>((i * 7 + (state >> 28)) & 0xFF));
  }
  return pnm;
}

/// cjpeg of \p pnm with \p arguments.
inline std::string cjpeg(const std::string& pnm, const std::vector<std::string>& arguments) {
  return runProgram("/usr/bin/cjpeg", arguments, pnm);
}

/// An image as djpeg -pnm writes it: size, channels and rows top first.
struct PNMImage {
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;
  std::string pixels;
};

inline PNMImage parsePNM(const std::string& pnm) {
  PNMImage image;
  size_t at = 0;
  std::vector<uint32_t> fields;
  const std::string magic = pnm.substr(0, 2);
  at = 2;
  while (fields.size() < 3) {
    while (at < pnm.size() && std::isspace(static_cast<unsigned char>(pnm[at])))
      ++at;
    size_t end = at;
    while (end < pnm.size() && std::isdigit(static_cast<unsigned char>(pnm[end])))
      ++end;
    if (end == at)
      throw std::runtime_error("bad PNM header");
    fields.push_back(static_cast<uint32_t>(std::stoul(pnm.substr(at, end - at))));
    at = end;
  }
  image.width = fields[0];
  image.height = fields[1];
  image.channels = magic == "P6" ? 3 : 1;
  image.pixels = pnm.substr(at + 1);
  return image;
}

/// djpeg's pixels of \p jpeg.
inline PNMImage djpeg(const std::string& jpeg) {
  return parsePNM(runProgram("/usr/bin/djpeg", {"-pnm"}, jpeg));
}

/// zlib at level 9, as the JPGA encoder compresses alpha planes.
inline std::string deflate(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), 9) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(size);
  return out;
}

/// A JPGA blob: the JPEG, the compressed plane, the JPEG's size as four
/// little-endian bytes.
inline std::string makeJPGA(const std::string& jpeg, const std::string& compressedPlane) {
  std::string blob = jpeg + compressedPlane;
  const uint32_t n = static_cast<uint32_t>(jpeg.size());
  for (int i = 0; i < 4; ++i)
    blob.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  return blob;
}

/// \p jpeg with the size in its frame header (SOF segment) replaced.
inline std::string withDeclaredSize(std::string jpeg, uint16_t width, uint16_t height) {
  size_t at = 2;
  while (at + 9 < jpeg.size() && static_cast<uint8_t>(jpeg[at]) == 0xFF) {
    const uint8_t marker = static_cast<uint8_t>(jpeg[at + 1]);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      jpeg[at + 5] = static_cast<char>(height >> 8);
      jpeg[at + 6] = static_cast<char>(height & 0xFF);
      jpeg[at + 7] = static_cast<char>(width >> 8);
      jpeg[at + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
    at += 2 + (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]));
  }
  throw std::runtime_error("no frame header");
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_JPEG_JPEGFIXTURES_H
