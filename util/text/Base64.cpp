//===- util/text/Base64.cpp - RFC 4648 base64 encoding --------------------===//
#include "util/StringConversion.h"

namespace util {

// Encodes bytes as base64 text by packing three bytes into 24 bits and cutting these into four
// 6-bit alphabet indexes. A tail of one or two bytes is filled up with zero bits and padded with
// '='; empty input gives an empty string.
std::string encodeBase64(const uint8_t* data, std::size_t count) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const uint32_t group = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | uint32_t(data[i + 2]);
    out.push_back(alphabet[(group >> 18) & 0x3F]);
    out.push_back(alphabet[(group >> 12) & 0x3F]);
    out.push_back(alphabet[(group >> 6) & 0x3F]);
    out.push_back(alphabet[group & 0x3F]);
  }
  const std::size_t rest = count - i;
  if (rest > 0) {
    // The single byte 0x4D gives group 0x4D0000, so the indexes are 19 and 16 and the text is
    // "TQ==".
    const uint32_t group = (uint32_t(data[i]) << 16) | (rest == 2 ? uint32_t(data[i + 1]) << 8 : 0u);
    out.push_back(alphabet[(group >> 18) & 0x3F]);
    out.push_back(alphabet[(group >> 12) & 0x3F]);
    out.push_back(rest == 2 ? alphabet[(group >> 6) & 0x3F] : '=');
    out.push_back('=');
  }
  return out;
}

} // namespace util
