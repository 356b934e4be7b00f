//===- fuzz/FbxReaderFuzzer.cpp - FBX files, binary and ASCII --------------===//
//
// Input: the bytes of a file. The reader gives a record tree or throws its
// FormatError; the Video scan of the same bytes gives entries or throws the
// same. Anything else, or a crash, is a finding. An accepted tree is
// written back in both forms and the binary form read again, so a value the
// reader let through that the writer cannot take shows too.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/fbx/fbxio/AsciiWriter.h"
#include "codecs/fbx/fbxio/BinaryReader.h"
#include "codecs/fbx/fbxio/BinaryWriter.h"
#include "codecs/fbx/fbxio/DocumentReader.h"
#include "codecs/fbx/fbxio/FormatError.h"
#include "codecs/fbx/fbxio/VideoScan.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t contentBytes = 0;
  try {
    fbxio::scanVideos(bytes, [&contentBytes](const fbxio::VideoEntry& entry) { contentBytes += entry.content.size(); });
  } catch (const fbxio::FormatError&) {
  }
  fbxio::Document document;
  try {
    document = fbxio::readDocument(bytes);
  } catch (const fbxio::FormatError&) {
    return 0;
  }
  (void)fbxio::writeAsciiDocument(document);
  const std::string binary = fbxio::writeBinaryDocument(document);
  if (!(fbxio::readBinaryDocument(binary).records == document.records))
    __builtin_trap();
  return 0;
}
