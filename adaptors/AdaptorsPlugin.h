//===- adaptors/AdaptorsPlugin.h - Factories and entry points -------------===//
#ifndef VRD_ADAPTORS_ADAPTORSPLUGIN_H
#define VRD_ADAPTORS_ADAPTORSPLUGIN_H

#include "vrd/Export.h"
#include "vrdx/ResolveMapProviderFactory.h"
#include "vrdx/Singleton.h"
#include "vrdx/StreamAdaptorFactory.h"

#include <memory>
#include <string>

namespace vrdx {
class ExtensionManager;
}

/// Makes FileSystemAdaptor for "file" and "unc" URIs.
class FileSystemAdaptorFactory : public vrdx::StreamAdaptorFactory, public vrdx::Singleton<FileSystemAdaptorFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;
};

/// Makes SevenZipStreamAdaptor for items of rule packages and 7z archives.
class SevenZipStreamAdaptorFactory : public vrdx::StreamAdaptorFactory,
                                     public vrdx::Singleton<SevenZipStreamAdaptorFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  /// 2.0.
  float getMerit() const override;
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;
};

/// Makes SevenZipResolveMapProvider for rule package and 7z file URIs.
class SevenZipResolveMapProviderFactory : public vrdx::ResolveMapProviderFactory,
                                          public vrdx::Singleton<SevenZipResolveMapProviderFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  /// 2.0.
  float getMerit() const override;
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;
};

/// Makes ZipFileStreamAdaptor for entries of ZIP archives.
class ZipFileStreamAdaptorFactory : public vrdx::StreamAdaptorFactory,
                                    public vrdx::Singleton<ZipFileStreamAdaptorFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;
};

/// Makes ZipFileResolveMapProvider for ZIP file URIs.
class ZipFileResolveMapProviderFactory : public vrdx::ResolveMapProviderFactory,
                                         public vrdx::Singleton<ZipFileResolveMapProviderFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;
};

extern "C" {
/// Hands the five factories to \p manager, which owns them from then on.
VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager);
/// Does nothing: the manager deletes the factories.
VRD_API void unregisterExtensionFactories();
/// 3.
VRD_API int getVersionMajor();
/// 3.
VRD_API int getVersionMinor();
}

#endif // VRD_ADAPTORS_ADAPTORSPLUGIN_H
