//===- fuzz/MultiPatchFuzzer.cpp - Shape-buffer MultiPatch records --------===//
//
// Input: a shape buffer. Reading gives a record or vrdx::StatusException 11;
// a record read writes back within its own size. Anything else, or a crash,
// is a finding.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/common/MultiPatchRecord.h"
#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const common::mpr::MultiPatchRecord record(stream);
    std::vector<uint8_t> bytes(record.getSize());
    if (record.write(bytes.data(), 0) > bytes.size())
      __builtin_trap();
  } catch (const vrdx::StatusException& e) {
    if (e.getStatus() != vrd::STATUS_FILE_READ_FAILED)
      __builtin_trap();
  }
  return 0;
}
