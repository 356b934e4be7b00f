//===- fuzz/EmbeddedResourcePathFuzzer.cpp - "/offset/size/name" resource paths ===//
//
// Input: a resource path as UTF-8 bytes (each byte one character). Parsing
// gives a range of non-negative numbers or vrdx::StatusException 30;
// anything else, or a crash, is a finding.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/common/EmbeddedResourcePath.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring path(data, data + size);
  try {
    const common::EmbeddedResourceRange range = common::parseEmbeddedResourcePath(path);
    if (range.offset < 0 || range.size < 0 || range.offset > INT32_MAX || range.size > INT32_MAX)
      __builtin_trap();
  } catch (const vrdx::StatusException& e) {
    if (e.getStatus() != vrd::STATUS_ILLEGAL_VALUE)
      __builtin_trap();
  }
  return 0;
}
