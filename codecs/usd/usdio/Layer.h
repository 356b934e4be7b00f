//===- codecs/usd/usdio/Layer.h - One layer: metadata and root prims ------===//
#ifndef VRD_CODECS_USD_USDIO_LAYER_H
#define VRD_CODECS_USD_USDIO_LAYER_H

#include "codecs/usd/usdio/Opinions.h"

#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace usdio {

struct SubLayer {
  std::string assetPath;
  LayerOffset layerOffset;
  bool operator==(const SubLayer& o) const { return assetPath == o.assetPath && layerOffset == o.layerOffset; }
};

struct Layer {
  std::string defaultPrim; ///< empty: none
  std::optional<double> metersPerUnit;
  std::string upAxis; ///< empty: none; else "Y" or "Z"
  std::vector<SubLayer> subLayers;
  std::optional<double> startTimeCode;
  std::optional<double> endTimeCode;
  std::optional<double> timeCodesPerSecond;
  std::optional<double> framesPerSecond;
  Dictionary customLayerData;
  std::string documentation;
  std::list<PrimSpec> rootPrims;

  PrimSpec* findRootPrim(const std::string& name);
  const PrimSpec* findRootPrim(const std::string& name) const;
  /// The prim spec at \p path (variant selections descend into the
  /// variant), null when there is none.
  PrimSpec* findPrim(const Path& path);
  const PrimSpec* findPrim(const Path& path) const;
  bool hasMetadata() const;

  bool operator==(const Layer& o) const;
  bool operator!=(const Layer& o) const { return !(*this == o); }
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_LAYER_H
