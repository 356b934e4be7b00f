//===- core/uri/FileNameRules.h - File names of URI paths ------------------===//
//
// The file-name rules of URI paths, the same on every platform: "/" and "\"
// separate, a path may start with a root name ("C:"), a trailing separator
// gives the file name ".", ".hidden" is its own extension. std::filesystem on
// Linux answers differently, so these are written out.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_URI_FILENAMERULES_H
#define VRD_CORE_URI_FILENAMERULES_H

#include <string>
#include <string_view>

namespace vrdx::filename {

bool isSeparator(wchar_t c);

/// Length of the root name ("C:", "ab1$:") the path starts with; 0 if none.
size_t rootNameLength(std::wstring_view path);

/// The file name: the text after the last separator (or after the root name);
/// "." for a trailing separator; "/" for a root alone ("/", "C:/"); a root
/// name alone is its own file name.
std::wstring fileName(const std::wstring& path);

/// From the last "." of the file name to its end; empty for ".", ".." and
/// names without a dot; ".hidden" is its own extension.
std::wstring extension(const std::wstring& path);
/// extension() as a view into \p path.
std::wstring_view extensionView(std::wstring_view path);

/// The file name without its extension ("." and ".." unchanged).
std::wstring baseName(const std::wstring& path);

/// The path without its file name and the separators before it, keeping a
/// root separator: "C:/data/a.obj" -> "C:/data", "/a.obj" -> "/",
/// "cube" -> "", "/dir/" -> "/dir".
std::wstring parentPath(const std::wstring& path);

/// The path with its extension removed (nothing removed from ".", ".." or a
/// file name without a dot).
std::wstring removeExtension(const std::wstring& path);

} // namespace vrdx::filename

#endif // VRD_CORE_URI_FILENAMERULES_H
