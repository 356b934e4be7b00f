//===- codecs/fbx/fbxio/Record.h - A named FBX record with its children ----===//
#ifndef VRD_CODECS_FBX_FBXIO_RECORD_H
#define VRD_CODECS_FBX_FBXIO_RECORD_H

#include "codecs/fbx/fbxio/Property.h"

#include <string>
#include <string_view>
#include <vector>

namespace fbxio {

/// One node of the record tree: a name, its properties and its children.
struct Record {
  std::string name;
  std::vector<Property> properties;
  std::vector<Record> children;

  Record() = default;
  explicit Record(std::string recordName, std::vector<Property> props = {}, std::vector<Record> kids = {})
      : name(std::move(recordName)), properties(std::move(props)), children(std::move(kids)) {}

  /// The first child with the given name, or null.
  const Record* child(std::string_view childName) const;
  Record* child(std::string_view childName);
  /// Every child with the given name, in file order.
  std::vector<const Record*> childrenNamed(std::string_view childName) const;
  /// Appends a child and answers it.
  Record& add(std::string childName, std::vector<Property> props = {});

  friend bool operator==(const Record& a, const Record& b);
  friend bool operator!=(const Record& a, const Record& b) { return !(a == b); }
};

} // namespace fbxio

#endif
