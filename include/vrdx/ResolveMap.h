//===- vrdx/ResolveMap.h - Extension view of a resolve map ----------------===//
#ifndef VRDX_RESOLVEMAP_H
#define VRDX_RESOLVEMAP_H

#include "vrd/Export.h"
#include "vrd/ResolveMap.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class URI;

/// A resolve map as extension code uses it: failures are exceptions.
class VRD_API ResolveMap : public vrd::ResolveMap {
public:
  using vrd::ResolveMap::searchKey;

  /// The URI of \p key; empty when the map does not hold the key.
  virtual std::shared_ptr<URI> resolveKey(const std::wstring& key) const = 0;
  /// The keys whose value is \p uri.
  virtual std::vector<std::wstring> getKeysForURI(const std::shared_ptr<URI>& uri) const = 0;
  /// The keys matching \p query in the context of \p project, each followed
  /// by ";". Throws std::runtime_error for a query that makes an invalid
  /// regular expression.
  virtual std::wstring searchKey(const std::wstring& project, const std::wstring& query) const = 0;

  /// The URI of \p key in \p map, or, when \p map is null or does not hold
  /// the key, the URI made from \p key itself. Never an empty pointer; the URI
  /// is not valid when the key is no URI text.
  static std::shared_ptr<URI> resolveKeyWithURIFallback(const ResolveMap* map, const std::wstring& key);

  /// The key (or URI text) of the file that \p relativeKey names relative to
  /// the asset of \p anchorKey. When \p map (may be null) holds \p anchorKey,
  /// the relative key is joined to the anchor's folder as plain text;
  /// otherwise the anchor is taken as a URI text and the relative key is
  /// percent-encoded. "\\" is read as "/"; "." and ".." segments are
  /// collapsed where possible (a leading ".." stays). Inside a composite URI
  /// the collapsing never climbs above the entry path after the last "!".
  /// Never throws on any text.
  static std::wstring anchorRelativeKey(const vrd::ResolveMap* map, const std::wstring& anchorKey,
                                        const std::wstring& relativeKey);

  /// The key of the file embedded at \p embeddedKey inside the asset of
  /// \p anchorKey: the normalised anchor, "/" and the normalised embedded
  /// path. Throws StatusException 30 when the embedded path leaves the asset
  /// (begins with ".." before or after normalising).
  static std::wstring anchorEmbeddedKey(const std::wstring& anchorKey, const std::wstring& embeddedKey);

  /// \p key with the text after its last "/" replaced by \p segment; just
  /// \p segment when the key has no "/".
  static std::wstring replaceLastKeySegment(const std::wstring& key, const std::wstring& segment);

protected:
  ResolveMap() = default;
  ResolveMap(const ResolveMap&) : vrd::ResolveMap() {}
  ResolveMap& operator=(const ResolveMap&) { return *this; }
  ~ResolveMap() override;
};

} // namespace vrdx

#endif // VRDX_RESOLVEMAP_H
