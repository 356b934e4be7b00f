//===- codecs/obj/MaterialLibraryLookup.h - Finding an OBJ file's MTL library ===//
//
// An OBJ file names its material library as it was called where the file
// was made. Inside a package the library may have moved, been renamed or had
// its name re-encoded, so four candidate keys are tried in turn: the name
// beside the OBJ file, a search tolerant of re-encoded characters, the only
// ".mtl" file of the named folder, and the bare file name beside the OBJ
// file.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_OBJ_MATERIALLIBRARYLOOKUP_H
#define VRD_CODECS_OBJ_MATERIALLIBRARYLOOKUP_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vrd {
class Cache;
}
namespace vrdx {
class Material;
class ResolveMap;
} // namespace vrdx

namespace obj {

using Materials = std::vector<std::shared_ptr<vrdx::Material>>;

/// The materials of the library \p libraryName (as read from the OBJ file at
/// \p objKey), decoded by the data backend. Appends "Could not resolve
/// material '<first candidate>' - using '<key>' instead.\n" when a later
/// candidate found it, or "Could not resolve material '<first candidate>' -
/// unavailable.\n" and answers none when no candidate did. Never throws for
/// a missing or broken library.
Materials resolveMaterialLibrary(vrd::Cache* cache, const vrdx::ResolveMap* resolveMap, const std::wstring& objKey,
                                 const std::string& libraryName, std::wstring& warnings);

/// Tries the candidates from \p first on; the materials and the key that
/// worked. Throws the last candidate's failure when none works.
std::pair<Materials, std::wstring> resolveMaterialLibraryFrom(size_t first, vrd::Cache* cache,
                                                              const vrdx::ResolveMap* resolveMap,
                                                              const std::wstring& objKey,
                                                              const std::string& libraryName, std::wstring& warnings);

/// Candidate \p index (0-3) of the library's key; may be empty.
std::wstring materialLibraryCandidate(size_t index, const vrdx::ResolveMap* resolveMap, const std::wstring& objKey,
                                      const std::string& libraryName);

/// \p name with every run of n bytes outside 0x20-0x7E replaced by
/// "[^\x20-\x7E]{1,n}", widened: a key-search pattern that matches the name
/// whatever encoding its other characters were written in.
std::wstring makeTolerantPattern(const std::string& name);

/// The one key that the key search \p searchText (anchored at \p objKey)
/// finds; empty when it finds none or several.
std::wstring searchUniqueKey(const vrdx::ResolveMap* resolveMap, const std::wstring& objKey,
                             const std::wstring& searchText);

} // namespace obj

#endif // VRD_CODECS_OBJ_MATERIALLIBRARYLOOKUP_H
