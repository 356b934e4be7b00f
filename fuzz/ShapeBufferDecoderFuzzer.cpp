//===- fuzz/ShapeBufferDecoderFuzzer.cpp - MultiPatch buffers into meshes ---===//
//
// Input: a shape buffer. Decoding gives one geometry (or none after a
// warning line), vrdx::StatusException 11 from the record reader, the
// decoder's refusal of a part range, or the mesh builder's refusal of what
// the record names; anything else, or a crash, is a finding. The key is a "builtin:" one, so that embedded
// textures fail to resolve without reaching the extension manager.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/shapebuffer/ShapeBufferDecoder.h"

#include "vrd/Init.h"
#include "vrd/Status.h"
#include "vrdx/Geometry.h"
#include "vrdx/StatusException.h"

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vrd::Object* const core = vrd::init(nullptr, 0, vrd::LOG_NONE, nullptr);
  if (core == nullptr)
    __builtin_trap();
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  try {
    shapebuffer::ShapeBufferDecoder().decode(results, stream, nullptr, L"builtin:fuzz.shapebuffer", nullptr, warnings);
    if (results.empty() ? warnings.empty() : dynamic_cast<const vrdx::Geometry*>(results[0].get()) == nullptr)
      __builtin_trap();
  } catch (const vrdx::StatusException& e) {
    if (e.getStatus() != vrd::STATUS_FILE_READ_FAILED)
      __builtin_trap();
  } catch (const std::exception& e) {
    if (std::strncmp(e.what(), "MultiPatchDecoder: invalid part ", 32) != 0 &&
        std::strncmp(e.what(), "VRDX mesh violation: ", 21) != 0)
      __builtin_trap();
  }
  return 0;
}
