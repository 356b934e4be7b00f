//===- fuzz/ManifestFuzzer.cpp - ".resolvemap.xml" in both package kinds --===//
//
// Input: the bytes of a manifest. It is packed with two small items into a 7z
// package and into a ZIP archive, and each goes through its provider.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"
#include "PackageExercise.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vrdfuzz::ScratchFile sevenZip(".qbx");
  static const vrdfuzz::ScratchFile zip(".zip");
  const std::string_view manifest(reinterpret_cast<const char*>(data), size);
  const std::vector<std::pair<std::string, std::string_view>> items = {
      {".resolvemap.xml", manifest}, {"a.obj", "v 0 0 0\n"}, {"assets/tree.obj", "v 1 0 0\n"}};
  sevenZip.write(vrdfuzz::packArchive(vrdfuzz::PackageKind::SevenZip, items));
  vrdfuzz::exercisePackage(vrdfuzz::PackageKind::SevenZip, sevenZip.path());
  zip.write(vrdfuzz::packArchive(vrdfuzz::PackageKind::Zip, items));
  vrdfuzz::exercisePackage(vrdfuzz::PackageKind::Zip, zip.path());
  return 0;
}
