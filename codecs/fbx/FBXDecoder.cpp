//===- codecs/fbx/FBXDecoder.cpp - Geometry and materials of FBX assets ---===//
#include "codecs/fbx/FBXDecoder.h"

#include "codecs/fbx/FBXSceneConverter.h"
#include "codecs/fbx/FBXSdkLock.h"
#include "codecs/fbx/FBXStreamReader.h"
#include "codecs/fbx/fbxio/Manager.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <mutex>
#include <set>
#include <stdexcept>

namespace fbx {

namespace {

// Decodes an FBX stream into contents: the importer fills a scene, the scene is brought to metres
// and a Y-up right-handed frame, and FBXSceneConverter turns it into the results. Import failures
// are logged and thrown as std::runtime_error, while lesser problems are gathered as warnings and
// handed back at the end.
constexpr const char* INITIALIZATION_ERROR = "FBXDecoder: An error occurred during file initialization: ";

// Never returns, so decode needs no return after calling it.
[[noreturn]] void failInitialization(const std::string& reason, const std::wstring& warningsOnEntry,
                                     const std::shared_ptr<vrdx::URI>& uri) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("FBXDecoder: An error occurred during file initialization: %1%") %
      reason;
  std::string text = "FBXDecoder exception occurred: '" + std::string(INITIALIZATION_ERROR) + reason;
  // Each appended piece first closes the quote left open before it. With reason X and warnings W
  // the text ends in "X'; fbx warnings: 'W'; uri = " and the URI, which is blank for a null one.
  if (!warningsOnEntry.empty())
    text += "'; fbx warnings: '" + util::toUTF8FromUTF16(warningsOnEntry);
  text += "'; uri = " + (uri ? util::toUTF8FromUTF16(uri->wstring()) : std::string());
  throw std::runtime_error(text);
}

} // namespace

void FBXDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
                        const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) {
  std::shared_ptr<vrdx::URI> uri = vrdx::ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  // From here on uri only feeds the error text; the converter is given the key and the resolve map
  // instead.
  if (uri && uri->hasQuery()) {
    uri = vrdx::URIUtils::removeQuery(uri);
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("FBX decoder removed query from URI prior to decoding.");
  }
  // Held until decode returns, so conversion runs under it as well. Being declared before the
  // manager, it is released only after the manager is destroyed.
  std::lock_guard<std::recursive_mutex> lock(sdkMutex());
  fbxio::Manager manager;
  fbxio::IOSettings& settings = manager.createIOSettings("IOSRoot");
  settings.setBool(fbxio::IOSettings::IMPORT_GOBO, false);
  settings.setBool(fbxio::IOSettings::IMPORT_ANIMATION, false);
  manager.setIOSettings(&settings);
  fbxio::Scene& scene = manager.createScene("");
  fbxio::Importer& importer = manager.createImporter("");
  // Embedded media stay in memory: no folder is made for them.
  FBXStreamReader reader(stream, manager);
  if (!importer.initialize(reader, -1, &settings))
    failInitialization(importer.status(), warnings, uri);
  // Filled through a captured reference while importScene runs, so the callback must be set before
  // that call and the set moved away only after it.
  std::set<std::string> embeddedNames;
  // A Video whose content is empty embeds nothing: its texture is looked
  // for beside the file, as the embedded-file listing has no key for it.
  importer.setEmbeddedFileCallback([&embeddedNames](const fbxio::VideoEntry& video) {
    if (!video.content.empty())
      embeddedNames.insert(video.filename);
  });
  // A file the parse cannot read is an error, never part of a geometry.
  if (!importer.importScene(scene))
    failInitialization(importer.status(), warnings, uri);

  // The scale factor counts centimetres per unit: 100 gives 1.0 and needs no conversion, 2.54
  // gives 0.0254. It is taken before convertToMetres so that the converter learns the file's own
  // unit.
  const double unitFactor = scene.unitScaleFactor() / 100.0;
  if (unitFactor != 1.0)
    scene.convertToMetres();
  scene.convertToYUpRightHanded();

  FBXSceneConverter converter(key, resolveMap, cache, std::move(embeddedNames), unitFactor);
  for (const std::string& warning : importer.warnings())
    converter.addWarning(util::toUTF16FromUTF8(warning));
  converter.processScene(scene);
  converter.compileAssets(results);

  // Replaces the text passed in, leaving it empty when there are no warnings. Every entry ends in
  // a newline, the last included: a and b give "a\nb\n". An earlier exception leaves the caller's
  // text as it was.
  std::wstring joined;
  for (const std::wstring& warning : converter.warnings())
    joined += warning + L"\n";
  warnings = joined;
  vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("FBXDecoder::decode done");
}

} // namespace fbx
