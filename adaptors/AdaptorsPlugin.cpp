//===- adaptors/AdaptorsPlugin.cpp - Factories and entry points -----------===//
#include "adaptors/AdaptorsPlugin.h"

#include "adaptors/SevenZipArchive.h"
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
static constexpr float DEFAULT_MERIT = 1.0f;
static constexpr float SEVENZIP_MERIT = 2.0f;

static bool isFileSystemURI(const std::shared_ptr<vrdx::URI>& uri) {
  return isFileOrUNC(*uri);
}

static bool isSevenZipPackageURI(const std::shared_ptr<vrdx::URI>& uri) {
  return !uri->isComposite() && isSevenZipFileURI(*uri);
}

static bool isZipPackageURI(const std::shared_ptr<vrdx::URI>& uri) {
  return !uri->isComposite() && isZipFileURI(*uri);
}

const FactoryRow FileSystemAdaptorFactory::ROW = {FILE_SYSTEM_ID, FILE_SYSTEM_NAME, FILE_SYSTEM_DESCRIPTION,
                                                  DEFAULT_MERIT, isFileSystemURI};
const FactoryRow SevenZipStreamAdaptorFactory::ROW = {SEVENZIP_ADAPTOR_ID, SEVENZIP_ADAPTOR_NAME, SEVENZIP_DESCRIPTION,
                                                      SEVENZIP_MERIT, isSevenZipItemURI};
const FactoryRow SevenZipResolveMapProviderFactory::ROW = {SEVENZIP_PROVIDER_ID, SEVENZIP_PROVIDER_NAME,
                                                           SEVENZIP_DESCRIPTION, SEVENZIP_MERIT, isSevenZipPackageURI};
const FactoryRow ZipFileStreamAdaptorFactory::ROW = {ZIP_ADAPTOR_ID, ZIP_ADAPTOR_NAME, ZIP_DESCRIPTION, DEFAULT_MERIT,
                                                     isZipItemURI};
const FactoryRow ZipFileResolveMapProviderFactory::ROW = {ZIP_PROVIDER_ID, ZIP_PROVIDER_NAME, ZIP_DESCRIPTION,
                                                          DEFAULT_MERIT, isZipPackageURI};

extern "C" {

void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  manager->addFactory(FileSystemAdaptorFactory::instance());
  manager->addFactory(SevenZipStreamAdaptorFactory::instance());
  manager->addFactory(SevenZipResolveMapProviderFactory::instance());
  manager->addFactory(ZipFileStreamAdaptorFactory::instance());
  manager->addFactory(ZipFileResolveMapProviderFactory::instance());
}

// The factories are deleted by the manager; what is left is the archive the
// 7z reader keeps open.
void unregisterExtensionFactories(vrdx::ExtensionManager* /*manager*/) {
  closeSevenZipArchives();
}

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
