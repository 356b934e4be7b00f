//===- fuzz/LercFuzzer.cpp - LERC1 and LERC2 blobs through every reader ---===//
//
// Input: a blob. The describer and the decoder never throw and answer a
// result code 0-3; anything else, or a crash, is a finding.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "tests/codecs/lerc/LercFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!vrdtest::lercReadAll(data, size))
    __builtin_trap();
  return 0;
}
