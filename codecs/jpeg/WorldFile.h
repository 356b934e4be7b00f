//===- codecs/jpeg/WorldFile.h - Georeferencing beside an image ------------===//
//
// A world file next to an image (tex.jgw beside tex.jpg) holds six numbers:
// the pixel size and rotation terms and the centre of the upper-left pixel.
// The decoder turns them into the texture's geotransform.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_JPEG_WORLDFILE_H
#define VRD_CODECS_JPEG_WORLDFILE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vrdx {
class ResolveMap;
class TextureBuilder;
} // namespace vrdx

namespace jpeg {

/// The bytes of the first world-file candidate of \p key that resolves:
/// for the extension ".jpg" the candidates .jgw, .jpgw, .jpw and .wld, each
/// upper-cased first, then lower-cased. A query or fragment after the file
/// name is left out. Null when the key has no extension after its last "/"
/// or none resolves; failures are never reported.
std::shared_ptr<std::vector<uint8_t>> findWorldFile(const std::wstring& key, const vrdx::ResolveMap* resolveMap);

/// The six numbers A, D, B, E, C, F of a world file's text, read without
/// any locale. Throws std::runtime_error "Cannot parse number." when one is
/// missing or not followed by white space or the end of the text.
std::array<double, 6> parseWorldFileNumbers(std::string_view text);

/// The geotransform of a world file's text: the corner of the upper-left
/// pixel, then the pixel terms. Throws as parseWorldFileNumbers.
std::array<double, 6> parseWorldFile(std::string_view text);

/// Sets "geoTransform" on \p builder from the world file of \p key, when
/// there is one; a malformed one appends "Geotransform file contains invalid
/// data.\n" to \p warnings instead.
void applyWorldFile(const std::wstring& key, const vrdx::ResolveMap* resolveMap, vrdx::TextureBuilder& builder,
                    std::wstring& warnings);

} // namespace jpeg

#endif // VRD_CODECS_JPEG_WORLDFILE_H
