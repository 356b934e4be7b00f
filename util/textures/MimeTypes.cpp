//===- util/textures/MimeTypes.cpp - File extensions of image MIME types --===//
#include "util/MimeTypes.h"

#include "util/StringConversion.h"

#include <string_view>
#include <utility>

namespace util {

// Maps an image MIME type to a file extension through an exact, case-sensitive match of the
// narrowed string against a small table; a type outside the table yields ".unknown" rather than an
// error.
std::string mimeTypeToFileExtension(const std::wstring& mimeType) {
  static constexpr std::pair<std::string_view, std::string_view> kExtensions[] = {
      {"image/png", ".png"}, {"image/jpeg", ".jpg"}, {"image/tiff", ".tif"}, {"image/vnd-ms.dds", ".dds"}};
  const std::string narrow = toOSNarrowFromUTF16(mimeType);
  for (const auto& [type, extension] : kExtensions)
    if (narrow == type)
      return std::string(extension);
  return ".unknown";
}

} // namespace util
