//===- adaptors/URITests.cpp - URI tests shared by the adaptors -----------===//
#include "adaptors/URITests.h"

#include "util/StringConversion.h"
#include "vrdx/URI.h"

// Sorts URIs by scheme and extension and turns paths into the forms that file opening and messages
// need. The archive tests join isFileOrUNC with hasExtension, which lowers both sides through
// toLowerCopy, so "PKG.7Z" counts as ".7z". For opening, a wide path is narrowed by narrowPathOf
// and tested with holdsNul; for messages, both shownPathOf overloads share showNul.
const std::wstring& getSevenZipScheme() {
  static const std::wstring scheme = L"sevenzip";
  return scheme;
}

std::wstring toLowerCopy(const std::wstring& text) {
  std::wstring lower = text;
  // Compares code units instead of calling towlower, so the result does not depend on the process
  // locale; "É" stays as it is.
  for (wchar_t& c : lower)
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  return lower;
}

bool hasExtension(const vrdx::URI& uri, const std::wstring& extension) {
  return toLowerCopy(uri.getExtension()) == toLowerCopy(extension);
}

bool isFileOrUNC(const vrdx::URI& uri) {
  const std::wstring& scheme = uri.getScheme();
  return scheme == vrdx::URI::SCHEME_FILE || scheme == vrdx::URI::SCHEME_UNC;
}

bool isSevenZipFileURI(const vrdx::URI& uri) {
  return isFileOrUNC(uri) && (hasExtension(uri, L".qbx") || hasExtension(uri, L".7z"));
}

bool isZipFileURI(const vrdx::URI& uri) {
  return isFileOrUNC(uri) && hasExtension(uri, L".zip");
}

std::wstring nativePathOf(const vrdx::URI& uri) {
  if (uri.getScheme() == vrdx::URI::SCHEME_UNC || uri.isFilePath())
    return uri.getNativeString();
  return uri.getPath();
}

std::string narrowPathOf(const std::wstring& path) {
  return util::toUTF8FromUTF16(path);
}

bool holdsNul(std::string_view path) {
  return path.find('\0') != std::string_view::npos;
}

template <typename Char> static std::basic_string<Char> showNul(std::basic_string_view<Char> path) {
  // The closing Char() ends the array, so += appends exactly three characters: "a", NUL, "b"
  // becomes "a%00b".
  static constexpr Char escapedNul[] = {Char('%'), Char('0'), Char('0'), Char()};
  std::basic_string<Char> shown;
  shown.reserve(path.size());
  for (Char c : path) {
    if (c == Char())
      shown += escapedNul;
    else
      shown += c;
  }
  return shown;
}

std::string shownPathOf(std::string_view path) {
  return showNul(path);
}

std::wstring shownPathOf(std::wstring_view path) {
  return showNul(path);
}
