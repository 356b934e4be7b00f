//===- codecs/usd/usdio/Composition.h - Composed prims of an opened stage --===//
//
// What opening a stage builds: the layers it read, and one composed prim per
// namespace location with its opinions, strongest first. Each opinion is a
// prim spec of one layer together with the namespace mapping of the arc that
// brought it in (its site root and the composed path that root stands for),
// so paths authored in a referenced layer map onto the stage's namespace.
//
// Composition runs once, on the opening thread; afterwards the data is only
// read. Everything belongs to the one stage: no layer outlives it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_COMPOSITION_H
#define VRD_CODECS_USD_USDIO_COMPOSITION_H

#include "codecs/usd/usdio/Layer.h"
#include "codecs/usd/usdio/ResolverContext.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace usdio {

/// A layer read by a stage, with the identifier it was opened under.
struct StageLayer {
  std::string identifier;
  std::string resolvedPath;
  Layer layer;
};

/// One prim spec that contributes to a composed prim.
struct Opinion {
  const StageLayer* layer = nullptr;
  const PrimSpec* spec = nullptr;
  /// Where the arc's namespace starts in the layer, and the composed path
  /// it stands for; shared by every opinion the arc brings in.
  std::shared_ptr<const Path> siteRoot;
  std::shared_ptr<const Path> composedRoot;
};

struct ComposedPrimData {
  Path path;
  std::string name;
  const ComposedPrimData* parent = nullptr;
  std::vector<Opinion> opinions; ///< strongest first
  std::string typeName;
  Specifier specifier = Specifier::Over;
  bool active = true;  ///< this prim and every ancestor active
  bool defined = true; ///< def or class here and in every ancestor
  bool abstract = false;
  bool instance = false;
  bool instanceProxy = false;
  bool pseudoRoot = false;
  std::vector<std::unique_ptr<ComposedPrimData>> children; ///< in composed order
  std::vector<std::string> propertyNames;                  ///< dictionary order, then propertyOrder
};

/// Maps \p path authored under \p opinion's site root onto the stage's
/// namespace; other paths stay as they are.
Path mapToStage(const Path& path, const Opinion& opinion);

/// Everything an opened stage holds for reading.
struct ComposedStage {
  ResolverContext context;
  std::vector<std::unique_ptr<StageLayer>> layers; ///< layers[0] is the root layer
  std::unique_ptr<ComposedPrimData> pseudoRoot;
  std::unordered_map<std::string, const ComposedPrimData*> prims; ///< by path text
  std::vector<std::string> warnings;
};

/// Opens the root layer \p identifier through the primary resolver under
/// \p context and composes every prim. Throws usdio::Error when the root
/// layer cannot be opened or read; everything else becomes a warning.
std::unique_ptr<ComposedStage> composeStage(const std::string& identifier, const ResolverContext& context);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_COMPOSITION_H
