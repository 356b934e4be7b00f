//===- adaptors/URITests.h - URI tests shared by the adaptors -------------===//
#ifndef VRD_ADAPTORS_URITESTS_H
#define VRD_ADAPTORS_URITESTS_H

#include <memory>
#include <string>
#include <string_view>

namespace vrdx {
class URI;
}

/// "sevenzip", the outer scheme of composite URIs into ".7z" archives.
const std::wstring& getSevenZipScheme();

/// A copy with A to Z mapped to a to z; every other code unit stays.
std::wstring toLowerCopy(const std::wstring& text);

/// Whether the URI's extension equals \p extension (with its "."), letter
/// case ignored on both sides.
bool hasExtension(const vrdx::URI& uri, const std::wstring& extension);

/// A URI of scheme "file" or "unc".
bool isFileOrUNC(const vrdx::URI& uri);

/// A "file" or "unc" URI of a ".qbx" or ".7z" file.
bool isSevenZipFileURI(const vrdx::URI& uri);

/// A "file" or "unc" URI of a ".zip" file.
bool isZipFileURI(const vrdx::URI& uri);

/// The file-system path of "file" and "unc" URIs, the URI's path otherwise.
std::wstring nativePathOf(const vrdx::URI& uri);

/// \p path converted to UTF-8, the platform's narrow encoding. Every
/// character is kept, an embedded NUL too: check it with holdsNul before the
/// path reaches the C library.
std::string narrowPathOf(const std::wstring& path);

/// Whether \p path holds a NUL. The C library would read the name only up to
/// it and open another file, so such a path is refused as unopenable.
bool holdsNul(std::string_view path);

/// \p path for messages: every NUL written as "%00", since a log line or an
/// exception text would end at it.
std::string shownPathOf(std::string_view path);
std::wstring shownPathOf(std::wstring_view path);

#endif // VRD_ADAPTORS_URITESTS_H
