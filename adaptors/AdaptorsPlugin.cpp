//===- adaptors/AdaptorsPlugin.cpp - Factories and entry points -----------===//
#include "adaptors/AdaptorsPlugin.h"

#include "adaptors/ArchiveStreamAdaptors.h"
#include "adaptors/FileSystemAdaptor.h"
#include "adaptors/ResolveMapProviders.h"
#include "adaptors/URITests.h"

#include "vrdx/ExtensionManager.h"
#include "vrdx/URI.h"

static const std::wstring FILE_SYSTEM_ID = L"com.ostrell.vrd.adaptors.FileSystemAdaptor";
static const std::wstring FILE_SYSTEM_NAME = L"File System Stream Adaptor";
static const std::wstring FILE_SYSTEM_DESCRIPTION = L"Resolves URIs on the file system.";
static const std::wstring SEVENZIP_ADAPTOR_ID = L"com.ostrell.vrd.adaptors.SevenZipStreamAdaptor";
static const std::wstring SEVENZIP_ADAPTOR_NAME = L"7ZIP StreamAdaptor";
static const std::wstring SEVENZIP_PROVIDER_ID = L"com.ostrell.vrd.adaptors.SevenZipResolveMapProvider";
static const std::wstring SEVENZIP_PROVIDER_NAME = L"7ZIP ResolveMapProvider";
static const std::wstring SEVENZIP_DESCRIPTION = L"Resolves URIs inside 7ZIP archives.";
static const std::wstring ZIP_ADAPTOR_ID = L"com.ostrell.vrd.adaptors.ZipFileStreamAdaptor";
static const std::wstring ZIP_ADAPTOR_NAME = L"ZIP File StreamAdaptor";
static const std::wstring ZIP_PROVIDER_ID = L"com.ostrell.vrd.adaptors.ZipFileResolveMapProvider";
static const std::wstring ZIP_PROVIDER_NAME = L"ZIP File ResolveMapProvider";
static const std::wstring ZIP_DESCRIPTION = L"Resolves URIs inside ZIP archives.";
static constexpr float SEVENZIP_MERIT = 2.0f;

vrdx::Extension* FileSystemAdaptorFactory::create() const {
  return new FileSystemAdaptor();
}
const std::wstring& FileSystemAdaptorFactory::getID() const {
  return FILE_SYSTEM_ID;
}
const std::wstring& FileSystemAdaptorFactory::getName() const {
  return FILE_SYSTEM_NAME;
}
const std::wstring& FileSystemAdaptorFactory::getDescription() const {
  return FILE_SYSTEM_DESCRIPTION;
}
bool FileSystemAdaptorFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return uri->getScheme() == vrdx::URI::SCHEME_UNC || uri->getScheme() == vrdx::URI::SCHEME_FILE;
}

vrdx::Extension* SevenZipStreamAdaptorFactory::create() const {
  return new SevenZipStreamAdaptor();
}
const std::wstring& SevenZipStreamAdaptorFactory::getID() const {
  return SEVENZIP_ADAPTOR_ID;
}
const std::wstring& SevenZipStreamAdaptorFactory::getName() const {
  return SEVENZIP_ADAPTOR_NAME;
}
const std::wstring& SevenZipStreamAdaptorFactory::getDescription() const {
  return SEVENZIP_DESCRIPTION;
}
float SevenZipStreamAdaptorFactory::getMerit() const {
  return SEVENZIP_MERIT;
}
bool SevenZipStreamAdaptorFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return isSevenZipItemURI(uri);
}

vrdx::Extension* SevenZipResolveMapProviderFactory::create() const {
  return new SevenZipResolveMapProvider();
}
const std::wstring& SevenZipResolveMapProviderFactory::getID() const {
  return SEVENZIP_PROVIDER_ID;
}
const std::wstring& SevenZipResolveMapProviderFactory::getName() const {
  return SEVENZIP_PROVIDER_NAME;
}
const std::wstring& SevenZipResolveMapProviderFactory::getDescription() const {
  return SEVENZIP_DESCRIPTION;
}
float SevenZipResolveMapProviderFactory::getMerit() const {
  return SEVENZIP_MERIT;
}
bool SevenZipResolveMapProviderFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return !uri->isComposite() && isSevenZipFileURI(*uri);
}

vrdx::Extension* ZipFileStreamAdaptorFactory::create() const {
  return new ZipFileStreamAdaptor();
}
const std::wstring& ZipFileStreamAdaptorFactory::getID() const {
  return ZIP_ADAPTOR_ID;
}
const std::wstring& ZipFileStreamAdaptorFactory::getName() const {
  return ZIP_ADAPTOR_NAME;
}
const std::wstring& ZipFileStreamAdaptorFactory::getDescription() const {
  return ZIP_DESCRIPTION;
}
bool ZipFileStreamAdaptorFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return isZipItemURI(uri);
}

vrdx::Extension* ZipFileResolveMapProviderFactory::create() const {
  return new ZipFileResolveMapProvider();
}
const std::wstring& ZipFileResolveMapProviderFactory::getID() const {
  return ZIP_PROVIDER_ID;
}
const std::wstring& ZipFileResolveMapProviderFactory::getName() const {
  return ZIP_PROVIDER_NAME;
}
const std::wstring& ZipFileResolveMapProviderFactory::getDescription() const {
  return ZIP_DESCRIPTION;
}
bool ZipFileResolveMapProviderFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return !uri->isComposite() && isZipFileURI(*uri);
}

extern "C" {

void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  manager->addFactory(FileSystemAdaptorFactory::instance());
  manager->addFactory(SevenZipStreamAdaptorFactory::instance());
  manager->addFactory(SevenZipResolveMapProviderFactory::instance());
  manager->addFactory(ZipFileStreamAdaptorFactory::instance());
  manager->addFactory(ZipFileResolveMapProviderFactory::instance());
}

void unregisterExtensionFactories() {}

static int getVersion() {
  return 3;
}

int getVersionMajor() {
  return getVersion();
}

int getVersionMinor() {
  return getVersion();
}
}
