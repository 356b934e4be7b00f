//===- fuzz/SevenZipPackageFuzzer.cpp - Rule packages (7z) as files -------===//
//
// Input: the bytes of a ".qbx" rule package, written to a file of its own.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"
#include "PackageExercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vrdfuzz::ScratchFile file(".qbx");
  file.write(std::string_view(reinterpret_cast<const char*>(data), size));
  vrdfuzz::exercisePackage(vrdfuzz::PackageKind::SevenZip, file.path());
  return 0;
}
