//===- core/extensions/ExtensionManagerImpl.cpp - The extension manager ---===//
#include "core/extensions/ExtensionManagerImpl.h"

#include "core/extensions/EmbeddedExtensions.h"
#include "core/extensions/ExtensionLibrary.h"
#include "core/vrdx/ExtensionManagerInstance.h"
#include "util/StringConversion.h"
#include "util/system/SharedLibrary.h"
#include "vrd/DecoderInfo.h"
#include "vrd/EncoderInfo.h"
#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrd/Version.h"
#include "vrdx/Decoder.h"
#include "vrdx/DecoderFactory.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/ExtensionFactory.h"
#include "vrdx/LogFwd.h"
#include "vrdx/ResolveMapProvider.h"
#include "vrdx/StatusException.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"

#include <limits>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vrdx {

using RegisterFunction = void (*)(ExtensionManager*);
using VersionFunction = int (*)();

// The core's own file, for messages about plug-ins; found once per process.
static const std::wstring& getCorePath() {
  // The lambda catches the failure itself, so an empty path is kept and not looked up again. It
  // also matters because loadPluginFile calls this inside its catch handlers, where a new
  // exception would escape.
  static const std::wstring path = []() {
    try {
      return util::getCoreModulePath();
    } catch (const std::exception&) {
      return std::wstring();
    }
  }();
  return path;
}

// Plug-in files carry the platform's library extension, case-sensitively.
static bool isPluginFile(const fs::path& path, const fs::file_status& status) {
  // Only the last extension counts: "a.so" passes, "a.so.1" has the extension ".1" and does not,
  // and a file named just ".so" has no extension at all. The status follows symbolic links, so a
  // link to a regular file passes too.
  return fs::is_regular_file(status) && path.extension() == ".so";
}

// Releases a description answered by a factory.
static void destroyObject(const vrd::Object* object) {
  if (object != nullptr)
    object->destroy();
}

// Takes an extension made by a factory as the wanted class; a null or foreign
// extension answers an empty pointer (the latter deleted).
template <typename T> static std::shared_ptr<T> adoptExtension(Extension* extension) {
  // Ownership is taken before the cast so that an object of the wrong class is deleted on the
  // early return. It is released only once the cast has succeeded, and the typed pointer is then
  // handed to the shared pointer.
  std::unique_ptr<Extension> owned(extension);
  T* typed = dynamic_cast<T*>(owned.get());
  if (typed == nullptr)
    return {};
  owned.release();
  return std::shared_ptr<T>(typed);
}

ExtensionManagerImpl::ExtensionManagerImpl(BuiltinRegistration registerBuiltins)
    : mRegisterBuiltins(registerBuiltins) {}

// The order matters: plug-ins unregister while the factories still exist, and the factories are
// deleted while the libraries holding their code are still mapped. Unloading earlier would leave
// the destructors called here pointing into unmapped code.
ExtensionManagerImpl::~ExtensionManagerImpl() {
  for (const auto& entry : mLibraries) {
    try {
      reinterpret_cast<RegisterFunction>(entry.second->getFunction(UNREGISTER_EXTENSION_FACTORIES))(this);
    } catch (...) {
      // Shut-down goes on: the library's factories are deleted below anyway.
    }
  }

  // A pointer may be registered under an id more than once; delete it once.
  std::set<ExtensionFactory*> deleted;
  for (const auto& entry : mFactories) {
    // insert answers false in its second member for a pointer seen before, so a factory registered
    // under two ids is deleted at the first and skipped at the second.
    if (deleted.insert(entry.second).second)
      delete entry.second;
  }

  withdrawExtensionManagerInstance(this);

  mEmbeddedResourceExtensions.clear();
  mFactories.clear();
  // The factories are gone, so the libraries' code may go now.
  mLibraries.clear();
}

void ExtensionManagerImpl::addFactory(ExtensionFactory* factory) {
  // Registration code run by init arrives here on a thread that already holds the lock, which a
  // non-recursive mutex would not allow.
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  const std::wstring id = factory->getID();
  mFactories[id] = factory;
}

// Appends to the caller's list without clearing it; the new ids come in ascending order, as the
// map is sorted by id.
void ExtensionManagerImpl::listIds(Extension::ExtensionType type, std::vector<std::wstring>& ids) const {
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  for (const auto& entry : mFactories) {
    if (entry.second->getExtensionType() == type)
      ids.push_back(entry.first);
  }
}

void ExtensionManagerImpl::listEncoderIds(std::vector<std::wstring>& ids) {
  listIds(Extension::ET_ENCODER, ids);
}

void ExtensionManagerImpl::listDecoderIds(std::vector<std::wstring>& ids) {
  listIds(Extension::ET_DECODER, ids);
}

// Takes no lock, so callers must hold it for as long as they use the answer. An id registered for
// another type counts as unknown: asking for a decoder by an encoder's id gives null.
ExtensionFactory* ExtensionManagerImpl::findFactory(const std::wstring& id, Extension::ExtensionType type) const {
  const auto found = mFactories.find(id);
  if (found == mFactories.end() || found->second->getExtensionType() != type)
    return nullptr;
  return found->second;
}

vrd::EncoderInfo* ExtensionManagerImpl::createEncoderInfo(const std::wstring& id) {
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  // The cast passes null through, so the one check below covers an unknown id, an id of another
  // type and a factory that is not an EncoderFactory.
  const auto* factory = dynamic_cast<const EncoderFactory*>(findFactory(id, Extension::ET_ENCODER));
  if (factory == nullptr)
    throw StatusException(vrd::STATUS_ENCODER_NOT_FOUND);
  return factory->createEncoderInfo();
}

vrd::DecoderInfo* ExtensionManagerImpl::createDecoderInfo(const std::wstring& id) {
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  const auto* factory = dynamic_cast<const DecoderFactory*>(findFactory(id, Extension::ET_DECODER));
  if (factory == nullptr)
    throw StatusException(vrd::STATUS_DECODER_NOT_FOUND);
  return factory->createDecoderInfo();
}

std::shared_ptr<Encoder> ExtensionManagerImpl::createEncoder(const std::wstring& id, const vrd::AttributeMap* options,
                                                             vrd::Callbacks* callbacks) {
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  const auto* factory = dynamic_cast<const EncoderFactory*>(findFactory(id, Extension::ET_ENCODER));
  if (factory == nullptr) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Unknown encoder id '%ls'.") % id;
    throw StatusException(vrd::STATUS_ENCODER_NOT_FOUND);
  }
  // Checked before create, so a factory is not asked to build an encoder from a key set it has
  // rejected.
  if (!factory->checkOptionKeys(options))
    throw std::invalid_argument("The specified default options for '" + util::toOSNarrowFromUTF16(id) +
                                "' do not match the supported option key set.");
  Encoder* encoder = factory->create(options, callbacks);
  // The caller gets the same status as for an unknown id; only the log tells the two cases apart.
  if (encoder == nullptr) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Creating encoder '%s' failed!") % id;
    throw StatusException(vrd::STATUS_ENCODER_NOT_FOUND);
  }
  return std::shared_ptr<Encoder>(encoder);
}

std::shared_ptr<Decoder> ExtensionManagerImpl::createDecoder(const std::wstring& id) {
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  const ExtensionFactory* factory = findFactory(id, Extension::ET_DECODER);
  if (factory == nullptr) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Unknown decoder id '%ls'.") % id;
    throw StatusException(vrd::STATUS_DECODER_NOT_FOUND);
  }
  // A null result and an object that is no Decoder both arrive as an empty pointer and end in the
  // same status.
  std::shared_ptr<Decoder> decoder = adoptExtension<Decoder>(factory->create());
  if (!decoder) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Creating decoder '%ls' failed!") % id;
    throw StatusException(vrd::STATUS_DECODER_NOT_FOUND);
  }
  return decoder;
}

// Answers the id of the matching factory with the highest merit, or an empty string when none
// matches; the caller must hold the lock. With merits a=1, b=2 and c=2, a is taken first, b
// replaces it, c is not greater, and b is answered.
std::wstring ExtensionManagerImpl::findBestFactory(Extension::ExtensionType type, vrd::ContentType contentType,
                                                   const std::shared_ptr<URI>& uri) const {
  std::wstring bestId;
  float bestMerit = -std::numeric_limits<float>::max();
  for (const auto& entry : mFactories) {
    const ExtensionFactory* factory = entry.second;
    // The content type must be equal; CT_UNDEFINED is no wildcard. canHandleURI is asked only of
    // factories that pass this test.
    if (factory->getExtensionType() != type || factory->getContentType() != contentType)
      continue;
    if (!factory->canHandleURI(uri))
      continue;
    // Strictly greater: NaN and -inf never win, and on a tie the smaller id
    // (visited first) stays.
    const float merit = factory->getMerit();
    if (merit > bestMerit) {
      bestId = entry.first;
      bestMerit = merit;
    }
  }
  return bestId;
}

std::shared_ptr<Decoder> ExtensionManagerImpl::createDecoder(vrd::ContentType contentType,
                                                             const std::shared_ptr<URI>& uri) {
  // Held over both the choice and the creation, so the chosen id cannot be re-registered by
  // another thread in between. createDecoder(id) locks again, which the recursive mutex permits.
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  const std::wstring id = findBestFactory(Extension::ET_DECODER, contentType, uri);
  if (id.empty())
    throw std::invalid_argument("could not find a decoder which matches content type '" +
                                util::toOSNarrowFromUTF16(Extension::toString(contentType)) +
                                "' and can handle the uri '" + uri->string() + "'");
  return createDecoder(id);
}

template <typename T>
std::shared_ptr<T> ExtensionManagerImpl::createForURI(Extension::ExtensionType type, const char* kind,
                                                      const std::shared_ptr<URI>& uri) {
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  // Only factories that report CT_UNDEFINED as their content type are considered here.
  const std::wstring id = findBestFactory(type, vrd::CT_UNDEFINED, uri);
  if (id.empty())
    throw std::invalid_argument(std::string("could not find a ") + kind + " which can handle the scheme or uri: '" +
                                uri->string() + "'");
  // at() cannot miss, because the id was read from this map under the same lock. If the chosen
  // factory makes nothing usable, the next best one is not tried.
  std::shared_ptr<T> extension = adoptExtension<T>(mFactories.at(id)->create());
  if (!extension)
    throw std::runtime_error("Resolving URI '" + uri->string() + "': could not create " + kind + " '" +
                             util::toOSNarrowFromUTF16(id) + "'");
  return extension;
}

std::shared_ptr<StreamAdaptor> ExtensionManagerImpl::createStreamAdaptor(const std::shared_ptr<URI>& uri) {
  return createForURI<StreamAdaptor>(Extension::ET_STREAM_ADAPTOR, "stream adaptor", uri);
}

std::shared_ptr<ResolveMapProvider> ExtensionManagerImpl::createResolveMapProvider(const std::shared_ptr<URI>& uri) {
  return createForURI<ResolveMapProvider>(Extension::ET_RESOLVEMAP_PROVIDER, "resolve map provider", uri);
}

void ExtensionManagerImpl::init(const wchar_t* const* pluginPaths, size_t count) {
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  // A later init finds factories registered and skips this, so the built-in ones are not made a
  // second time. They go in before the plug-ins, so a plug-in using the same id replaces the
  // built-in entry.
  if (mFactories.empty() && mRegisterBuiltins != nullptr)
    mRegisterBuiltins(*this);

  // A null list counts as empty, whatever count says.
  if (pluginPaths == nullptr)
    count = 0;
  std::error_code error;
  // With the error_code overload a failure gives an empty path instead of a throw, and the
  // directory is then not restored below.
  const fs::path workingDirectory = fs::current_path(error);
  for (size_t i = 0; i < count; ++i) {
    // Each item has its own try block, so one that fails does not keep the later ones from
    // loading.
    try {
      // A null item becomes an empty path, which does not exist and is therefore reported as an
      // invalid plug-in path.
      loadPluginItem(i, pluginPaths[i] != nullptr ? std::wstring(pluginPaths[i]) : std::wstring());
    } catch (const std::exception& e) {
      LogFwd<1, vrd::LOG_DEBUG, LogFormatter>("Unexpected exception while loading plugin item %1%: %2%") % i % e.what();
    } catch (...) {
      LogFwd<1, vrd::LOG_DEBUG, LogFormatter>("Unexpected exception while loading plugin item %1%") % i;
    }
  }
  // Plug-in code may have changed the working directory.
  if (!workingDirectory.empty())
    fs::current_path(workingDirectory, error);

  // Runs after the loop even when items failed, so the list and the embedded-resource extensions
  // reflect what is registered now.
  logFactoriesAndCollectEmbeddedExtensions();
}

void ExtensionManagerImpl::loadPluginItem(size_t index, const std::wstring& item) {
  LogFwd<1, vrd::LOG_DEBUG, LogFormatter>("vrdPlugins item %1%: '%2%'") % index % item;
  const fs::path path(util::toOSNarrowFromUTF16(item));
  if (mPluginItemHook)
    mPluginItemHook(index, path);

  // This overload throws when the query itself fails; init catches that and goes on with the next
  // item.
  const fs::file_status status = fs::status(path);
  if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::none) {
    LogFwd<1, vrd::LOG_WARNING, LogFormatter>("Invalid plugin path: '%s'") % item;
    return;
  }
  if (isPluginFile(path, status)) {
    loadPluginFile(path);
    return;
  }
  // Something that exists but is neither a plug-in file nor a folder is passed over without a
  // warning.
  if (!fs::is_directory(status))
    return;
  // An error during the walk throws and ends this item, but the plug-ins loaded up to then stay
  // registered. Linked folders are not entered, as the iterator does not follow directory links by
  // default.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
    if (isPluginFile(entry.path(), entry.status()))
      loadPluginFile(entry.path());
  }
}

void ExtensionManagerImpl::loadPluginFile(const fs::path& path) {
  // Only libraries that registered successfully are in the map, so a refused file is tried again
  // by a later init, while an accepted one does not register its factories twice.
  if (mLibraries.count(path) != 0)
    return;

  const std::string narrowPath = path.string();
  const std::wstring widePath = util::toUTF16FromOSNarrow(narrowPath);
  // Declared outside the try block so that the library is still mapped in the handlers below: an
  // exception thrown by plug-in code may need that code for what() and for its destructor.
  std::shared_ptr<ExtensionLibrary> library;
  try {
    library = std::make_shared<ExtensionLibrary>(narrowPath);
    if (!library->isLoaded()) {
      LogFwd<1, vrd::LOG_WARNING, LogFormatter>("Failed to load library '%ls' as extension for VRD core at '%ls'") %
          widePath % getCorePath();
      return;
    }

    // The versions are compared before any factory is registered. Both parts must be equal, so a
    // library with the same major but a newer minor version is refused as well.
    const int major = reinterpret_cast<VersionFunction>(library->getFunction(GET_VERSION_MAJOR))();
    const int minor = reinterpret_cast<VersionFunction>(library->getFunction(GET_VERSION_MINOR))();
    const vrd::Version* version = vrd::getVersion();
    if (major != version->versionMajor || minor != version->versionMinor) {
      LogFwd<1, vrd::LOG_WARNING, LogFormatter>(
          "VRD extension library '%s' cannot be loaded due to API version mismatch with VRD core library at '%ls': "
          "VRD has version %d.%d, extension library has version %d.%d") %
          narrowPath % getCorePath() % version->versionMajor % version->versionMinor % major % minor;
      // Returning drops the last reference, which unloads the library; it has registered nothing
      // yet.
      return;
    }

    registerLibraryFactories(*library);
  } catch (const std::exception& e) {
    // A file lacking the entry points ends here too, since the ExtensionLibrary constructor throws
    // for it; the folder walk then goes on.
    LogFwd<1, vrd::LOG_DEBUG, LogFormatter>(
        "Library '%ls' is not a compatible extension (reason: '%s') for VRD core at '%ls'") %
        widePath % e.what() % getCorePath();
    return;
  } catch (...) {
    LogFwd<1, vrd::LOG_DEBUG, LogFormatter>(
        "Library '%ls' is not a compatible extension (unknown reason) for VRD core at '%ls'") %
        widePath % getCorePath();
    return;
  }
  // Reached only after successful registration. The stored pointer keeps the module mapped for as
  // long as its factories may be called.
  mLibraries.emplace(path, std::move(library));
}

void ExtensionManagerImpl::registerLibraryFactories(ExtensionLibrary& library) {
  const auto registerFactories = reinterpret_cast<RegisterFunction>(library.getFunction(REGISTER_EXTENSION_FACTORIES));
  // This copy of the map is what a failed registration is rolled back to. Say it holds A=p1 and
  // the library sets A=p2 and B=p3 before throwing: p1 is kept, p2 and p3 are deleted, and the map
  // is A=p1 again.
  const FactoryMap before = mFactories;
  try {
    registerFactories(this);
  } catch (...) {
    // The library is refused and unloaded by the caller: put back the entries
    // it replaced and delete the factories it added while their code is still
    // mapped. A pointer that was registered before is never deleted here.
    std::set<ExtensionFactory*> kept;
    for (const auto& entry : before)
      kept.insert(entry.second);
    // A set, because the library may have registered one factory under several ids.
    std::set<ExtensionFactory*> added;
    for (const auto& entry : mFactories) {
      if (kept.count(entry.second) == 0)
        added.insert(entry.second);
    }
    // Restored before the deletions, so the map does not hold a deleted factory at any point.
    mFactories = before;
    for (ExtensionFactory* factory : added)
      delete factory;
    // Passes the same exception on to loadPluginFile, which logs the reason and lets the library
    // go.
    throw;
  }
}

void ExtensionManagerImpl::logFactoriesAndCollectEmbeddedExtensions() {
  // Rebuilt from nothing on each init, so extensions of a decoder factory that has since been
  // replaced do not linger.
  mEmbeddedResourceExtensions.clear();
  LogFwd<1, vrd::LOG_INFO, LogFormatter>("Available Extensions:");
  for (const auto& entry : mFactories) {
    const ExtensionFactory* factory = entry.second;
    LogFwd<1, vrd::LOG_INFO, LogFormatter>("    %-45ls (%.1f) %ls") % entry.first % factory->getMerit() %
        factory->getDescription();
    if (factory->getExtensionType() != Extension::ET_DECODER)
      continue;
    const auto* decoderFactory = dynamic_cast<const DecoderFactory*>(factory);
    if (decoderFactory == nullptr)
      continue;
    // The description is released through destroy() rather than delete, also when collecting its
    // extensions throws.
    const std::unique_ptr<vrd::DecoderInfo, void (*)(const vrd::Object*)> info(decoderFactory->createDecoderInfo(),
                                                                               &destroyObject);
    addEmbeddedResourceExtensions(*info, mEmbeddedResourceExtensions);
  }
}

bool ExtensionManagerImpl::isEmbeddedResourceExtension(const std::wstring& extension) const {
  if (extension.empty())
    return false;
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  // Only the argument is lowered here, so entries in the set must be lower case to be found:
  // ".ABC" is looked up as ".abc". Before the first init the set is empty and the answer is false.
  return mEmbeddedResourceExtensions.count(toLowerASCII(extension)) != 0;
}

void ExtensionManagerImpl::setPluginItemHookForTesting(std::function<void(size_t, const fs::path&)> hook) {
  // init holds the same lock while it calls the hook, so another thread cannot swap it in the
  // middle of a run. Passing an empty function removes the hook.
  const std::lock_guard<std::recursive_mutex> lock(mMutex);
  mPluginItemHook = std::move(hook);
}

} // namespace vrdx
