//===- codecs/alembic/abcio/Objects.cpp - Archive, objects and compounds --===//
#include "codecs/alembic/abcio/Objects.h"

#include "codecs/alembic/abcio/ArchiveWriter.h"
#include "codecs/alembic/abcio/Exception.h"

namespace abcio {
namespace {

// Wraps the writer's nodes in handles that pair a node with shared ownership of its archive.
// Creating a child goes through the parent's ArchiveWriter, which checks the name and the
// archive's state. A default-constructed handle has no node, and using it as a parent or asking it
// for its contents throws.
void requireValid(bool valid) {
  if (!valid)
    throw Exception("abcio: the handle is not bound to an archive");
}

} // namespace

OCompoundProperty::OCompoundProperty(const OCompoundProperty& parent, const std::string& name,
                                     const MetaData& metaData) {
  requireValid(parent.valid());
  mNode = parent.mArchive->addProperty(*parent.mNode, name, PropertyNode::Kind::Compound, Pod::Bool, 1, metaData);
  mArchive = parent.mArchive;
}

const std::string& OCompoundProperty::getName() const {
  requireValid(valid());
  return mNode->name;
}

OObject::OObject(const OObject& parent, const std::string& name, const MetaData& metaData) {
  requireValid(parent.valid());
  mNode = parent.mArchive->addObject(*parent.mNode, name, metaData);
  mArchive = parent.mArchive;
}

const std::string& OObject::getName() const {
  requireValid(valid());
  return mNode->name;
}

OCompoundProperty OObject::getProperties() const {
  requireValid(valid());
  OCompoundProperty properties;
  properties.mArchive = mArchive;
  // The node was created together with its object, so repeated calls give handles to the same
  // compound.
  properties.mNode = mNode->properties;
  return properties;
}

std::size_t OObject::getNumChildren() const {
  requireValid(valid());
  return mNode->children.size();
}

OArchive::OArchive(std::ostream& stream) : mArchive(std::make_shared<ArchiveWriter>(stream)) {}

OObject OArchive::getTop() const {
  OObject top;
  top.mArchive = mArchive;
  // The top object is a member of the writer, not a separate allocation. This aliasing pointer
  // refers to it while sharing ownership of the whole writer.
  top.mNode = std::shared_ptr<ObjectNode>(mArchive, &mArchive->top());
  return top;
}

void OArchive::close() {
  mArchive->close();
}

} // namespace abcio
