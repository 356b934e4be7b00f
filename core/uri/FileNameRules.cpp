//===- core/uri/FileNameRules.cpp - File names of URI paths ----------------===//
#include "core/uri/FileNameRules.h"

namespace vrdx::filename {

static bool isAsciiLetter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool isSeparator(wchar_t c) {
  return c == L'/' || c == L'\\';
}

size_t rootNameLength(std::wstring_view path) {
  if (path.empty() || !isAsciiLetter(path[0]))
    return 0;
  for (size_t i = 1; i < path.size(); ++i) {
    wchar_t c = path[i];
    if (c == L':')
      return i + 1;
    if (!isAsciiLetter(c) && !(c >= L'0' && c <= L'9') && c != L'$')
      return 0;
  }
  return 0;
}

static bool onlySeparatorsFrom(std::wstring_view path, size_t from) {
  for (size_t i = from; i < path.size(); ++i)
    if (!isSeparator(path[i]))
      return false;
  return true;
}

// The file name of \p path as a view into it, or into a constant for the
// names a trailing separator gives.
static std::wstring_view fileNameView(std::wstring_view path) {
  if (path.empty())
    return std::wstring_view();
  size_t root = rootNameLength(path);
  if (root == path.size())
    return path;
  if (isSeparator(path.back()))
    return onlySeparatorsFrom(path, root) ? std::wstring_view(L"/") : std::wstring_view(L".");
  // A plain loop: find_last_of searches its set once per character.
  size_t nameStart = path.size();
  while (nameStart > root && !isSeparator(path[nameStart - 1]))
    --nameStart;
  return path.substr(nameStart);
}

std::wstring fileName(const std::wstring& path) {
  return std::wstring(fileNameView(path));
}

// Position of the extension's dot within \p name, or npos when it has none.
static size_t extensionDot(std::wstring_view name) {
  // "." and ".." (compared by hand: the literals would be measured per call).
  if (name.size() <= 2 && name.find_first_not_of(L'.') == std::wstring_view::npos)
    return std::wstring::npos;
  return name.rfind(L'.');
}

std::wstring_view extensionView(std::wstring_view path) {
  const std::wstring_view name = fileNameView(path);
  size_t dot = extensionDot(name);
  // The names a trailing separator gives have no dot, so a found one lies in
  // the path.
  return dot == std::wstring::npos ? std::wstring_view() : name.substr(dot);
}

std::wstring extension(const std::wstring& path) {
  return std::wstring(extensionView(path));
}

std::wstring baseName(const std::wstring& path) {
  std::wstring name = fileName(path);
  size_t dot = extensionDot(name);
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring parentPath(const std::wstring& path) {
  size_t root = rootNameLength(path);
  if (path.size() <= root)
    return path.substr(0, root);
  size_t end;
  if (isSeparator(path.back())) {
    // The last element is the "." of the trailing separator.
    end = path.size();
    while (end > root + 1 && isSeparator(path[end - 1]))
      --end;
  } else {
    size_t sep = path.find_last_of(L"/\\");
    if (sep == std::wstring::npos || sep < root)
      return path.substr(0, root);
    end = sep;
    while (end > root && isSeparator(path[end - 1]))
      --end;
    if (end == root && isSeparator(path[root]))
      end = root + 1; // keep the root separator
  }
  return path.substr(0, end);
}

std::wstring removeExtension(const std::wstring& path) {
  if (path.empty() || isSeparator(path.back()))
    return path;
  std::wstring ext = extension(path);
  return path.substr(0, path.size() - ext.size());
}

} // namespace vrdx::filename
