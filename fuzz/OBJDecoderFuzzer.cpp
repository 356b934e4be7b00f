//===- fuzz/OBJDecoderFuzzer.cpp - OBJ files and MTL libraries ------------===//
//
// Input: a mode byte (bit 0: an MTL library, else an OBJ file), then the
// text. Decoding gives one geometry (OBJ) or materials (MTL), or throws
// std::runtime_error (std::system_error for numbers) or the mesh builder's
// std::invalid_argument "VRDX mesh violation: ..."; anything else, or a
// crash, is a finding. The key has no scheme and there is no resolve map,
// so libraries and textures named by the text never reach a file.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/obj/MTLDecoder.h"
#include "codecs/obj/OBJDecoder.h"
#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrdx/Geometry.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Runtime {
  const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_FATAL, nullptr);
  ~Runtime() {
    if (handle != nullptr)
      handle->destroy();
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Materials need the built-in shader a started runtime installs; it is
  // shut down when the process ends.
  static const Runtime runtime;
  if (size < 1)
    return 0;
  const bool library = (data[0] & 1) != 0;
  ++data, --size;
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  try {
    if (library) {
      obj::MTLDecoder().decode(results, stream, nullptr, L"fuzz/lib.mtl", nullptr, warnings);
    } else {
      obj::OBJDecoder().decode(results, stream, nullptr, L"fuzz/house.obj", nullptr, warnings);
      if (results.size() != 1 || dynamic_cast<const vrdx::Geometry*>(results[0].get()) == nullptr)
        __builtin_trap();
    }
  } catch (const std::runtime_error&) {
  } catch (const std::invalid_argument& error) {
    if (std::string(error.what()).rfind("VRDX mesh violation: ", 0) != 0)
      __builtin_trap();
  }
  return 0;
}
