//===- codecs/fbx/fbxio/Record.cpp - A named FBX record with its children --===//
#include "codecs/fbx/fbxio/Record.h"

namespace fbxio {

// Searches and extends the direct children of a record and compares whole trees recursively;
// lookups are linear and do not descend into grandchildren.
const Record* Record::child(std::string_view childName) const {
  for (const Record& record : children)
    if (record.name == childName)
      return &record;
  return nullptr;
}

Record* Record::child(std::string_view childName) {
  for (Record& record : children)
    if (record.name == childName)
      return &record;
  return nullptr;
}

std::vector<const Record*> Record::childrenNamed(std::string_view childName) const {
  std::vector<const Record*> found;
  for (const Record& record : children)
    if (record.name == childName)
      found.push_back(&record);
  return found;
}

// The reference points into the children vector, so another add() on the same parent may
// reallocate it and leave earlier references dangling.
Record& Record::add(std::string childName, std::vector<Property> props) {
  return children.emplace_back(std::move(childName), std::move(props));
}

bool operator==(const Record& a, const Record& b) {
  return a.name == b.name && a.properties == b.properties && a.children == b.children;
}

} // namespace fbxio
