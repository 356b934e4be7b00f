//===- codecs/fbx/fbxio/AsciiWriter.h - ASCII FBX 7.4 ----------------------===//
#ifndef VRD_CODECS_FBX_FBXIO_ASCIIWRITER_H
#define VRD_CODECS_FBX_FBXIO_ASCIIWRITER_H

#include "codecs/fbx/fbxio/BinaryWriter.h"
#include "codecs/fbx/fbxio/Document.h"

#include <string>

namespace fbxio {

/// Writes the document as ASCII FBX 7.4 ("; FBX 7.4.0 project file").
/// Text cannot carry everything the binary form does: a binary object name
/// "name\x00\x01Class" is written "Class::name", quotes as "&quot;", R
/// bytes as base64, booleans as T and F, reals always with a point or an
/// exponent (F values as the text of their exact double), NaN as "nan".
void writeAsciiDocument(const Document& document, const ByteSink& sink);
std::string writeAsciiDocument(const Document& document);

} // namespace fbxio

#endif
