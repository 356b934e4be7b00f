//===- core/derivation/AssetAccess.cpp - Assets that rules ask for --------===//
#include "core/derivation/AssetAccess.h"

#include "core/assets/BuiltinAssets.h"
#include "core/decoders/CTStringImpl.h"
#include "core/decoders/TableImpl.h"
#include "core/derivation/AssetBackend.h"
#include "core/derivation/AssetRequester.h"
#include "core/materials/MaterialImpl.h"
#include "core/textures/TextureImpl.h"

#include "vrdx/Geometry.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"

#include "util/Shader.h"
#include "util/StringConversion.h"

#include <stdexcept>

// Turns the asset names that rules use into loaded values, with a cache between the rules and the
// backend. Each public loader describes its kind of asset and passes it to loadAsset, which looks
// in the matching cache, resolves the name to a key on a miss, loads the content and stores the
// value together with any error or warning record. Failures are cached like successes, so later
// uses find the replacement value and report the error again without another load. The records
// stay in the caches until collectProblems gathers them for the host.
void AssetCaches::collectProblems(std::vector<std::shared_ptr<vrdx::AssetError>>& out) const {
  mInsertedGeometry.collectProblems(out);
  mGeometryAssets.collectProblems(out);
  mTextures.collectProblems(out);
  mTextFiles.collectProblems(out);
  mTables.collectProblems(out);
  mMaterialFiles.collectProblems(out);
}

namespace AssetAccess {

static const std::wstring kBuiltinPrefix = L"builtin:";

// Spells out the default resolution, so that the short name and the full one give the same key:
// "builtin:sphere" becomes "builtin:sphere_16_16" and "builtin:cone" becomes "builtin:cone_16".
// Only exact names match; "builtin:sphere_8_8" passes through unchanged.
static std::wstring builtinKey(const std::wstring& name) {
  if (name == L"builtin:sphere")
    return name + L"_16_16";
  if (name == L"builtin:cone" || name == L"builtin:cylinder" || name == L"builtin:disk_xy" ||
      name == L"builtin:disk_yz" || name == L"builtin:disk_zx")
    return name + L"_16";
  return name;
}

// Tries the candidates in order and stops at the first hit, so the asset folder wins over the
// project root. For name "a.png" in project "P" these are "/P/assets/a.png", then "/P/a.png";
// without a project, "assets/a.png", then "a.png". A name with a leading slash is tried only as it
// stands.
std::shared_ptr<vrdx::URI> resolveKeyInProject(const KeyLookup& lookup, const std::wstring& name,
                                               const std::wstring& project, std::wstring& key) {
  std::wstring candidates[2];
  size_t count = 0;
  if (!name.empty() && name[0] == L'/') {
    candidates[count++] = name;
  } else if (!project.empty()) {
    candidates[count++] = L"/" + project + L"/assets/" + name;
    candidates[count++] = L"/" + project + L"/" + name;
  } else {
    candidates[count++] = L"assets/" + name;
    candidates[count++] = name;
  }
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<vrdx::URI> uri = lookup(candidates[i]);
    if (uri) {
      key = std::move(candidates[i]);
      return uri;
    }
  }
  // loadAsset takes an empty key as "not found", so a value the caller left in it must not survive
  // a miss.
  key.clear();
  return nullptr;
}

std::shared_ptr<vrdx::URI> resolveAssetKey(const KeyLookup& lookup, const std::wstring& project,
                                           const std::wstring& name, std::wstring& key) {
  // A name shorter than the prefix simply compares unequal. The look-up is not asked about
  // built-in names: the key is set even for an unknown one, and it is then up to the loader to
  // refuse it.
  if (name.compare(0, kBuiltinPrefix.size(), kBuiltinPrefix) == 0) {
    key = builtinKey(name);
    // The URI keeps the name as the rule wrote it; only the key carries the added resolution.
    return vrdx::URI::create(name);
  }
  return resolveKeyInProject(lookup, name, project, key);
}

// The answer holds the bare pointer, so the map must outlive it; both callers use it within a
// single call. A null map resolves no key, which still lets built-in names through in
// resolveAssetKey.
static KeyLookup mapLookup(const vrdx::ResolveMap* resolveMap) {
  return [resolveMap](const std::wstring& key) {
    return resolveMap != nullptr ? resolveMap->resolveKey(key) : std::shared_ptr<vrdx::URI>();
  };
}

std::shared_ptr<vrdx::URI> resolveAssetKey(const vrdx::ResolveMap* resolveMap, const std::wstring& project,
                                           const std::wstring& name, std::wstring& key) {
  // The KeyLookup argument selects the other overload, so this does not call itself.
  return resolveAssetKey(mapLookup(resolveMap), project, name, key);
}

std::shared_ptr<vrdx::URI> resolveKeyInProject(const vrdx::ResolveMap* resolveMap, const std::wstring& name,
                                               const std::wstring& project, std::wstring& key) {
  return resolveKeyInProject(mapLookup(resolveMap), name, project, key);
}

// Made on the first call and kept until the program ends, so the returned reference stays valid
// and all callers share one object. The same holds for the text and the table below.
const std::shared_ptr<vrdx::Texture>& emptyTexture() {
  static const std::shared_ptr<vrdx::Texture> texture =
      std::make_shared<vrdx::TextureImpl>(util::Material::getEmptyTexture());
  return texture;
}

const std::shared_ptr<vrdx::CTString>& emptyText() {
  static const std::shared_ptr<vrdx::CTString> text = std::make_shared<vrdx::CTStringImpl>();
  return text;
}

const std::shared_ptr<vrdx::Table>& emptyTable() {
  static const std::shared_ptr<vrdx::Table> table = std::make_shared<vrdx::TableImpl>();
  return table;
}

// Passed as an argument by resolveTexture, so the first non-empty texture name fetches this one
// even if its own load succeeds.
static const std::shared_ptr<vrdx::Texture>& unknownTexture() {
  static const std::shared_ptr<vrdx::Texture> texture =
      vrdx::BuiltinAssets::getBuiltinTexture(vrdx::BuiltinAssets::getUnknownTextureURI());
  return texture;
}

namespace {

/// What differs between the kinds of assets.
template <typename Value> struct Kind {
  // The error text of the record when no key resolves; the loader is not called in that case.
  const wchar_t* mNotFound;
  /// Formats the use message from the name and the project.
  std::wstring (*mUseMessage)(const std::wstring& name, const std::wstring& project);
  /// Loads the content of a resolved key; may throw.
  std::function<Value(const std::wstring& key, std::wstring* warnings)> mLoad;
};

// No import prefix means no project, and the empty string then selects the project-less candidates
// in resolveKeyInProject.
std::wstring projectOf(const AssetRequester& requester) {
  const std::shared_ptr<const std::wstring> prefix = requester.getImportPrefix();
  return prefix ? *prefix : std::wstring();
}

// Answers a reference into the cache entry, neither to \p initial nor to \p replacement, so
// callers may pass temporaries for both. \p initial only fills the entry until the load succeeds
// or \p replacement takes its place.
template <typename Value>
const Value& loadAsset(AssetCache<Value>& cache, AssetBackend& backend, AssetRequester& requester,
                       const std::wstring& name, const Kind<Value>& kind, const Value& initial,
                       const Value& replacement) {
  const std::wstring project = projectOf(requester);
  const AssetCacheEntry<Value>* entry = cache.find(project, name);
  if (entry == nullptr) {
    auto fresh = std::make_unique<AssetCacheEntry<Value>>(initial);
    std::wstring key;
    // Runs outside the try block: an exception from the look-up reaches the caller and leaves
    // nothing in the cache, so the next use tries again.
    std::shared_ptr<vrdx::URI> uri = resolveAssetKey(
        [&backend](const std::wstring& candidate) { return backend.lookupKey(candidate); }, project, name, key);
    std::wstring error;
    std::wstring warnings;
    bool failed = false;
    if (key.empty()) {
      error = kind.mNotFound;
      failed = true;
    } else {
      // Whatever the loader throws becomes a record and a replacement value, so that one bad asset
      // does not end the derivation.
      try {
        fresh->mValue = kind.mLoad(key, &warnings);
      } catch (const std::exception& e) {
        error = util::toUTF16FromOSNarrow(e.what());
        failed = true;
      } catch (...) {
        error = L"Unspecified error.";
        failed = true;
      }
    }
    // A name that resolved to nothing has no URI; the records below get a default-made one
    // instead.
    if (!uri)
      uri = vrdx::URI::create();
    if (failed) {
      fresh->setRecord(AssetCacheEntry<Value>::kError,
                       std::make_shared<vrdx::AssetError>(vrdx::AssetError{0, name, uri, error}));
      fresh->mValue = replacement;
    }
    // Independent of failure: warnings written before the loader threw are kept, so one entry can
    // carry both records.
    if (!warnings.empty())
      fresh->setRecord(AssetCacheEntry<Value>::kWarning,
                       std::make_shared<vrdx::AssetError>(vrdx::AssetError{1, name, uri, warnings}));
    entry = cache.insert(project, name, std::move(fresh));
  }
  // Stands outside the miss branch so that cached failures are reported too: three uses of a
  // missing texture give one load attempt, one record and three rule errors. Warnings are not
  // reported to the requester.
  if (entry->mError)
    requester.reportError(kind.mUseMessage(name, project));
  return entry->mValue;
}

// Gives for example "Texture 'a.png' (project 'P'): error, ", to which each kind adds what happens
// instead.
std::wstring quotedPrefix(const wchar_t* what, const std::wstring& name, const std::wstring& project) {
  return std::wstring(what) + L" '" + name + L"' (project '" + project + L"'): error, ";
}

} // namespace

std::shared_ptr<vrdx::Texture> resolveTexture(AssetCaches& caches, AssetBackend& backend, AssetRequester& requester,
                                              const std::wstring& name) {
  // No texture wanted is not an error, so this bypasses the cache and reports nothing.
  if (name.empty())
    return emptyTexture();
  // The message function captures nothing and so fits a plain function pointer; the loader needs
  // the backend, hence std::function. Its reference capture is fine because the kind does not
  // outlive this call.
  const Kind<std::shared_ptr<vrdx::Texture>> kind{
      L"Texture not found in ResolveMap.",
      [](const std::wstring& n, const std::wstring& p) {
        return quotedPrefix(L"Texture", n, p) + L"using '" + vrdx::BuiltinAssets::getUnknownTextureURI()->wstring() +
               L"'.";
      },
      [&backend](const std::wstring& key, std::wstring* warnings) { return backend.loadTexture(key, warnings); }};
  return loadAsset(caches.mTextures, backend, requester, name, kind, std::shared_ptr<vrdx::Texture>(),
                   unknownTexture());
}

std::shared_ptr<const util::Texture> getTexture(AssetCaches& caches, AssetBackend& backend, AssetRequester& requester,
                                                const std::wstring& name) {
  // Holds the texture while the bare pointer below is in use.
  const std::shared_ptr<vrdx::Texture> texture = resolveTexture(caches, backend, requester, name);
  // Every texture of the system is a TextureImpl; one made elsewhere has no
  // storage a material could hold.
  const auto* core = dynamic_cast<const vrdx::TextureImpl*>(texture.get());
  if (core == nullptr)
    throw std::invalid_argument("a material texture must be made by the core");
  return core->getStorage();
}

// The replacement is empty as well, so callers must test the result. Unlike in resolveTexture, an
// empty name gets no special treatment: in project "P" it is looked up as "/P/assets/" and "/P/".
std::shared_ptr<vrdx::Geometry> resolveGeometryAsset(AssetCaches& caches, AssetBackend& backend,
                                                     AssetRequester& requester, const std::wstring& name) {
  const Kind<std::shared_ptr<vrdx::Geometry>> kind{
      L"Geometry asset not found in ResolveMap.",
      [](const std::wstring& n, const std::wstring& p) {
        return quotedPrefix(L"Asset", n, p) + L"could not be loaded.";
      },
      [&backend](const std::wstring& key, std::wstring* warnings) { return backend.loadGeometry(key, warnings); }};
  return loadAsset(caches.mGeometryAssets, backend, requester, name, kind, std::shared_ptr<vrdx::Geometry>(),
                   std::shared_ptr<vrdx::Geometry>());
}

std::shared_ptr<vrdx::CTString> loadTextFile(AssetCaches& caches, AssetBackend& backend, AssetRequester& requester,
                                             const std::wstring& name) {
  const Kind<std::shared_ptr<vrdx::CTString>> kind{
      L"Text file not found in ResolveMap.",
      [](const std::wstring& n, const std::wstring& p) {
        return quotedPrefix(L"Text file", n, p) + L"using empty string.";
      },
      [&backend](const std::wstring& key, std::wstring* warnings) { return backend.loadText(key, warnings); }};
  return loadAsset(caches.mTextFiles, backend, requester, name, kind, std::shared_ptr<vrdx::CTString>(), emptyText());
}

std::shared_ptr<vrdx::Table> loadTable(AssetCaches& caches, AssetBackend& backend, AssetRequester& requester,
                                       const std::wstring& name) {
  const Kind<std::shared_ptr<vrdx::Table>> kind{
      L"Table file not found in ResolveMap.",
      [](const std::wstring& n, const std::wstring& p) {
        return quotedPrefix(L"Table file", n, p) + L"using empty table.";
      },
      [&backend](const std::wstring& key, std::wstring* warnings) { return backend.loadTable(key, warnings); }};
  return loadAsset(caches.mTables, backend, requester, name, kind, std::shared_ptr<vrdx::Table>(), emptyTable());
}

util::Material loadMaterialFile(AssetCaches& caches, AssetBackend& backend, AssetRequester& requester,
                                const std::wstring& name) {
  // Built on every call, even for a cached file, since it serves as both the initial value and the
  // replacement. The caller receives a copy of the cached material.
  const util::Material defaultMaterial(util::Shader::getDefaultShader());
  const Kind<util::Material> kind{
      L"Material file not found in ResolveMap.",
      [](const std::wstring& n, const std::wstring& p) {
        return quotedPrefix(L"Material file", n, p) + L"using default material.";
      },
      [&backend](const std::wstring& key, std::wstring* warnings) {
        std::vector<std::shared_ptr<vrdx::Material>> materials;
        backend.loadMaterials(key, materials, warnings);
        // Throwing is how this loader reports failure: loadAsset records the text and falls back
        // to the default material.
        if (materials.empty())
          throw std::runtime_error("No material found.");
        // Appended, so that warnings the backend already wrote are kept. Three materials add
        // "Multiple materials found (3), using first one."
        if (materials.size() > 1)
          *warnings += L"Multiple materials found (" + std::to_wstring(materials.size()) + L"), using first one.\n";
        // Points into the local list, so the material has to be taken out before the loader
        // returns.
        const auto* first = dynamic_cast<const vrdx::MaterialImpl*>(materials.front().get());
        if (first == nullptr)
          throw std::runtime_error("Unspecified error.");
        return first->getMaterial();
      }};
  return loadAsset(caches.mMaterialFiles, backend, requester, name, kind, defaultMaterial, defaultMaterial);
}

} // namespace AssetAccess
