//===- adaptors/ResolveMapProviders.cpp - Resolve maps of packages --------===//
#include "adaptors/ResolveMapProviders.h"

#include "adaptors/SevenZipArchive.h"
#include "adaptors/URITests.h"
#include "adaptors/ZipArchive.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/LogFwd.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <tinyxml2.h>

#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

using ErrorLog = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;
using WarningLog = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;

static const std::wstring MANIFEST_NAME = L".resolvemap.xml";
static const std::wstring WORKSPACE_PREFIX = L".ws/";
static const std::wstring SCHEME_GLTF = L"gltf";

using KeyedURIs = std::vector<std::pair<std::wstring, std::wstring>>;

// Manifest values nest "scheme:inner!/path" forms; real ones (a glTF resource
// in a ZIP in the package) use a few levels.
static constexpr size_t kMaxValueNesting = 64;

std::wstring keyOfItemPath(const std::wstring& path) {
  if (path.compare(0, WORKSPACE_PREFIX.size(), WORKSPACE_PREFIX) == 0)
    return path.substr(WORKSPACE_PREFIX.size() - 1);
  return path;
}

std::string mimeTypeToExtension(const std::wstring& mimeType) {
  static const std::array<std::pair<const char*, const char*>, 4> extensions = {
      {{"image/png", ".png"}, {"image/jpeg", ".jpg"}, {"image/tiff", ".tif"}, {"image/vnd-ms.dds", ".dds"}}};
  const std::string type = util::toOSNarrowFromUTF16(mimeType);
  for (const auto& [name, extension] : extensions)
    if (type == name)
      return extension;
  return ".unknown";
}

std::shared_ptr<vrdx::URI> createGltfResourceURI(const std::shared_ptr<vrdx::URI>& uri) {
  if (!uri->hasFragment())
    return uri;
  const std::wstring extension = toLowerCopy(uri->getExtension());
  if (extension != L".glb" && extension != L".bin")
    return uri;
  const std::wstring offset = uri->getFragmentValue(L"off");
  const std::wstring length = uri->getFragmentValue(L"len");
  const std::wstring mimeType = uri->getFragmentValue(L"mimetype");
  if (offset.empty() || length.empty() || mimeType.empty())
    return uri;
  const std::shared_ptr<vrdx::URI> buffer = vrdx::URIUtils::createCompositeURI(
      uri->getNestedURI(), uri->getScheme(), vrdx::URIUtils::percentEncode(uri->getPath()), L"", L"");
  const std::wstring imagePath = L"/" + offset + L"/" + length + L"/" + uri->getBaseName() +
                                 util::toUTF16FromOSNarrow(mimeTypeToExtension(mimeType));
  return vrdx::URIUtils::createCompositeURI(buffer, SCHEME_GLTF, vrdx::URIUtils::percentEncode(imagePath), L"", L"");
}

std::wstring packageSchemeOf(const vrdx::URI& packageURI) {
  if (hasExtension(packageURI, L".qbx"))
    return vrdx::URI::SCHEME_QBX;
  if (hasExtension(packageURI, L".7z"))
    return getSevenZipScheme();
  return {};
}

// The map of \p entries in order; expanding entries also bring the maps of
// the files they name.
static const vrd::ResolveMap* createMapOf(const KeyedURIs& entries, bool plainEntries) {
  const std::unique_ptr<vrd::ResolveMapBuilder, vrdx::VRDUtils::ObjectDestroyer> builder(
      vrd::ResolveMapBuilder::create());
  for (const auto& [key, uri] : entries)
    static_cast<void>(builder->addEntry(key.c_str(), uri.c_str(), plainEntries));
  return builder->createResolveMap();
}

// The items of an archive listing as (key, composite URI) pairs.
static KeyedURIs keyedItemsOf(const std::vector<std::string>& paths, const std::shared_ptr<vrdx::URI>& archiveURI,
                              const std::wstring& scheme) {
  KeyedURIs entries;
  for (const std::string& path : paths) {
    if (path.empty() || path.back() == '/')
      continue;
    const std::wstring name = util::toUTF16FromOSNarrow(path);
    const std::shared_ptr<vrdx::URI> uri =
        vrdx::URIUtils::createCompositeURI(archiveURI, scheme, L"/" + vrdx::URIUtils::percentEncode(name), L"", L"");
    entries.emplace_back(keyOfItemPath(name), uri->wstring());
  }
  return entries;
}

// The root element "resolvemap" of the manifest text, or null when the text
// does not parse or has no such root.
static const tinyxml2::XMLElement* manifestRootOf(tinyxml2::XMLDocument& document, const char* text, size_t size) {
  // XML never holds a zero character; the parser would stop at it and read a
  // shorter manifest than the one stored.
  if (std::memchr(text, 0, size) != nullptr)
    return nullptr;
  if (document.Parse(text, size) != tinyxml2::XML_SUCCESS)
    return nullptr;
  return document.FirstChildElement("resolvemap");
}

// Calls \p add with the key and the percent-encoded value of every complete
// entry of the manifest, in document order; entries without a key or a
// value are logged and skipped.
template <typename Add>
static void forEachManifestEntry(const tinyxml2::XMLElement& root, const std::wstring& packageText, Add add) {
  for (const tinyxml2::XMLElement* entry = root.FirstChildElement("entry"); entry != nullptr;
       entry = entry->NextSiblingElement("entry")) {
    const char* key = entry->Attribute("key");
    const char* value = entry->Attribute("value");
    if (key == nullptr || value == nullptr) {
      ErrorLog("'%1%' in '%2%': skipping an entry without key or value at line %3%.") % MANIFEST_NAME % packageText %
          entry->GetLineNum();
      continue;
    }
    add(util::toUTF16FromOSNarrow(key), util::toUTF16FromOSNarrow(vrdx::URIUtils::percentEncode(std::string(value))));
  }
}

// Whether the chain of nested URIs of \p entry ends at the package's own URI.
// A composite URI splits at its last "!", so a value holding "!" could
// otherwise name an item of another archive on the disk.
static bool staysInPackage(const vrdx::URI& entry, const vrdx::URI& package) {
  if (!entry.isComposite())
    return false;
  std::shared_ptr<vrdx::URI> inner = entry.getNestedURI();
  while (inner->isComposite())
    inner = inner->getNestedURI();
  return inner->wstring() == package.wstring();
}

// Whether the manifest entry (\p key, \p entryURI) may go into the map of
// \p package; logs why not. \p context names the provider in the record of
// a value that makes no valid URI.
static bool isUsableEntry(const std::wstring& key, const std::wstring& value, const vrdx::URI& entryURI,
                          const vrdx::URI& package, const wchar_t* context) {
  if (!entryURI.isValid()) {
    ErrorLog("%1% : Cannot parse path '%2%' in '%3%'.") % context % value % package.wstring();
    return false;
  }
  if (!staysInPackage(entryURI, package)) {
    WarningLog("'%1%' in '%2%': skipping the entry '%3%': its value leaves the package.") % MANIFEST_NAME %
        package.wstring() % key;
    return false;
  }
  return true;
}

// Whether the first 16 bytes of the file announce a known archive type.
static bool hasArchiveHeader(const std::string& path) {
  if (holdsNul(path))
    return false;
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file)
    return false;
  unsigned char header[16];
  file.read(reinterpret_cast<char*>(header), sizeof(header));
  if (file.gcount() != static_cast<std::streamsize>(sizeof(header)))
    return false;
  return !identifyArchiveHeader(header, sizeof(header)).empty();
}

const vrd::ResolveMap* SevenZipResolveMapProvider::createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const {
  const std::wstring path = nativePathOf(*uri);
  if (!hasArchiveHeader(narrowPathOf(path))) {
    ErrorLog("QBX/7zip file has invalid header: %1%") % shownPathOf(path);
    return nullptr;
  }
  const std::string manifest = readSevenZipFileEntry(path, MANIFEST_NAME);
  if (manifest.empty()) {
    const vrd::ResolveMap* map = createResolveMapFromScratch(uri);
    if (map == nullptr)
      ErrorLog("Could not create resolve map from scratch from '%1%'") % uri->string();
    return map;
  }
  tinyxml2::XMLDocument document;
  const tinyxml2::XMLElement* root = manifestRootOf(document, manifest.data(), manifest.size());
  if (root == nullptr) {
    ErrorLog("SevenZipResolveMapProvider::createResolveMap() : found '%1%' in '%2%' but failed to parse xml data.") %
        MANIFEST_NAME % uri->wstring();
    return nullptr;
  }
  KeyedURIs entries;
  forEachManifestEntry(*root, uri->wstring(), [&](const std::wstring& key, const std::wstring& value) {
    const std::shared_ptr<vrdx::URI> entryURI = createQbxURI(value, uri);
    if (entryURI && isUsableEntry(key, value, *entryURI, *uri, L"SevenZipResolveMapProvider::createQbxURI()"))
      entries.emplace_back(key, createGltfResourceURI(entryURI)->wstring());
  });
  return createMapOf(entries, true);
}

const vrd::ResolveMap*
SevenZipResolveMapProvider::createResolveMapFromScratch(const std::shared_ptr<vrdx::URI>& packageURI) {
  const std::vector<std::string> paths = listSevenZipFileItems(nativePathOf(*packageURI));
  return createMapOf(keyedItemsOf(paths, packageURI, packageSchemeOf(*packageURI)), false);
}

std::shared_ptr<vrdx::URI> SevenZipResolveMapProvider::createQbxURI(const std::wstring& value,
                                                                    const std::shared_ptr<vrdx::URI>& packageURI) {
  // "scheme:inner!path" levels are walked on views, outermost first, and built
  // from the innermost out: a long value costs no copy of its rest per level.
  std::vector<std::pair<std::wstring_view, std::wstring_view>> levels; // scheme, entry path
  std::wstring_view rest = value;
  bool innermostFailed = false;
  for (size_t colon = rest.find(L':'); colon != std::wstring_view::npos; colon = rest.find(L':')) {
    const size_t bang = rest.find(L'!');
    if (levels.size() == kMaxValueNesting) {
      ErrorLog("SevenZipResolveMapProvider::createQbxURI() : Cannot parse path '%1%' in '%2%'.") % value %
          packageURI->wstring();
      return {};
    }
    if (bang == std::wstring_view::npos) {
      ErrorLog("SevenZipResolveMapProvider::createQbxURI() : Cannot parse path '%1%' in '%2%'.") % std::wstring(rest) %
          packageURI->wstring();
      if (levels.empty())
        return {};
      // The level around it gets no nested URI: createCompositeURI refuses
      // that with its documented invalid_argument.
      innermostFailed = true;
      break;
    }
    levels.emplace_back(rest.substr(0, colon), rest.substr(bang + 1));
    rest = bang > colon ? rest.substr(colon + 1, bang - colon - 1) : rest.substr(colon + 1);
  }
  std::shared_ptr<vrdx::URI> uri;
  if (!innermostFailed)
    uri = vrdx::URIUtils::createCompositeURI(packageURI, vrdx::URI::SCHEME_QBX, L"/" + std::wstring(rest), L"", L"");
  for (auto level = levels.rbegin(); level != levels.rend(); ++level)
    uri = vrdx::URIUtils::createCompositeURI(uri, std::wstring(level->first), std::wstring(level->second), L"", L"");
  return uri;
}

const vrd::ResolveMap* ZipFileResolveMapProvider::createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const {
  const std::string manifest = readZipFileEntry(nativePathOf(*uri), MANIFEST_NAME);
  if (manifest.empty())
    return createResolveMapFromScratch(uri);
  tinyxml2::XMLDocument document;
  // The manifest text ends at its first zero byte.
  const tinyxml2::XMLElement* root =
      manifestRootOf(document, manifest.c_str(), std::char_traits<char>::length(manifest.c_str()));
  if (root == nullptr) {
    ErrorLog("while trying to get resolve map from zip archive: found '%s' in '%s', but failed to parse xml data.") %
        MANIFEST_NAME % uri->wstring();
    return nullptr;
  }
  KeyedURIs entries;
  forEachManifestEntry(*root, uri->wstring(), [&](const std::wstring& key, const std::wstring& value) {
    const std::shared_ptr<vrdx::URI> entryURI =
        vrdx::URIUtils::createCompositeURI(uri, vrdx::URI::SCHEME_ZIP, L"/" + value, L"", L"");
    if (isUsableEntry(key, value, *entryURI, *uri, L"ZipFileResolveMapProvider::createResolveMap()"))
      entries.emplace_back(key, entryURI->wstring());
  });
  return createMapOf(entries, true);
}

const vrd::ResolveMap*
ZipFileResolveMapProvider::createResolveMapFromScratch(const std::shared_ptr<vrdx::URI>& zipURI) {
  const std::optional<std::vector<std::string>> names = listZipEntries(narrowPathOf(nativePathOf(*zipURI)));
  if (!names)
    return nullptr;
  return createMapOf(keyedItemsOf(*names, zipURI, vrdx::URI::SCHEME_ZIP), false);
}
