//===- codecs/usd/usdio/PackagePaths.cpp - Paths of assets inside packages -===//
#include "codecs/usd/usdio/PackagePaths.h"

#include <vector>

namespace usdio {

namespace {

// Joins, splits and anchors paths of the form "outer[inner]". The bracket scan in outerOpen
// decides for all of them whether a path is package-relative; what it turns down is treated as a
// plain path. Splitting at the outer level peels off one package, and the inner split and the join
// recurse over the levels with it. Only the innermost plain path is escaped when joined and
// unescaped when split out. Sixteen open brackets are still accepted; a seventeenth makes the
// whole path plain.
constexpr int kMaxNesting = 16;

// "a[1].png" becomes "a\[1\].png". The backslash is escaped as well, or unescaped() could not
// restore a path that holds one.
std::string escaped(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '[' || c == ']' || c == '\\')
      out += '\\';
    out += c;
  }
  return out;
}

std::string unescaped(const std::string& path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    // A lone backslash at the end has nothing to escape and is kept.
    if (path[i] == '\\' && i + 1 < path.size())
      ++i;
    out += path[i];
  }
  return out;
}

// The first unescaped "[" when the path ends with an unescaped "]" that
// closes it; npos otherwise.
size_t outerOpen(const std::string& path) {
  if (path.empty() || path.back() != ']')
    return std::string::npos;
  size_t open = std::string::npos;
  int depth = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // Steps over the escaped character, so it never counts as a bracket. In "a[b\]" the depth
    // therefore stays 1 at the end and the path is refused.
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '[') {
      if (depth == 0 && open == std::string::npos)
        open = i;
      // Deeper packages than any real file nests are not taken apart: the
      // walks over the levels recurse.
      if (++depth > kMaxNesting)
        return std::string::npos;
    } else if (c == ']') {
      if (--depth < 0)
        return std::string::npos;
      // The first group has to close on the last character: "a[b]c[d]" is back at depth 0 too
      // early and is no package path.
      if (depth == 0 && i + 1 != path.size())
        return std::string::npos;
    }
  }
  // An opening bracket at position 0, as in "[x]", leaves no outer package to name.
  return depth == 0 && open != 0 ? open : std::string::npos;
}

// Joins both parts and resolves "." and "..": "a/b" with "../c.png" gives "a/c.png". A ".." with
// nothing left to remove is kept, and empty parts vanish, leading slashes included.
std::string normalisedRelative(const std::string& base, const std::string& relative) {
  std::vector<std::string> parts;
  auto push = [&](const std::string& text) {
    size_t start = 0;
    while (start <= text.size()) {
      const size_t slash = text.find('/', start);
      const std::string part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (part == "..") {
        if (!parts.empty() && parts.back() != "..")
          parts.pop_back();
        else
          parts.push_back(part);
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      if (slash == std::string::npos)
        break;
      start = slash + 1;
    }
  };
  push(base);
  push(relative);
  std::string out;
  for (const std::string& part : parts)
    out += (out.empty() ? "" : "/") + part;
  return out;
}

} // namespace

bool isPackageRelativePath(const std::string& path) {
  return outerOpen(path) != std::string::npos;
}

std::string joinPackageRelativePath(const std::string& package, const std::string& packaged) {
  if (packaged.empty())
    return package;
  if (package.empty())
    return packaged;
  const size_t open = outerOpen(package);
  // Brackets of a package-relative \p packaged are structure and go in as they are; those of a
  // plain path are part of its name and are escaped.
  if (open == std::string::npos)
    return package + "[" + (isPackageRelativePath(packaged) ? packaged : escaped(packaged)) + "]";
  // Goes down to the innermost package: "a[b]" with "c" joins "b" and "c" first, then gives
  // "a[b[c]]".
  const auto [outer, inner] = splitPackageRelativePathOuter(package);
  return outer + "[" + joinPackageRelativePath(inner, packaged) + "]";
}

std::pair<std::string, std::string> splitPackageRelativePathOuter(const std::string& path) {
  const size_t open = outerOpen(path);
  if (open == std::string::npos)
    return {path, std::string()};
  std::string inner = path.substr(open + 1, path.size() - open - 2);
  // A nested inner path keeps its escapes for the next split; removing them here would turn
  // escaped brackets into structure.
  if (!isPackageRelativePath(inner))
    inner = unescaped(inner);
  return {path.substr(0, open), inner};
}

std::pair<std::string, std::string> splitPackageRelativePathInner(const std::string& path) {
  const auto [outer, inner] = splitPackageRelativePathOuter(path);
  if (inner.empty())
    return {path, std::string()};
  if (!isPackageRelativePath(inner))
    return {outer, inner};
  // For "a[b[c]]" the recursion splits "b[c]" into "b" and "c", and the join puts "b" back into
  // "a", giving "a[b]" and "c".
  const auto [package, packaged] = splitPackageRelativePathInner(inner);
  return {joinPackageRelativePath(outer, package), packaged};
}

std::string anchorInPackage(const std::string& anchor, const std::string& assetPath) {
  if (assetPath.empty() || assetPath[0] == '/' || !isPackageRelativePath(anchor) ||
      assetPath.find("://") != std::string::npos)
    return std::string();
  const auto [package, packaged] = splitPackageRelativePathInner(anchor);
  const size_t slash = packaged.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : packaged.substr(0, slash);
  // Only the outer part lies beside the anchor; the inner one stays relative to its own package.
  // "q.usdz[c.png]" named by "p.usdz[d/s.usda]" gives "p.usdz[d/q.usdz[c.png]]".
  if (isPackageRelativePath(assetPath)) {
    const auto [outer, inner] = splitPackageRelativePathOuter(assetPath);
    return joinPackageRelativePath(joinPackageRelativePath(package, normalisedRelative(folder, outer)), inner);
  }
  return joinPackageRelativePath(package, normalisedRelative(folder, assetPath));
}

} // namespace usdio
