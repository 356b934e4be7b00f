//===- codecs/fbx/fbxio/Document.cpp - The record tree of one FBX file -----===//
#include "codecs/fbx/fbxio/Document.h"

namespace fbxio {

const Record* Document::record(std::string_view name) const {
  for (const Record& r : records)
    if (r.name == name)
      return &r;
  return nullptr;
}

} // namespace fbxio
