//===- codecs/fbx/fbxio/FormatRegistry.h - Reader and writer ids -----------===//
#ifndef VRD_CODECS_FBX_FBXIO_FORMATREGISTRY_H
#define VRD_CODECS_FBX_FBXIO_FORMATREGISTRY_H

#include <string_view>

namespace fbxio {

/// The ids of the formats by their descriptions: the reader "FBX (*.fbx)"
/// (either form, detected), the writers "FBX binary (*.fbx)" and "FBX ascii
/// (*.fbx)", and "FBX (*.fbx)" as a writer of the binary form. -1 for any
/// other description.
class FormatRegistry {
public:
  static constexpr int READER_FBX = 0;
  static constexpr int WRITER_BINARY = 0;
  static constexpr int WRITER_ASCII = 1;

  int findReaderIdByDescription(std::string_view description) const;
  int findWriterIdByDescription(std::string_view description) const;
};

} // namespace fbxio

#endif
