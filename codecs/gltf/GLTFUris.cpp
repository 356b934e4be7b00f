//===- codecs/gltf/GLTFUris.cpp - Buffer and image uris of glTF documents --===//
#include "codecs/gltf/GLTFUris.h"

#include "vrdx/URIUtils.h"

namespace gltf {

namespace {

// compare clamps the length to what the text holds, so a text shorter than the prefix simply
// compares unequal, and position 0 is valid even for an empty text.
bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// "scheme:" as RFC 3986 spells it; a drive letter ("C:") is one too.
bool startsWithScheme(const std::string& text) {
  // A scheme starts with a letter, so "1a:b" is not one.
  if (text.empty() || !isAsciiLetter(text[0]))
    return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':')
      return true;
    // The first other character settles it: "a/b:c" stops at the slash, so a colon deeper in a
    // path is no scheme.
    if (!(isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
      return false;
  }
  return false;
}

} // namespace

const char* embeddedBufferPrefix(const std::string& uri) {
  // The result points at a string literal and outlives the call. It ends before the comma that
  // precedes the payload.
  for (const char* prefix : {"data:application/octet-stream;base64", "data:application/gltf-buffer;base64"})
    if (startsWith(uri, prefix))
      return prefix;
  return nullptr;
}

bool isEmbeddedImageUri(const std::string& uri) {
  return startsWith(uri, "data:image/png;base64") || startsWith(uri, "data:image/jpeg;base64");
}

std::optional<std::string> containedRelativeUri(const std::string& uri) {
  // Decoding comes first so that "%2e%2e/x" is tested as "../x".
  const std::string decoded = vrdx::URIUtils::percentDecode(uri);
  // The ".." test is on the text, not on path segments, so a name such as "a..b.bin" is refused
  // too.
  if (decoded.empty() || decoded.find("..") != std::string::npos || decoded.find('\\') != std::string::npos ||
      decoded.find('\0') != std::string::npos || decoded[0] == '/' || startsWithScheme(decoded))
    return std::nullopt;
  // This is the text that passed the tests. Decoding it again would void them: "%252e%252e"
  // arrives here as "%2e%2e".
  return decoded;
}

} // namespace gltf
