//===- adaptors/FileSystemAdaptor.h - Streams on plain files --------------===//
#ifndef VRD_ADAPTORS_FILESYSTEMADAPTOR_H
#define VRD_ADAPTORS_FILESYSTEMADAPTOR_H

#include "vrdx/StreamAdaptor.h"

/// Base of the plug-in's stream adaptors: their streams are plain objects
/// that are deleted when given back.
class OwnedStreamAdaptor : public vrdx::StreamAdaptor {
public:
  /// Deletes \p stream (closing a file stream); null does nothing.
  void destroyStream(std::istream* stream) const override;
};

/// Opens "file" and "unc" URIs as input file streams.
class FileSystemAdaptor : public OwnedStreamAdaptor {
public:
  /// A new binary input file stream on the URI's file, in a failed state when
  /// the path exists but cannot be read (a folder). Throws
  /// std::invalid_argument when the path does not exist.
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override;
};

#endif // VRD_ADAPTORS_FILESYSTEMADAPTOR_H
