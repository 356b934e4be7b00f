//===- codecs/usd/usdio/PackagePaths.h - Paths of assets inside packages --===//
//
// "pkg.usdz[scene.usda]" names scene.usda inside pkg.usdz; packages nest:
// "a.usdz[b.usdz[c.png]]". Brackets inside a packaged path are escaped with
// a backslash when it is joined in and unescaped when it is split out.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_PACKAGEPATHS_H
#define VRD_CODECS_USD_USDIO_PACKAGEPATHS_H

#include <string>
#include <utility>

namespace usdio {

/// True for "outer[inner]".
bool isPackageRelativePath(const std::string& path);
/// \p packaged inside \p package; nests when \p package is package-relative
/// already. An empty \p packaged answers \p package.
std::string joinPackageRelativePath(const std::string& package, const std::string& packaged);
/// "a[b[c]]" → ("a", "b[c]"); a path that is not package-relative → (path, "").
std::pair<std::string, std::string> splitPackageRelativePathOuter(const std::string& path);
/// "a[b[c]]" → ("a[b]", "c"); a path that is not package-relative → (path, "").
std::pair<std::string, std::string> splitPackageRelativePathInner(const std::string& path);
/// \p assetPath as the layer at \p anchor names it, when \p anchor is inside
/// a package and \p assetPath is relative: anchored beside the anchor inside
/// the same package, without a resolver ("pkg.usdz[scene.usda]", "tex/a.png"
/// → "pkg.usdz[tex/a.png]"). Empty otherwise: the resolver anchors.
std::string anchorInPackage(const std::string& anchor, const std::string& assetPath);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_PACKAGEPATHS_H
