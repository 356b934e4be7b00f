//===- codecs/obj/MaterialLibraryLookup.cpp - Finding an OBJ file's MTL library ===//
#include "codecs/obj/MaterialLibraryLookup.h"

#include "codecs/common/EncoderUtils.h"

#include "util/StringConversion.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Material.h"
#include "vrdx/ResolveMap.h"

#include <algorithm>
#include <stdexcept>

namespace obj {

static constexpr size_t CANDIDATE_COUNT = 4;

static bool isPrintable(unsigned char c) {
  return c >= 0x20 && c <= 0x7E;
}

// A library name goes into key-search queries, where regular-expression and
// query-syntax characters would change what is searched (or make a pattern
// that takes exponential time). Only names whose printable characters are
// plain file-name characters take part in the searches.
static bool isSearchableName(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    if (!isPrintable(c))
      return true; // becomes part of the tolerant pattern
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-' || c == '.' || c == '/' || c == '\\';
  });
}

std::wstring makeTolerantPattern(const std::string& name) {
  std::string pattern;
  for (size_t i = 0; i < name.size();) {
    if (isPrintable(static_cast<unsigned char>(name[i]))) {
      pattern += name[i++];
      continue;
    }
    size_t run = 0;
    while (i < name.size() && !isPrintable(static_cast<unsigned char>(name[i]))) {
      ++run;
      ++i;
    }
    pattern += "[^\\x20-\\x7E]{1," + std::to_string(run) + "}";
  }
  return util::toUTF16FromOSNarrow(pattern);
}

std::wstring searchUniqueKey(const vrdx::ResolveMap* resolveMap, const std::wstring& objKey,
                             const std::wstring& searchText) {
  std::wstring query = vrdx::ResolveMap::anchorRelativeKey(resolveMap, objKey, searchText);
  // Anchoring turned the pattern's backslashes into slashes.
  for (size_t at = query.find(L"[^/x20-/x7E]"); at != std::wstring::npos; at = query.find(L"[^/x20-/x7E]", at))
    query.replace(at, 12, L"[^\\x20-\\x7E]");
  // Quoted, so that a blank of the name does not split the query into terms.
  const std::wstring found = resolveMap->searchKey(std::wstring(), L"\"" + query + L"\"");
  if (std::count(found.begin(), found.end(), L';') > 1)
    return std::wstring();
  return found.substr(0, found.find(L';'));
}

static std::wstring materialKeyByPattern(const vrdx::ResolveMap* resolveMap, const std::wstring& objKey,
                                         const std::string& name) {
  if (resolveMap == nullptr || !isSearchableName(name))
    return std::wstring();
  return searchUniqueKey(resolveMap, objKey, makeTolerantPattern(name));
}

static std::wstring materialKeyInFolder(const vrdx::ResolveMap* resolveMap, const std::wstring& objKey,
                                        const std::string& name) {
  if (resolveMap == nullptr || !isSearchableName(name))
    return std::wstring();
  const size_t separator = name.find_last_of("/\\");
  const std::string folder = separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
  return searchUniqueKey(resolveMap, objKey, util::toUTF16FromOSNarrow(folder) + L"*.mtl");
}

std::wstring materialLibraryCandidate(size_t index, const vrdx::ResolveMap* resolveMap, const std::wstring& objKey,
                                      const std::string& libraryName) {
  switch (index) {
  case 0: return common::resolveTextureReference(resolveMap, objKey, libraryName);
  case 1: return materialKeyByPattern(resolveMap, objKey, libraryName);
  case 2: return materialKeyInFolder(resolveMap, objKey, libraryName);
  case 3: return common::resolveTextureFileName(resolveMap, objKey, libraryName);
  default: return std::wstring();
  }
}

// The first candidate, named in the warnings; a refused reference has none,
// so the library is named as the file wrote it.
static std::wstring firstCandidateName(const vrdx::ResolveMap* resolveMap, const std::wstring& objKey,
                                       const std::string& libraryName) {
  const std::wstring first = materialLibraryCandidate(0, resolveMap, objKey, libraryName);
  return first.empty() ? util::toUTF16FromOSNarrow(libraryName) : first;
}

std::pair<Materials, std::wstring> resolveMaterialLibraryFrom(size_t first, vrd::Cache* cache,
                                                              const vrdx::ResolveMap* resolveMap,
                                                              const std::wstring& objKey,
                                                              const std::string& libraryName, std::wstring& warnings) {
  try {
    const std::wstring candidate = materialLibraryCandidate(first, resolveMap, objKey, libraryName);
    // An empty candidate (no map, no match, or a refused reference) is a
    // failed one; it must not reach the data backend as a key.
    if (candidate.empty())
      throw std::runtime_error("no material library candidate");
    Materials materials;
    vrdx::DataBackend::resolveMaterial(cache, materials, candidate, resolveMap, &warnings);
    return {std::move(materials), candidate};
  } catch (...) {
    if (first + 1 >= CANDIDATE_COUNT)
      throw;
  }
  auto found = resolveMaterialLibraryFrom(first + 1, cache, resolveMap, objKey, libraryName, warnings);
  if (first == 0)
    warnings += L"Could not resolve material '" + firstCandidateName(resolveMap, objKey, libraryName) + L"' - using '" +
                found.second + L"' instead.\n";
  return found;
}

Materials resolveMaterialLibrary(vrd::Cache* cache, const vrdx::ResolveMap* resolveMap, const std::wstring& objKey,
                                 const std::string& libraryName, std::wstring& warnings) {
  try {
    return resolveMaterialLibraryFrom(0, cache, resolveMap, objKey, libraryName, warnings).first;
  } catch (...) {
    warnings +=
        L"Could not resolve material '" + firstCandidateName(resolveMap, objKey, libraryName) + L"' - unavailable.\n";
    return Materials();
  }
}

} // namespace obj
