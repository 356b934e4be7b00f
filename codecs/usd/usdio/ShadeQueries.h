//===- codecs/usd/usdio/ShadeQueries.h - Reading materials and shaders ----===//
//
// The reading calls of the shading schemas, beside ShadeAuthoring's writing
// ones: shader ids, inputs and outputs and their connected sources, the
// surface of a material followed through node-graph outputs, and the
// material bound to a prim.
//
// Bound material: for the purpose asked ("preview"), then for all purposes,
// the walk goes from the prim up its ancestors. At each prim a collection
// binding whose collection holds the prim is looked at before the direct
// binding; the nearest binding wins unless an ancestor's binding is
// "strongerThanDescendants". A binding counts only when it targets a
// Material. A GeomSubset is a prim like any other here: its own binding,
// else its mesh's and the mesh's ancestors'.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_SHADEQUERIES_H
#define VRD_CODECS_USD_USDIO_SHADEQUERIES_H

#include "codecs/usd/usdio/StagePrim.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace usdio {

enum class SourceType { Invalid, Output, Input };

struct ConnectedSource {
  StagePrim source;
  std::string sourceName; ///< without "outputs:" or "inputs:"
  SourceType sourceType = SourceType::Invalid;
};

/// The uniform token "info:id"; empty when unauthored.
std::string getShaderId(const StagePrim& shader);
/// "inputs:<name>"; invalid when the prim has none.
Attribute getInput(const StagePrim& prim, const std::string& name);
/// "outputs:<name>"; invalid when the prim has none.
Attribute getOutput(const StagePrim& prim, const std::string& name);
std::vector<Attribute> getInputs(const StagePrim& prim);
std::vector<Attribute> getOutputs(const StagePrim& prim);
bool isInput(const Attribute& attribute);
bool isOutput(const Attribute& attribute);
/// The first connection of \p attribute whose prim exists and whose
/// property is an input or an output; false when there is none.
bool getConnectedSource(const Attribute& attribute, ConnectedSource& out);
bool hasConnectedSource(const Attribute& attribute);
/// A material's interface input \p name ("inputs:<name>" on the material).
Attribute getInterfaceInput(const StagePrim& material, const std::string& name);

/// The shader behind the material's surface output for \p renderContext
/// (empty: the universal one; otherwise "outputs:<context>:surface" first),
/// followed through node-graph outputs; invalid when none is connected.
/// \p sourceName, when given, receives the shader output's name.
StagePrim computeSurfaceSource(const StagePrim& material, const std::string& renderContext = std::string(),
                               std::string* sourceName = nullptr);

/// Which prims a collection holds: its includes with their descendants
/// (expansion rule "expandPrims" or "expandPrimsAndProperties") or only
/// themselves ("explicitOnly"), minus its excludes, the nearest of the two
/// deciding; included collections count with their members.
class CollectionMembershipQuery {
public:
  CollectionMembershipQuery() = default;
  /// The collection \p collectionPath ("/P.collection:name") of \p stage.
  CollectionMembershipQuery(const Stage& stage, const Path& collectionPath, int depth = 0);
  bool isPathIncluded(const Path& path) const;
  bool isValid() const { return mValid; }

private:
  bool mValid = false;
  bool mExplicitOnly = false;
  bool mIncludeRoot = false;
  std::vector<Path> mIncludes;
  std::vector<Path> mExcludes;
  std::vector<std::shared_ptr<CollectionMembershipQuery>> mIncluded;
};

/// The collection memberships of one decode, each computed once.
class CollectionQueryCache {
public:
  const CollectionMembershipQuery& get(const Stage& stage, const Path& collectionPath);

private:
  std::unordered_map<std::string, std::unique_ptr<CollectionMembershipQuery>> mQueries;
};

/// The binding relationships of each prim, read once.
class BindingsCache {
public:
  struct CollectionBinding {
    std::string purpose; ///< empty: all purposes
    Relationship relationship;
    Path collection;
    Path material;
  };
  struct Bindings {
    std::vector<std::pair<std::string, Relationship>> direct; ///< purpose, relationship
    std::vector<CollectionBinding> collections;               ///< in property order
  };
  const Bindings& get(const StagePrim& prim);

private:
  std::unordered_map<const ComposedPrimData*, Bindings> mBindings;
};

/// The material bound to \p prim for \p purpose ("preview"; empty: all
/// purposes only); invalid when none is. \p winning, when given, receives
/// the binding relationship that decided.
StagePrim computeBoundMaterial(const StagePrim& prim, BindingsCache& bindings, CollectionQueryCache& collections,
                               const std::string& purpose, Relationship* winning = nullptr);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_SHADEQUERIES_H
