//===- vrdx/DataBackend.h - Keys into decoded, cached content -------------===//
//
// The one place where a key becomes decoded content: the key is looked up in
// the resolve map (or taken as URI text), the content is answered from the
// cache when present, else opened by the best stream adaptor, decoded for the
// wanted content type and filed in the cache.
//
//===----------------------------------------------------------------------===//
#ifndef VRDX_DATABACKEND_H
#define VRDX_DATABACKEND_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class Cache;
}

namespace vrdx {

class CTString;
class Geometry;
class Material;
class ResolveMap;
class SRB;
class Table;
class Texture;
class URI;

/// Every function may be called from any number of threads at once. The cache
/// and the resolve map may be null; warnings are appended to \p warnings (a
/// null pointer drops them). With a cache, one URI is decoded once per cache:
/// concurrent requests for it wait for the first decode and share its result.
///
/// The per-URI lock is held across the whole decode and is not recursive: a
/// decoder must not resolve its own URI through the same function (such a
/// request fails with StatusException 21 instead of waiting for itself).
/// Errors of adaptors, decoders and the cache pass through unchanged; nothing
/// is cached on failure.
namespace DataBackend {

/// The compiled rule file; StatusException 21 unless the decode gives
/// exactly one.
VRD_API std::shared_ptr<SRB> resolveSRB(vrd::Cache* cache, const std::wstring& key, const ResolveMap* resolveMap);

/// The first geometry of the decode; "builtin:" URIs come from the built-in
/// assets (StatusException 23 for an unknown name). No geometry:
/// StatusException 49 whose text is the collected warnings.
VRD_API std::shared_ptr<Geometry> resolveGeometry(vrd::Cache* cache, const std::wstring& key,
                                                  const ResolveMap* resolveMap, std::wstring* warnings);

/// Appends every decoded material to \p materials; none is no error. Only a
/// single material is cached.
VRD_API void resolveMaterial(vrd::Cache* cache, std::vector<std::shared_ptr<Material>>& materials,
                             const std::wstring& key, const ResolveMap* resolveMap, std::wstring* warnings);

/// The first texture of the decode; "builtin:" URIs come from the built-in
/// assets. With a cache the answer is a texture whose pixels live in the
/// cache's persistent blobs under the URI text. StatusException 21 when the
/// decode gives none, 23 for an unknown built-in name.
VRD_API std::shared_ptr<Texture> resolveTexture(vrd::Cache* cache, const std::wstring& key,
                                                const ResolveMap* resolveMap, std::wstring* warnings);

/// The raw bytes of the resource, undecoded (cached under content type 0).
/// Throws std::runtime_error naming the URI when the adaptor opens no stream.
VRD_API std::shared_ptr<std::vector<uint8_t>> resolveBinaryData(vrd::Cache* cache, const std::wstring& key,
                                                                const ResolveMap* resolveMap, std::wstring* warnings);

/// The first text of the decode; StatusException 21 when there is none.
VRD_API std::shared_ptr<CTString> resolveText(vrd::Cache* cache, const std::wstring& key, const ResolveMap* resolveMap,
                                              std::wstring* warnings);

/// The first table of the decode; StatusException 21 when there is none.
VRD_API std::shared_ptr<Table> resolveTable(vrd::Cache* cache, const std::wstring& key, const ResolveMap* resolveMap,
                                            std::wstring* warnings);

/// Whether \p cache holds decoded content of \p type for the URI. False for a
/// null cache and for a null or invalid URI, without asking the cache.
VRD_API bool isCached(vrd::Cache* cache, vrd::ContentType type, const std::shared_ptr<URI>& uri);

/// Appends the resource's raw bytes to \p bytes (nothing cleared first); no
/// cache, no lock. Throws std::runtime_error naming the URI when the adaptor
/// opens no stream.
VRD_API void readURI(const std::shared_ptr<URI>& uri, std::vector<uint8_t>& bytes);

} // namespace DataBackend
} // namespace vrdx

#endif // VRDX_DATABACKEND_H
