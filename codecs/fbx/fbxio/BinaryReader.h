//===- codecs/fbx/fbxio/BinaryReader.h - Binary FBX 7.1 to 7.7 -------------===//
#ifndef VRD_CODECS_FBX_FBXIO_BINARYREADER_H
#define VRD_CODECS_FBX_FBXIO_BINARYREADER_H

#include "codecs/fbx/fbxio/Document.h"

#include <string_view>

namespace fbxio {

/// True when the bytes start with the binary magic.
bool hasBinaryMagic(std::string_view bytes);

/// Reads a whole binary file. Every end offset, count and length is checked
/// against the bytes really present before use, and nothing is allocated
/// from a declared size. Throws FormatError naming the fault and its offset;
/// versions outside 7100 to 7700 are refused the same way. The footer is
/// not required (writers differ in it).
Document readBinaryDocument(std::string_view bytes);

} // namespace fbxio

#endif
