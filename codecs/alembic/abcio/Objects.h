//===- codecs/alembic/abcio/Objects.h - Archive, objects and compounds ----===//
//
// Handles onto one archive's tree: copies share the node, and every handle
// keeps the archive alive. OArchive::close() finishes the file and reports
// a failed stream; when the last handle goes without it, the archive is
// finished quietly (a failure then stays unreported, so writers close).
// Names are stored as given (UTF-8); an empty name or one a sibling already
// uses throws abcio::Exception and adds nothing.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ALEMBIC_ABCIO_OBJECTS_H
#define VRD_CODECS_ALEMBIC_ABCIO_OBJECTS_H

#include "codecs/alembic/abcio/MetaData.h"

#include <memory>
#include <ostream>
#include <string>

namespace abcio {

class ArchiveWriter;
struct ObjectNode;
struct PropertyNode;
class OObject;

class OCompoundProperty {
public:
  OCompoundProperty() = default;
  OCompoundProperty(const OCompoundProperty& parent, const std::string& name, const MetaData& metaData = {});

  const std::string& getName() const;
  bool valid() const { return mNode != nullptr; }

  std::shared_ptr<ArchiveWriter> mArchive;
  std::shared_ptr<PropertyNode> mNode;
};

class OObject {
public:
  OObject() = default;
  OObject(const OObject& parent, const std::string& name, const MetaData& metaData = {});

  const std::string& getName() const;
  OCompoundProperty getProperties() const;
  std::size_t getNumChildren() const;
  bool valid() const { return mNode != nullptr; }

  std::shared_ptr<ArchiveWriter> mArchive;
  std::shared_ptr<ObjectNode> mNode;
};

class OArchive {
public:
  /// Starts an Ogawa archive with empty archive metadata at the current
  /// position of \p stream, which must seek and outlive the archive.
  explicit OArchive(std::ostream& stream);

  OObject getTop() const;
  /// Lays out the archive and freezes the file; throws abcio::Exception
  /// when the stream fails or the archive is closed already.
  void close();

private:
  std::shared_ptr<ArchiveWriter> mArchive;
};

} // namespace abcio

#endif
