//===- codecs/fbx/fbxio/FormatRegistry.cpp - Reader and writer ids ---------===//
#include "codecs/fbx/fbxio/FormatRegistry.h"

namespace fbxio {

// Turns a format description into an id by exact text comparison, so other case or spacing gives
// -1.
int FormatRegistry::findReaderIdByDescription(std::string_view description) const {
  return description == "FBX (*.fbx)" ? READER_FBX : -1;
}

int FormatRegistry::findWriterIdByDescription(std::string_view description) const {
  // The plain description also selects binary; reader and writer ids overlap at 0.
  if (description == "FBX binary (*.fbx)" || description == "FBX (*.fbx)")
    return WRITER_BINARY;
  if (description == "FBX ascii (*.fbx)")
    return WRITER_ASCII;
  return -1;
}

} // namespace fbxio
