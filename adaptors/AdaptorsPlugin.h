//===- adaptors/AdaptorsPlugin.h - Factories and entry points -------------===//
#ifndef VRD_ADAPTORS_ADAPTORSPLUGIN_H
#define VRD_ADAPTORS_ADAPTORSPLUGIN_H

#include "adaptors/ArchiveStreamAdaptors.h"
#include "adaptors/FileSystemAdaptor.h"
#include "adaptors/ResolveMapProviders.h"

#include "vrd/Export.h"
#include "vrdx/ResolveMapProviderFactory.h"
#include "vrdx/Singleton.h"
#include "vrdx/StreamAdaptorFactory.h"

#include <memory>
#include <string>

namespace vrdx {
class ExtensionManager;
}

/// The constants of one factory of the plug-in.
struct FactoryRow {
  const std::wstring& id;
  const std::wstring& name;
  const std::wstring& description;
  float merit;
  bool (*handles)(const std::shared_ptr<vrdx::URI>& uri);
};

/// A factory of \p Made, described by \p Self::ROW; one instance per load of
/// the plug-in, owned by the extension manager once registered.
template <typename Base, typename Made, typename Self> class PluginFactory : public Base, public vrdx::Singleton<Self> {
public:
  vrdx::Extension* create() const override { return new Made(); }
  const std::wstring& getID() const override { return Self::ROW.id; }
  const std::wstring& getName() const override { return Self::ROW.name; }
  const std::wstring& getDescription() const override { return Self::ROW.description; }
  float getMerit() const override { return Self::ROW.merit; }
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override { return Self::ROW.handles(uri); }
};

/// Makes FileSystemAdaptor for "file" and "unc" URIs; merit 1.0.
class FileSystemAdaptorFactory
    : public PluginFactory<vrdx::StreamAdaptorFactory, FileSystemAdaptor, FileSystemAdaptorFactory> {
public:
  static const FactoryRow ROW;
};

/// Makes SevenZipStreamAdaptor for items of rule packages and 7z archives;
/// merit 2.0.
class SevenZipStreamAdaptorFactory
    : public PluginFactory<vrdx::StreamAdaptorFactory, SevenZipStreamAdaptor, SevenZipStreamAdaptorFactory> {
public:
  static const FactoryRow ROW;
};

/// Makes SevenZipResolveMapProvider for rule package and 7z file URIs; merit
/// 2.0.
class SevenZipResolveMapProviderFactory
    : public PluginFactory<vrdx::ResolveMapProviderFactory, SevenZipResolveMapProvider,
                           SevenZipResolveMapProviderFactory> {
public:
  static const FactoryRow ROW;
};

/// Makes ZipFileStreamAdaptor for entries of ZIP archives; merit 1.0.
class ZipFileStreamAdaptorFactory
    : public PluginFactory<vrdx::StreamAdaptorFactory, ZipFileStreamAdaptor, ZipFileStreamAdaptorFactory> {
public:
  static const FactoryRow ROW;
};

/// Makes ZipFileResolveMapProvider for ZIP file URIs; merit 1.0.
class ZipFileResolveMapProviderFactory
    : public PluginFactory<vrdx::ResolveMapProviderFactory, ZipFileResolveMapProvider,
                           ZipFileResolveMapProviderFactory> {
public:
  static const FactoryRow ROW;
};

extern "C" {
/// Hands the five factories to \p manager, which owns them from then on.
VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager);
/// Does nothing: the manager deletes the factories.
VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager* manager);
/// 3.
VRD_API int getVersionMajor();
/// 3.
VRD_API int getVersionMinor();
}

#endif // VRD_ADAPTORS_ADAPTORSPLUGIN_H
