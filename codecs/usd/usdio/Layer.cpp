//===- codecs/usd/usdio/Layer.cpp - One layer: metadata and root prims ----===//
#include "codecs/usd/usdio/Layer.h"

namespace usdio {

// Finds prim specs inside a single layer and compares layers field by field. findPrim starts among
// rootPrims and follows the path one element at a time through children and variants, giving null
// as soon as a step finds nothing. The const overloads cast away const to share the same search,
// which only reads.
PrimSpec* Layer::findRootPrim(const std::string& name) {
  for (PrimSpec& prim : rootPrims)
    if (prim.name == name)
      return &prim;
  return nullptr;
}

const PrimSpec* Layer::findRootPrim(const std::string& name) const {
  return const_cast<Layer*>(this)->findRootPrim(name);
}

PrimSpec* Layer::findPrim(const Path& path) {
  PrimSpec* current = nullptr;
  for (const Path::Element& e : path.elements()) {
    switch (e.kind) {
    case Path::ElementKind::Prim:
      current = current == nullptr ? findRootPrim(e.name) : current->findChild(e.name);
      break;
    case Path::ElementKind::VariantSelection: {
      // For /A{look=red}B the walk goes from A to the prim held by variant "red" of set "look",
      // then to its child B.
      PrimSpec* variantPrim = nullptr;
      for (VariantSetSpec& set : current->variantSets)
        if (set.name == e.name)
          for (VariantSpec& variant : set.variants)
            if (variant.name == e.variant)
              variantPrim = &variant.prim;
      current = variantPrim;
      break;
    }
    // Any other element kind names no prim, so such a path gives null, not the prim that owns it.
    default: return nullptr;
    }
    if (current == nullptr)
      return nullptr;
  }
  return current;
}

const PrimSpec* Layer::findPrim(const Path& path) const {
  return const_cast<Layer*>(this)->findPrim(path);
}

bool Layer::hasMetadata() const {
  // The optionals are tested for presence, so an authored start time of 0 still counts as
  // metadata.
  return !defaultPrim.empty() || metersPerUnit || !upAxis.empty() || !subLayers.empty() || startTimeCode ||
         endTimeCode || timeCodesPerSecond || framesPerSecond || !customLayerData.empty() || !documentation.empty();
}

bool Layer::operator==(const Layer& o) const {
  return defaultPrim == o.defaultPrim && metersPerUnit == o.metersPerUnit && upAxis == o.upAxis &&
         subLayers == o.subLayers && startTimeCode == o.startTimeCode && endTimeCode == o.endTimeCode &&
         timeCodesPerSecond == o.timeCodesPerSecond && framesPerSecond == o.framesPerSecond &&
         customLayerData == o.customLayerData && documentation == o.documentation && rootPrims == o.rootPrims;
}

} // namespace usdio
