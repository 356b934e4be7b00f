//===- util/MimeTypes.h - File extensions of image MIME types -------------===//
#ifndef UTIL_MIMETYPES_H
#define UTIL_MIMETYPES_H

#include "vrd/Export.h"

#include <string>

namespace util {

/// ".png", ".jpg", ".tif" or ".dds" for "image/png", "image/jpeg",
/// "image/tiff" and "image/vnd-ms.dds" (compared exactly, case-sensitively);
/// ".unknown" for anything else.
VRD_API std::string mimeTypeToFileExtension(const std::wstring& mimeType);

} // namespace util

#endif // UTIL_MIMETYPES_H
