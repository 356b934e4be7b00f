//===- codecs/jpeg/WorldFile.cpp - Georeferencing beside an image ----------===//
#include "codecs/jpeg/WorldFile.h"

#include "vrdx/DataBackend.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"

#include <charconv>
#include <exception>
#include <stdexcept>

namespace jpeg {

namespace {

// Finds the georeferencing text beside an image and turns it into a texture's geotransform.
// applyWorldFile drives the steps: findWorldFile probes names derived from the key,
// parseWorldFileNumbers reads six numbers, and parseWorldFile reorders them and moves the origin.
// A missing file is passed over silently and a malformed one becomes a warning, so the image is
// still delivered.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Changes only a to z, so the probed names do not depend on the locale.
std::wstring upperAscii(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z')
      c = static_cast<wchar_t>(c - L'a' + L'A');
  return text;
}

std::wstring lowerAscii(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

} // namespace

std::shared_ptr<std::vector<uint8_t>> findWorldFile(const std::wstring& key, const vrdx::ResolveMap* resolveMap) {
  // A query or fragment after the file name ("?flipH=false") is no part of
  // the extension: kept, "tex.jpg?flipH=false" would probe the image itself.
  const std::wstring name = key.substr(0, key.find_first_of(L"?#"));
  const size_t slash = name.rfind(L'/');
  const size_t dot = name.rfind(L'.');
  // A dot before the last slash belongs to a directory: "maps.v2/tile" has no extension.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
    return nullptr;
  const std::wstring stem = name.substr(0, dot);
  const std::wstring ext = name.substr(dot);
  // A lone trailing dot has no letter for ext[1] to take below.
  if (ext.size() < 2)
    return nullptr;
  // The first candidate joins the extension's first and last letters with a "w": ".jpg" gives
  // ".jgw", and ".tiff" gives ".tfw", followed by ".tiffw".
  const std::wstring candidates[] = {std::wstring(L".") + ext[1] + ext.back() + L"w", ext + L"w", L".jpw", L".wld"};
  for (const std::wstring& candidate : candidates)
    for (const std::wstring& variant : {upperAscii(candidate), lowerAscii(candidate)}) {
      try {
        auto bytes = vrdx::DataBackend::resolveBinaryData(nullptr, stem + variant, resolveMap, nullptr);
        if (bytes != nullptr)
          return bytes;
      } catch (...) {
        // A missing candidate is the normal case.
      }
    }
  return nullptr;
}

std::array<double, 6> parseWorldFileNumbers(std::string_view text) {
  std::array<double, 6> numbers{};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (double& number : numbers) {
    while (at != end && isSpace(*at))
      ++at;
    // from_chars skips no white space itself and stops at the first character it cannot use. "1,5"
    // would therefore read as 1, which the check of the next character turns into an error. Text
    // after the sixth number is ignored.
    const std::from_chars_result parsed = std::from_chars(at, end, number, std::chars_format::general);
    if (parsed.ec != std::errc() || (parsed.ptr != end && !isSpace(*parsed.ptr)))
      throw std::runtime_error("Cannot parse number.");
    at = parsed.ptr;
  }
  return numbers;
}

std::array<double, 6> parseWorldFile(std::string_view text) {
  // The names follow the file's order, in which D comes before B.
  const auto [a, d, b, e, c, f] = parseWorldFileNumbers(text);
  // Moves the origin from the pixel's centre to its corner, half a pixel along both axes. With a =
  // 2, e = -2, no rotation and the centre at (101, 199), the result is {100, 2, 0, 200, 0, -2}.
  return {c - a / 2 - b / 2, a, b, f - d / 2 - e / 2, d, e};
}

void applyWorldFile(const std::wstring& key, const vrdx::ResolveMap* resolveMap, vrdx::TextureBuilder& builder,
                    std::wstring& warnings) {
  const std::shared_ptr<std::vector<uint8_t>> bytes = findWorldFile(key, resolveMap);
  if (bytes == nullptr)
    return;
  try {
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const std::array<double, 6> transform = parseWorldFile(text);
    // Reached only after all six numbers have parsed, so a malformed file leaves the builder
    // without a geotransform.
    builder.setFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM,
                          std::vector<double>(transform.begin(), transform.end()));
  } catch (const std::exception&) {
    warnings += L"Geotransform file contains invalid data.\n";
  }
}

} // namespace jpeg
