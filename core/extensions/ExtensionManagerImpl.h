//===- core/extensions/ExtensionManagerImpl.h - The extension manager -----===//
//
// The one implementation of vrdx::ExtensionManager. It owns every registered
// factory, loads plug-in libraries from the host's plug-in paths, and chooses
// factories by id or, for a URI, by kind, content type and merit. One
// recursive mutex guards every operation, also while factory and plug-in code
// runs (that code calls back into the manager on the same thread).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_EXTENSIONS_EXTENSIONMANAGERIMPL_H
#define VRD_CORE_EXTENSIONS_EXTENSIONMANAGERIMPL_H

#include "vrdx/Extension.h"
#include "vrdx/ExtensionManager.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vrdx {

class ExtensionFactory;
class ExtensionLibrary;

/// The process's extension manager. Made and published (setInstance) by the
/// runtime's start-up; destroyed only while no other thread uses it.
class ExtensionManagerImpl final : public ExtensionManager {
public:
  /// Registers the factories built into the core; the core's own list sits
  /// above this component (it names the encoders, which use the manager).
  using BuiltinRegistration = void (*)(ExtensionManager&);

  /// \p registerBuiltins is called by the first init that finds no factory
  /// registered; without it the manager starts with none.
  explicit ExtensionManagerImpl(BuiltinRegistration registerBuiltins = nullptr);
  /// Calls every loaded plug-in's unregisterExtensionFactories, deletes every
  /// registered factory, clears the published instance when it is this
  /// manager, then unloads the plug-ins. Takes no lock.
  ~ExtensionManagerImpl() override;
  ExtensionManagerImpl(const ExtensionManagerImpl&) = delete;
  ExtensionManagerImpl& operator=(const ExtensionManagerImpl&) = delete;

  /// Takes ownership of \p factory and registers it under its id. A factory
  /// already registered under that id is dropped, not deleted.
  void addFactory(ExtensionFactory* factory) override;
  void listEncoderIds(std::vector<std::wstring>& ids) override;
  void listDecoderIds(std::vector<std::wstring>& ids) override;
  vrd::EncoderInfo* createEncoderInfo(const std::wstring& id) override;
  vrd::DecoderInfo* createDecoderInfo(const std::wstring& id) override;
  /// Throws StatusException 20 for an unknown id or a null encoder, and
  /// std::invalid_argument when the option keys do not fit the encoder's.
  std::shared_ptr<Encoder> createEncoder(const std::wstring& id, const vrd::AttributeMap* options,
                                         vrd::Callbacks* callbacks) override;
  /// Throws StatusException 19 for an unknown id or a null decoder.
  std::shared_ptr<Decoder> createDecoder(const std::wstring& id) override;
  /// Throws std::invalid_argument when no decoder fits.
  std::shared_ptr<Decoder> createDecoder(vrd::ContentType contentType, const std::shared_ptr<URI>& uri) override;
  /// Throws std::invalid_argument when no adaptor fits, std::runtime_error
  /// when the chosen factory makes none.
  std::shared_ptr<StreamAdaptor> createStreamAdaptor(const std::shared_ptr<URI>& uri) override;
  /// Throws std::invalid_argument when no provider fits, std::runtime_error
  /// when the chosen factory makes none.
  std::shared_ptr<ResolveMapProvider> createResolveMapProvider(const std::shared_ptr<URI>& uri) override;
  /// Registers the built-in factories (see the constructor) when none is
  /// registered yet, loads the plug-ins at \p pluginPaths (files or folders
  /// walked recursively; each file at most once per manager), logs the list
  /// of factories and rebuilds the embedded-resource extensions. Problems
  /// with single paths or libraries are logged, never thrown.
  void init(const wchar_t* const* pluginPaths, size_t count) override;

  /// Whether a decoder whose files embed resources handles \p extension
  /// (with its leading "."; ASCII letters compared case-insensitively).
  bool isEmbeddedResourceExtension(const std::wstring& extension) const;

  /// Test seam: called with the item index and path before a plug-in path
  /// item is inspected; whatever it throws is handled like a failing status
  /// query or directory walk. Empty by default.
  void setPluginItemHookForTesting(std::function<void(size_t, const std::filesystem::path&)> hook);

private:
  using FactoryMap = std::map<std::wstring, ExtensionFactory*>;

  void listIds(Extension::ExtensionType type, std::vector<std::wstring>& ids) const;
  ExtensionFactory* findFactory(const std::wstring& id, Extension::ExtensionType type) const;
  std::wstring findBestFactory(Extension::ExtensionType type, vrd::ContentType contentType,
                               const std::shared_ptr<URI>& uri) const;
  // The extension of the best factory of \p type for \p uri; \p kind names
  // it in the messages of what is thrown.
  template <typename T>
  std::shared_ptr<T> createForURI(Extension::ExtensionType type, const char* kind, const std::shared_ptr<URI>& uri);
  void loadPluginItem(size_t index, const std::wstring& item);
  void loadPluginFile(const std::filesystem::path& path);
  void registerLibraryFactories(ExtensionLibrary& library);
  void logFactoriesAndCollectEmbeddedExtensions();

  mutable std::recursive_mutex mMutex;
  std::map<std::filesystem::path, std::shared_ptr<ExtensionLibrary>> mLibraries;
  const BuiltinRegistration mRegisterBuiltins;
  FactoryMap mFactories;
  std::set<std::wstring> mEmbeddedResourceExtensions;
  std::function<void(size_t, const std::filesystem::path&)> mPluginItemHook;
};

} // namespace vrdx

#endif // VRD_CORE_EXTENSIONS_EXTENSIONMANAGERIMPL_H
