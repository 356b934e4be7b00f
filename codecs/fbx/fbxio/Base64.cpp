//===- codecs/fbx/fbxio/Base64.cpp - Content bytes in ASCII FBX ------------===//
#include "codecs/fbx/fbxio/Base64.h"

#include <cstdint>

namespace fbxio {

namespace {

// Converts between bytes and base64 text, three bytes to four characters. ALPHABET maps a 6-bit
// value to its character and sextet is the inverse, so the two must stay in step.
constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

} // namespace

// The single byte "M" (77) gives the 6-bit values 19 and 16, then two pads: "TQ==". Empty input
// gives empty text.
std::string encodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size())
      group |= static_cast<uint8_t>(bytes[i + 2]);
    out += ALPHABET[(group >> 18) & 63];
    out += ALPHABET[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? ALPHABET[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? ALPHABET[group & 63] : '=';
  }
  return out;
}

std::optional<std::string> decodeBase64(std::string_view text) {
  std::string out;
  uint32_t group = 0;
  int bits = 0;
  size_t padding = 0;
  size_t digits = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
      continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = sextet(c);
    // Once a pad has been seen, only more pads or whitespace may follow.
    if (value < 0 || padding > 0)
      return std::nullopt;
    ++digits;
    group = (group << 6) | static_cast<uint32_t>(value);
    bits += 6;
    // At most one byte is ready per digit. "TQ" leaves 12 bits: the upper 8 give 77, the last 4
    // are dropped.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((group >> bits) & 0xff);
    }
  }
  // "TQ==" passes with 2 digits and 2 pads; "TQ" alone fails because 2 is not a multiple of 4.
  if (padding > 2 || (digits + padding) % 4 != 0 || digits % 4 == 1)
    return std::nullopt;
  return out;
}

} // namespace fbxio
