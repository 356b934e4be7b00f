//===- support/TinyPng.h - Small PNG files written from the format --------===//
#ifndef VRD_TESTS_SUPPORT_TINYPNG_H
#define VRD_TESTS_SUPPORT_TINYPNG_H

#include <zlib.h>

#include <cstdint>
#include <string>

namespace vrdtest {

/// A 2 x 2 PNG of 8-bit RGB (3 channels) or RGBA (4): signature, IHDR, one
/// zlib-compressed IDAT of unfiltered rows, IEND. Sample k of row y is
/// base + step * k + rowStep * y (modulo 256).
inline std::string tinyPng(int channels, int base = 0x40, int step = 0x10, int rowStep = 0) {
  const auto chunk = [](const std::string& type, const std::string& data) {
    std::string out;
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((length >> shift) & 0xFF));
    const std::string body = type + data;
    out += body;
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((crc >> shift) & 0xFF));
    return out;
  };
  std::string header("\0\0\0\2\0\0\0\2\x08", 9);
  header.push_back(channels == 4 ? 6 : 2);
  header += std::string("\0\0\0", 3);
  std::string rows;
  for (int y = 0; y < 2; ++y) {
    rows.push_back('\0');
    for (int k = 0; k < 2 * channels; ++k)
      rows.push_back(static_cast<char>(base + step * k + rowStep * y));
  }
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(rows.data()),
           static_cast<uLong>(rows.size()));
  packed.resize(size);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_TINYPNG_H
