//===- fuzz/ColladaDecoderFuzzer.cpp - COLLADA documents into geometry -----===//
//
// Input: the bytes of a ".dae" document. The repair pass and the decoder
// (loader, import writer, extra attributes) read them with no resolve map,
// under a "builtin:" key, with libxml2's external entities refused as the
// plug-in's registration refuses them. The decoder gives one geometry or a
// standard exception; anything else, or a crash, is a finding.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/collada/ColladaDecoder.h"
#include "codecs/collada/ColladaRepair.h"

#include "vrd/Init.h"
#include "vrdx/Geometry.h"

#include <libxml/parser.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
  return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vrd::Object* const core = [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(&refuseExternalEntity);
    return vrd::init(nullptr, 0, vrd::LOG_NONE, nullptr);
  }();
  if (core == nullptr)
    __builtin_trap();
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The repairs on their own, with fixed ids: any text in, a text out.
  std::string repaired = text;
  collada::repairTextureReferences(repaired, [] { return std::string("fuzz"); });
  collada::repairNegativeTriangleIndices(repaired);

  std::istringstream stream(text);
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  try {
    collada::ColladaDecoder().decode(results, stream, nullptr, L"builtin:fuzz.dae", nullptr, warnings);
    if (results.size() != 1 || dynamic_cast<const vrdx::Geometry*>(results[0].get()) == nullptr)
      __builtin_trap();
  } catch (const std::exception&) {
  }
  return 0;
}
