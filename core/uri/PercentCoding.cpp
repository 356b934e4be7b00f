//===- core/uri/PercentCoding.cpp - Percent encoding of URI text ----------===//
#include "core/uri/CharacterTable.h"
#include "util/StringConversion.h"
#include "vrdx/URIUtils.h"

namespace vrdx::URIUtils {

namespace {

// The 82 characters that encoding keeps: unreserved ones and the reserved
// ones that structure a URI (so paths and queries stay readable).
const CharacterTable& keptCharacters() {
  static const CharacterTable table = makeCharacterTable("-._~:/?#@!$&'()*+,;=");
  return table;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace

std::string percentEncode(const std::string& utf8) {
  const auto& kept = keptCharacters();
  const std::string& hex = util::getHexDigits();
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    if (inCharacterTable(kept, c)) {
      out += c;
    } else {
      auto u = static_cast<unsigned char>(c);
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 0xF];
    }
  }
  return out;
}

std::wstring percentEncode(const std::wstring& text) {
  return util::toUTF16FromUTF8(percentEncode(util::toUTF8FromUTF16(text)));
}

std::string percentDecode(const std::string& encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    int high, low;
    if (encoded[i] == '%' && i + 2 < encoded.size() && (high = hexValue(encoded[i + 1])) >= 0 &&
        (low = hexValue(encoded[i + 2])) >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      // A "%" without two hexadecimal digits is kept as it is.
      out += encoded[i];
    }
  }
  return out;
}

} // namespace vrdx::URIUtils
