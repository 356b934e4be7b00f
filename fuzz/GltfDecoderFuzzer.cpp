//===- fuzz/GltfDecoderFuzzer.cpp - glTF and GLB assets into geometry ------===//
//
// Input: a mode byte (0: a ".gltf" JSON text, 1: a ".glb" container) and
// the bytes. The decoder and the resolve-map provider read the same bytes
// with no resolve map: the decoder's key is a "builtin:" one and the
// provider reads a memory URI, so no uri in the document reaches a file.
// Either gives its result or a standard exception; anything else, or a
// crash, is a finding.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/gltf/GLTFDecoder.h"
#include "codecs/gltf/GLTFResolveMapProvider.h"

#include "vrd/Init.h"
#include "vrd/ResolveMap.h"
#include "vrdx/Geometry.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <sstream>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vrd::Object* const core = vrd::init(nullptr, 0, vrd::LOG_NONE, nullptr);
  if (core == nullptr)
    __builtin_trap();
  if (size == 0)
    return 0;
  const bool binary = (data[0] & 1) != 0;
  const uint8_t* bytes = data + 1;
  const size_t count = size - 1;

  std::istringstream stream(std::string(reinterpret_cast<const char*>(bytes), count));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  try {
    gltf::GLTFDecoder().decode(results, stream, nullptr, binary ? L"builtin:fuzz.glb" : L"builtin:fuzz.gltf", nullptr,
                               warnings);
    if (results.size() != 1 || dynamic_cast<const vrdx::Geometry*>(results[0].get()) == nullptr)
      __builtin_trap();
  } catch (const std::exception&) {
  }

  try {
    const auto uri = vrdx::URIUtils::createMemoryURI(bytes, count, binary ? L".glb" : L".gltf");
    const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(gltf::GLTFResolveMapProvider().createResolveMap(uri));
    if (!map)
      __builtin_trap();
  } catch (const std::exception&) {
  }
  return 0;
}
