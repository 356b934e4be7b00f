//===- fuzz/UsdaReaderFuzzer.cpp - USDA text into the layer model and a stage ===//
//
// Input: the bytes of a layer. The reader gives a layer or throws
// usdio::Error; anything else, or a crash, is a finding. An accepted layer
// is written, read and written again and the two texts must be equal, so a
// value the reader let through that the writer spells differently shows
// too. Texts rather than layers are compared: a NaN in layer metadata
// never equals itself.
//
// Then the bytes are opened as a stage through a resolver that serves only
// that one layer, so its sublayers, references and payloads name itself or
// nothing: composition with cycles, missing layers and every arc the text
// can spell, walked to the end with every value read.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/usd/usdio/DefaultResolver.h"
#include "codecs/usd/usdio/PrimRange.h"
#include "codecs/usd/usdio/Stage.h"
#include "codecs/usd/usdio/UsdaReader.h"
#include "codecs/usd/usdio/UsdaWriter.h"
#include "codecs/usd/usdio/XformCache.h"

#include <memory>
#include <string>
#include <string_view>

namespace {

const char kIdentifier[] = "fuzz.usda";

// Serves the current input under one identifier; every other asset path
// anchors to itself and resolves to nothing.
class OneLayerResolver : public usdio::DefaultResolver {
public:
  std::string createIdentifier(const std::string& assetPath, const std::string&) const override {
    return assetPath == "./fuzz.usda" ? kIdentifier : assetPath;
  }
  std::string resolve(const std::string& assetPath) const override {
    return assetPath == kIdentifier ? assetPath : std::string();
  }
  std::shared_ptr<usdio::Asset> openAsset(const std::string& resolvedPath) const override {
    if (resolvedPath != kIdentifier)
      return nullptr;
    return std::make_shared<usdio::MemoryAsset>(current);
  }
  std::string current;
};

OneLayerResolver& resolver() {
  static const std::shared_ptr<OneLayerResolver> r = [] {
    auto made = std::make_shared<OneLayerResolver>();
    usdio::setPrimaryResolver(made);
    return made;
  }();
  return *r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  usdio::Layer layer;
  try {
    layer = usdio::UsdaReader::read(text, "fuzz.usda");
  } catch (const usdio::Error&) {
    return 0;
  }
  const std::string written = usdio::UsdaWriter::write(layer);
  if (usdio::UsdaWriter::write(usdio::UsdaReader::read(written, "again.usda")) != written)
    __builtin_trap();

  resolver().current.assign(text);
  std::unique_ptr<usdio::Stage> stage;
  try {
    stage = usdio::Stage::open(kIdentifier);
  } catch (const usdio::Error&) {
    // The layer read above; opening it again must not fail.
    __builtin_trap();
  }
  usdio::XformCache transforms(usdio::TimeCode::EarliestTime());
  for (const usdio::StagePrim& prim :
       usdio::PrimRange(stage->getPseudoRoot(), usdio::PrimPredicate::withInstanceProxies())) {
    transforms.getLocalToWorldTransform(prim);
    for (const std::string& name : prim.getPropertyNames()) {
      usdio::Value value;
      prim.getAttribute(name).get(value, usdio::TimeCode::EarliestTime());
      prim.getAttribute(name).getConnections();
      prim.getRelationship(name).getTargets();
    }
  }
  return 0;
}
