//===- codecs/alembic/abcio/ArchiveWriter.h - State of one archive --------===//
//
// The object and property tree of one archive and the writer that lays it
// out. Samples go to the stream when they are set (equal samples of one POD
// and extent share one data block archive-wide); groups and headers follow
// when the archive is closed, children before their parents, then the root
// group, whose position is patched into the header before the frozen flag
// is set.
//
// Root group: archive version, library version, top object, archive
// metadata, time samplings, indexed metadata. Object group: its property
// compound, its children, then its children's headers and 32 bytes of
// hashes. Compound group: its properties, then their headers.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ALEMBIC_ABCIO_ARCHIVEWRITER_H
#define VRD_CODECS_ALEMBIC_ABCIO_ARCHIVEWRITER_H

#include "codecs/alembic/abcio/MetaData.h"
#include "codecs/alembic/abcio/OgawaStream.h"
#include "codecs/alembic/abcio/SampleKey.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace abcio {

/// The archive version this layout defines; readers refuse others.
inline constexpr std::int32_t kArchiveVersion = 0;
/// This layer's own version (0.1.0 as major * 10000 + minor * 100 + patch).
inline constexpr std::int32_t kLibraryVersion = 100;

enum class Pod : std::uint8_t {
  Bool = 0,
  UInt8 = 1,
  Int8 = 2,
  UInt16 = 3,
  Int16 = 4,
  UInt32 = 5,
  Int32 = 6,
  UInt64 = 7,
  Int64 = 8,
  Float16 = 9,
  Float32 = 10,
  Float64 = 11,
  String = 12,
};

struct PropertyNode {
  enum class Kind : std::uint8_t { Compound = 0, Scalar = 1, Array = 2 };
  Kind kind = Kind::Compound;
  std::string name;
  MetaData metaData;
  Pod pod = Pod::Bool;
  std::uint8_t extent = 1;
  std::vector<std::shared_ptr<PropertyNode>> children;
  std::vector<std::uint64_t> samplePositions;
  std::uint32_t sampleCount = 0;
  bool scalarLike = true;
};

struct ObjectNode {
  std::string name;
  MetaData metaData;
  std::shared_ptr<PropertyNode> properties = std::make_shared<PropertyNode>();
  std::vector<std::shared_ptr<ObjectNode>> children;
};

class ArchiveWriter {
public:
  explicit ArchiveWriter(std::ostream& stream);
  ~ArchiveWriter();

  ObjectNode& top() { return mTop; }

  /// Throws when the archive is closed or its stream failed.
  void checkOpen() const;
  std::shared_ptr<ObjectNode> addObject(ObjectNode& parent, const std::string& name, const MetaData& metaData);
  std::shared_ptr<PropertyNode> addProperty(PropertyNode& compound, const std::string& name, PropertyNode::Kind kind,
                                            Pod pod, std::uint8_t extent, const MetaData& metaData);

  /// Sets the one sample of \p property: \p count elements of \p bytes.
  /// String samples pass their NUL-terminated texts as \p bytes and their
  /// element count in \p count.
  void setSample(PropertyNode& property, const void* bytes, std::size_t byteCount, std::size_t count);

  /// Runs \p finisher when the archive closes, before anything is laid out.
  void atClose(std::function<void(ArchiveWriter&)> finisher);

  /// Lays out the tree and freezes the container; throws on failure.
  void close();
  bool closed() const { return mClosed; }

private:
  std::uint64_t writeSampleData(Pod pod, std::uint8_t extent, const void* bytes, std::size_t byteCount);
  std::uint64_t writeCompound(const PropertyNode& compound);
  std::uint64_t writeObject(const ObjectNode& object);
  void appendPropertyHeader(std::string& out, const PropertyNode& property);
  void appendObjectHeader(std::string& out, const ObjectNode& object);

  OgawaStream mStream;
  MetaDataIndex mMetaDataIndex;
  ObjectNode mTop;
  std::map<std::tuple<SampleDigest, std::uint64_t, Pod, std::uint8_t>, std::uint64_t> mWrittenSamples;
  std::vector<std::function<void(ArchiveWriter&)>> mFinishers;
  std::vector<std::uint64_t> mRootChildren;
  std::uint32_t mMaxSampleCount = 0;
  bool mClosed = false;
};

} // namespace abcio

#endif
