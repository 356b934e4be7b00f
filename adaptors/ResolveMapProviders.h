//===- adaptors/ResolveMapProviders.h - Resolve maps of packages ----------===//
#ifndef VRD_ADAPTORS_RESOLVEMAPPROVIDERS_H
#define VRD_ADAPTORS_RESOLVEMAPPROVIDERS_H

#include "vrdx/ResolveMapProvider.h"

#include <memory>
#include <string>

/// The resolve-map key of an archive item path: items under ".ws/" keep the
/// "/" after it ("/Lib/a.obj"), others their path.
std::wstring keyOfItemPath(const std::wstring& path);

/// The extension (".png", ".jpg", ".tif", ".dds", ".unknown") given to an
/// image of the MIME type \p mimeType.
std::string mimeTypeToExtension(const std::wstring& mimeType);

/// The "gltf" URI of the image that a ".glb" or ".bin" buffer URI with the
/// fragment off=N&len=M&mimetype=T names; other URIs unchanged.
std::shared_ptr<vrdx::URI> createGltfResourceURI(const std::shared_ptr<vrdx::URI>& uri);

/// "qbx" for a ".qbx" package URI, "sevenzip" for a ".7z" one, else empty.
std::wstring packageSchemeOf(const vrdx::URI& packageURI);

/// Resolve maps of rule packages and 7z archives: the manifest
/// ".resolvemap.xml" when the package has one, its item listing otherwise.
class SevenZipResolveMapProvider : public vrdx::ResolveMapProvider {
public:
  /// A new map owned by the caller, or null after a logged failure (bad
  /// header, manifest that does not parse). Throws std::runtime_error on
  /// archive errors and the core's std::invalid_argument for manifest values
  /// that make no URI. Entries whose URI is not valid or does not stay inside
  /// the package are logged and left out.
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const override;

  /// The map of every file item of the package.
  static const vrd::ResolveMap* createResolveMapFromScratch(const std::shared_ptr<vrdx::URI>& packageURI);

  /// The URI of a manifest value (already percent-encoded): a plain item path
  /// or "scheme:inner!/path"; empty, with an error record, for a value with
  /// ":" but without "!" and for one nesting more than 64 such levels. Throws
  /// the core's std::invalid_argument when an inner level makes no URI.
  static std::shared_ptr<vrdx::URI> createQbxURI(const std::wstring& value,
                                                 const std::shared_ptr<vrdx::URI>& packageURI);
};

/// Resolve maps of ZIP archives: the manifest ".resolvemap.xml" when the
/// archive has one, its entry listing otherwise.
class ZipFileResolveMapProvider : public vrdx::ResolveMapProvider {
public:
  /// A new map owned by the caller, or null after a logged failure. Entries
  /// whose URI is not valid or does not stay inside the archive are logged and
  /// left out.
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const override;

  /// The map of every file entry, or null when the archive cannot be opened.
  static const vrd::ResolveMap* createResolveMapFromScratch(const std::shared_ptr<vrdx::URI>& zipURI);
};

#endif // VRD_ADAPTORS_RESOLVEMAPPROVIDERS_H
