//===- adaptors/ArchiveStreamAdaptors.h - Streams on archive items --------===//
#ifndef VRD_ADAPTORS_ARCHIVESTREAMADAPTORS_H
#define VRD_ADAPTORS_ARCHIVESTREAMADAPTORS_H

#include "adaptors/FileSystemAdaptor.h"

#include <memory>

/// Composite "qbx" or "sevenzip" URI around the URI of a ".qbx" or ".7z" file.
bool isSevenZipItemURI(const std::shared_ptr<vrdx::URI>& uri);

/// Composite "zip" URI around the URI of a ".zip" file.
bool isZipItemURI(const std::shared_ptr<vrdx::URI>& uri);

/// Opens an item of a rule package or 7z archive as an in-memory stream.
class SevenZipStreamAdaptor : public OwnedStreamAdaptor {
public:
  /// A new stream over a copy of the item's bytes. Throws
  /// std::invalid_argument "Could not read item ..." for a missing, empty or
  /// unreadable item and std::runtime_error "error while reading 7zip
  /// archive: ..." for a damaged or missing archive.
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override;
};

/// Opens an entry of a ZIP archive as an in-memory stream.
class ZipFileStreamAdaptor : public OwnedStreamAdaptor {
public:
  /// A new stream over a copy of the entry's bytes. Throws
  /// std::invalid_argument "Could not read item ..." when the entry cannot be
  /// read (the reason is logged).
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override;
};

#endif // VRD_ADAPTORS_ARCHIVESTREAMADAPTORS_H
