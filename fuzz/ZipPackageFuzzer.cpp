//===- fuzz/ZipPackageFuzzer.cpp - ZIP archives as files ------------------===//
//
// Input: the bytes of a ".zip" archive, written to a file of its own.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"
#include "PackageExercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vrdfuzz::ScratchFile file(".zip");
  file.write(std::string_view(reinterpret_cast<const char*>(data), size));
  vrdfuzz::exercisePackage(vrdfuzz::PackageKind::Zip, file.path());
  return 0;
}
