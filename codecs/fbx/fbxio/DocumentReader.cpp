//===- codecs/fbx/fbxio/DocumentReader.cpp - Either form of FBX by its bytes ===//
#include "codecs/fbx/fbxio/DocumentReader.h"

#include "codecs/fbx/fbxio/AsciiReader.h"
#include "codecs/fbx/fbxio/BinaryReader.h"
#include "codecs/fbx/fbxio/FormatError.h"

namespace fbxio {

// Chooses the reader from the first bytes, testing the exact binary magic before the looser ASCII
// check; readDocument then dispatches on the result.
FileForm detectForm(std::string_view bytes) {
  if (hasBinaryMagic(bytes))
    return FileForm::Binary;
  if (looksLikeAsciiFbx(bytes))
    return FileForm::Ascii;
  return FileForm::NotFbx;
}

Document readDocument(std::string_view bytes) {
  switch (detectForm(bytes)) {
  // Detection looks no further than the magic, so a truncated header or unsupported version is
  // reported by the reader.
  case FileForm::Binary: return readBinaryDocument(bytes);
  case FileForm::Ascii: return readAsciiDocument(bytes);
  case FileForm::NotFbx: break;
  }
  throw FormatError("the data is neither binary nor ASCII FBX");
}

} // namespace fbxio
