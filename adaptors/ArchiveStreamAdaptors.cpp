//===- adaptors/ArchiveStreamAdaptors.cpp - Streams on archive items ------===//
#include "adaptors/ArchiveStreamAdaptors.h"

#include "adaptors/SevenZipArchive.h"
#include "adaptors/URITests.h"
#include "adaptors/ZipArchive.h"

#include "util/StringConversion.h"
#include "vrdx/URI.h"

#include <sstream>
#include <stdexcept>

bool isSevenZipItemURI(const std::shared_ptr<vrdx::URI>& uri) {
  if (!uri->isComposite())
    return false;
  const std::wstring& scheme = uri->getScheme();
  if (scheme != vrdx::URI::SCHEME_QBX && scheme != getSevenZipScheme())
    return false;
  const std::shared_ptr<vrdx::URI> nested = uri->getNestedURI();
  return nested && isSevenZipFileURI(*nested);
}

bool isZipItemURI(const std::shared_ptr<vrdx::URI>& uri) {
  if (!uri->isComposite() || uri->getScheme() != vrdx::URI::SCHEME_ZIP)
    return false;
  const std::shared_ptr<vrdx::URI> nested = uri->getNestedURI();
  return nested && isZipFileURI(*nested);
}

// Reads the item that the URI's path names with \p read and answers a stream
// over its bytes.
template <typename Reader> static std::istream* openItem(const std::shared_ptr<vrdx::URI>& uri, Reader read) {
  // The interface is public: a URI without a valid archive URI ("zip:") may
  // come from anywhere, not only through the factory's test.
  std::shared_ptr<vrdx::URI> archive = uri->getNestedURI();
  if (archive && !archive->isValid())
    archive.reset();
  const std::wstring archivePath = archive ? nativePathOf(*archive) : std::wstring();
  const std::wstring itemPath = uri->getPath();
  // The path is "/" and the item's name; a URI ending at "!" names no item,
  // so the archive is not even opened for it.
  const std::string bytes = itemPath.empty() || !archive ? std::string() : read(archivePath, itemPath.substr(1));
  if (bytes.empty())
    throw std::invalid_argument(narrowPathOf(L"Could not read item '" + shownPathOf(itemPath) + L"' in archive '" +
                                             shownPathOf(archivePath) + L"'."));
  return new std::istringstream(bytes, std::ios::in | std::ios::binary);
}

std::istream* SevenZipStreamAdaptor::createStream(const std::shared_ptr<vrdx::URI>& uri) const {
  return openItem(uri, readSevenZipFileEntry);
}

std::istream* ZipFileStreamAdaptor::createStream(const std::shared_ptr<vrdx::URI>& uri) const {
  return openItem(uri, readZipFileEntry);
}
