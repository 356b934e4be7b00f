//===- codecs/alembic/abcio/ArchiveWriter.cpp - State of one archive ------===//
#include "codecs/alembic/abcio/ArchiveWriter.h"

#include "codecs/alembic/abcio/Exception.h"

#include <algorithm>

namespace abcio {
namespace {

// Keeps the object and property tree of one archive in memory while sample bytes go straight to
// the stream. addObject, addProperty and setSample first check that the archive is open, then
// change the nodes. close() runs the finishers, after which writeObject and writeCompound recurse
// through the tree, and the position returned for a child goes into its parent's group. The header
// helpers fill mMetaDataIndex as they run, so it can be serialised once the last header is
// written.
std::uint32_t sizeHintOf(std::uint64_t largest) {
  if (largest < 256)
    return 0;
  if (largest < 65536)
    return 1;
  return 2;
}

// The casts drop high bits silently, so the hint must come from a maximum that covers this value.
// With hint 1, 300 becomes the two bytes 2C 01.
void appendSized(std::string& out, std::uint32_t hint, std::uint64_t value) {
  if (hint == 0)
    appendU8(out, static_cast<std::uint8_t>(value));
  else if (hint == 1)
    appendU16(out, static_cast<std::uint16_t>(value));
  else
    appendU32(out, static_cast<std::uint32_t>(value));
}

std::string quoted(const std::string& name) {
  return "\"" + name + "\"";
}

} // namespace

// mStream has already written the container header here. The two version blocks must be the first
// two root children, so their positions wait in mRootChildren until close().
ArchiveWriter::ArchiveWriter(std::ostream& stream) : mStream(stream) {
  std::string version;
  appendU32(version, static_cast<std::uint32_t>(kArchiveVersion));
  mRootChildren.push_back(mStream.writeData(version));
  std::string library;
  appendU32(library, static_cast<std::uint32_t>(kLibraryVersion));
  mRootChildren.push_back(mStream.writeData(library));
}

ArchiveWriter::~ArchiveWriter() {
  // The last handle went without close(): finish the archive as far as the
  // stream allows. Failures cannot be reported from here; close() reports them.
  if (!mClosed && !mStream.failed()) {
    // An exception leaving a destructor would end the program.
    try {
      close();
    } catch (const std::exception&) {
    }
  }
}

void ArchiveWriter::checkOpen() const {
  if (mClosed)
    throw Exception("abcio: the archive is closed");
  if (mStream.failed())
    throw Exception("abcio: the archive's output stream failed");
}

std::shared_ptr<ObjectNode> ArchiveWriter::addObject(ObjectNode& parent, const std::string& name,
                                                     const MetaData& metaData) {
  checkOpen();
  if (name.empty())
    throw Exception("abcio: an object needs a name (child of " + quoted(parent.name) + ")");
  // Names are compared byte for byte against the siblings alone, before a node is made, so a
  // refusal leaves the tree as it was.
  for (const auto& child : parent.children)
    if (child->name == name)
      throw Exception("abcio: the object name " + quoted(name) + " is already used by a sibling");
  auto object = std::make_shared<ObjectNode>();
  object->name = name;
  object->metaData = metaData;
  parent.children.push_back(object);
  return object;
}

// For a compound, pod and extent are stored but do not reach its header.
std::shared_ptr<PropertyNode> ArchiveWriter::addProperty(PropertyNode& compound, const std::string& name,
                                                         PropertyNode::Kind kind, Pod pod, std::uint8_t extent,
                                                         const MetaData& metaData) {
  checkOpen();
  if (name.empty())
    throw Exception("abcio: a property needs a name (in compound " + quoted(compound.name) + ")");
  for (const auto& child : compound.children)
    if (child->name == name)
      throw Exception("abcio: the property name " + quoted(name) + " is already used in compound " +
                      quoted(compound.name));
  auto property = std::make_shared<PropertyNode>();
  property->kind = kind;
  property->name = name;
  property->pod = pod;
  property->extent = extent;
  property->metaData = metaData;
  compound.children.push_back(property);
  return property;
}

std::uint64_t ArchiveWriter::writeSampleData(Pod pod, std::uint8_t extent, const void* bytes, std::size_t byteCount) {
  // Empty samples share the bare data flag; no digest or block is written for them.
  if (byteCount == 0)
    return kOgawaDataFlag;
  const SampleDigest digest = digestSample(bytes, byteCount);
  // Type and extent belong to the key, so equal bytes set as Int32 and as Float32 get separate
  // blocks. Content is matched by digest and length, without reading back what was written.
  const auto key = std::make_tuple(digest, static_cast<std::uint64_t>(byteCount), pod, extent);
  const auto found = mWrittenSamples.find(key);
  if (found != mWrittenSamples.end())
    return found->second;
  // The digest precedes the bytes inside the same block, so the block's size is the sum of both.
  const std::uint64_t position = mStream.writeData({{digest.data(), digest.size()}, {bytes, byteCount}});
  mWrittenSamples.emplace(key, position);
  return position;
}

void ArchiveWriter::setSample(PropertyNode& property, const void* bytes, std::size_t byteCount, std::size_t count) {
  checkOpen();
  if (property.kind == PropertyNode::Kind::Compound)
    throw Exception("abcio: the compound " + quoted(property.name) + " holds no samples");
  if (property.sampleCount != 0)
    throw Exception("abcio: the property " + quoted(property.name) + " already has its sample");
  property.samplePositions.push_back(writeSampleData(property.pod, property.extent, bytes, byteCount));
  if (property.kind == PropertyNode::Kind::Array) {
    // Decides between type 3 (one element) and type 2 in the property header.
    property.scalarLike = count == 1;
    // One-dimensional samples keep their element count implicit, except
    // strings, whose byte count does not give it.
    if (property.pod == Pod::String) {
      // The texts "a", "bc" and "" take 6 bytes with their NULs, which does not reveal the count
      // of 3. The count is written even when it is 0.
      std::string dimensions;
      appendU64(dimensions, count);
      property.samplePositions.push_back(mStream.writeData(dimensions));
    } else {
      property.samplePositions.push_back(kOgawaDataFlag);
    }
  }
  property.sampleCount = 1;
  mMaxSampleCount = std::max<std::uint32_t>(mMaxSampleCount, 1);
}

// Finishers run in the order they were added, while the archive is still open, so they may add
// nodes and set samples. One that owns a handle to this archive keeps it alive until close() drops
// the finisher, so the destructor cannot do the closing in that case.
void ArchiveWriter::atClose(std::function<void(ArchiveWriter&)> finisher) {
  mFinishers.push_back(std::move(finisher));
}

// The info word holds the type in bits 0-1, the size hint in bits 2-3, the POD from bit 4, the
// extent from bit 12 and the metadata index from bit 20. A Float32 scalar of extent 3 with a short
// name and no metadata gives 0x3CA1.
void ArchiveWriter::appendPropertyHeader(std::string& out, const PropertyNode& property) {
  const std::string metaData = serializeMetaData(property.metaData);
  const std::uint8_t metaDataIndex = mMetaDataIndex.indexOf(metaData);
  // One hint sets the width of the count and length fields in this header, so the largest of them
  // decides. A 5-byte name beside 300 bytes of inline metadata gets hint 1, and its own length
  // then takes two bytes too.
  std::uint64_t largest = property.name.size();
  if (metaDataIndex == 0xff)
    largest = std::max<std::uint64_t>(largest, metaData.size());
  std::uint32_t info = 0;
  if (property.kind != PropertyNode::Kind::Compound) {
    largest = std::max<std::uint64_t>(largest, property.sampleCount);
    std::uint32_t type = property.kind == PropertyNode::Kind::Scalar ? 1 : 2;
    // scalarLike starts out true, so an array whose sample was not set is also written as type 3,
    // with a sample count of 0.
    if (property.kind == PropertyNode::Kind::Array && property.scalarLike)
      type = 3;
    info |= type;
    info |= static_cast<std::uint32_t>(property.pod) << 4;
    // One static sample: first and last changed index are both 0, which
    // the layout stores as a flag alone; time sampling 0 is not stored.
    info |= 0x800;
    info |= 0x400;
    info |= static_cast<std::uint32_t>(property.extent) << 12;
  }
  const std::uint32_t hint = sizeHintOf(largest);
  info |= hint << 2;
  info |= static_cast<std::uint32_t>(metaDataIndex) << 20;
  appendU32(out, info);
  if (property.kind != PropertyNode::Kind::Compound)
    appendSized(out, hint, property.sampleCount);
  appendSized(out, hint, property.name.size());
  out += property.name;
  if (metaDataIndex == 0xff) {
    appendSized(out, hint, metaData.size());
    out += metaData;
  }
}

// Unlike property headers, the lengths here have a fixed width of 32 bits and need no hint.
void ArchiveWriter::appendObjectHeader(std::string& out, const ObjectNode& object) {
  appendU32(out, static_cast<std::uint32_t>(object.name.size()));
  out += object.name;
  const std::string metaData = serializeMetaData(object.metaData);
  const std::uint8_t metaDataIndex = mMetaDataIndex.indexOf(metaData);
  appendU8(out, metaDataIndex);
  if (metaDataIndex == 0xff) {
    appendU32(out, static_cast<std::uint32_t>(metaData.size()));
    out += metaData;
  }
}

// Children are written first because the group needs their positions. A leaf becomes a group of
// its sample positions: one for a scalar, two for an array, and position 0 if it has no sample. An
// empty compound gets no header block and is itself position 0.
std::uint64_t ArchiveWriter::writeCompound(const PropertyNode& compound) {
  std::vector<std::uint64_t> children;
  children.reserve(compound.children.size() + 1);
  for (const auto& property : compound.children) {
    if (property->kind == PropertyNode::Kind::Compound)
      children.push_back(writeCompound(*property));
    else
      children.push_back(mStream.writeGroup(property->samplePositions));
  }
  if (!compound.children.empty()) {
    std::string headers;
    // Same order as the loop above: a header belongs to the child at the same place in the group.
    for (const auto& property : compound.children)
      appendPropertyHeader(headers, *property);
    children.push_back(mStream.writeData(headers));
  }
  return mStream.writeGroup(children);
}

std::uint64_t ArchiveWriter::writeObject(const ObjectNode& object) {
  std::vector<std::uint64_t> children;
  children.reserve(object.children.size() + 2);
  // The property compound keeps slot 0 even when it is empty and its position is 0, so child
  // objects start at slot 1. An object with two children yields four entries.
  children.push_back(writeCompound(*object.properties));
  for (const auto& child : object.children)
    children.push_back(writeObject(*child));
  std::string headers;
  for (const auto& child : object.children)
    appendObjectHeader(headers, *child);
  // The properties' and the children's hashes: readers only pass them on,
  // and this layer leaves them zero.
  headers.append(32, '\0');
  children.push_back(mStream.writeData(headers));
  return mStream.writeGroup(children);
}

void ArchiveWriter::close() {
  checkOpen();
  // Moved to a local so that a finisher calling atClose() cannot invalidate the loop.
  auto finishers = std::move(mFinishers);
  mFinishers.clear();
  for (auto& finisher : finishers)
    finisher(*this);
  std::vector<std::uint64_t> root = mRootChildren;
  root.push_back(writeObject(mTop));
  // The top object is nobody's child and gets no object header, so its metadata needs a block of
  // its own.
  root.push_back(mStream.writeData(serializeMetaData(mTop.metaData)));
  std::string timeSamplings;
  // A 24-byte block describing the single time sampling: the highest sample count (0 if no sample
  // was set), the step 1.0, the number of stored times and the one time 0.0.
  appendU32(timeSamplings, mMaxSampleCount);
  appendF64(timeSamplings, 1.0);
  appendU32(timeSamplings, 1);
  appendF64(timeSamplings, 0.0);
  root.push_back(mStream.writeData(timeSamplings));
  // Has to follow writeObject(), which is still adding texts to the index.
  root.push_back(mStream.writeData(mMetaDataIndex.serialize()));
  mStream.freeze(mStream.writeGroup(root));
  // Set once freezing has succeeded; if a step above throws, the archive does not count as closed.
  mClosed = true;
}

} // namespace abcio
