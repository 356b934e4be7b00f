//===- codecs/usd/usdio/Stage.h - Stages for authoring and for reading ----===//
//
// The authoring half of a stage: one root layer, edited through prims, saved
// to the file it was created for. The reading half: a stage opened from a
// root layer, its sublayers, references, payloads, inherits, specializes and
// variants composed at once (every payload loaded), read through StagePrim
// handles. A stage keeps no process-wide registry and takes no lock; the
// layers it reads belong to it alone. An opened stage keeps its resolver
// context and binds it for every resolution it makes later.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_STAGE_H
#define VRD_CODECS_USD_USDIO_STAGE_H

#include "codecs/usd/usdio/Layer.h"
#include "codecs/usd/usdio/ResolverContext.h"
#include "codecs/usd/usdio/StagePrim.h"

#include <memory>
#include <string>

namespace usdio {

/// A prim spec of a stage's root layer with its path; invalid when the
/// stage has no prim there. Valid until the prim's parent loses it.
class Prim {
public:
  Prim() = default;
  Prim(PrimSpec* spec, Path path) : mSpec(spec), mPath(std::move(path)) {}

  bool isValid() const { return mSpec != nullptr; }
  explicit operator bool() const { return isValid(); }
  const Path& getPath() const { return mPath; }
  /// Throws std::logic_error on an invalid prim.
  PrimSpec& spec() const;

  /// The attribute \p name of type \p typeName ("float3[]"), made when
  /// missing. Throws std::invalid_argument, changing nothing, for a name
  /// that is no namespaced identifier, an unknown type, a relationship of
  /// that name, or an attribute of that name with another type.
  AttributeSpec& createAttribute(const std::string& name, const std::string& typeName, bool custom = false,
                                 Variability variability = Variability::Varying) const;
  /// Null when there is no attribute \p name.
  AttributeSpec* getAttribute(const std::string& name) const;
  /// As createAttribute, for relationships.
  RelationshipSpec& createRelationship(const std::string& name, bool custom = false) const;
  RelationshipSpec* getRelationship(const std::string& name) const;

  /// Prepends \p reference (the default position of a new reference).
  void addReference(const Reference& reference) const;

private:
  PrimSpec* mSpec = nullptr;
  Path mPath;
};

/// Sets \p attribute's default to \p value; throws std::invalid_argument
/// when the value's type is not the attribute's.
void setDefault(AttributeSpec& attribute, Value value);
/// Adds the sample \p value at \p time; the same check.
void setTimeSample(AttributeSpec& attribute, double time, Value value);

class Stage {
public:
  /// A stage whose root layer will be saved to \p path; null when the file
  /// cannot be created there or its extension is none of ".usda", ".usdc"
  /// and ".usd". Creates the (empty) file.
  static std::unique_ptr<Stage> createNew(const std::string& path);

  /// The prim at \p path, defined ("def") with \p typeName; missing
  /// ancestors become typeless "def" prims. An existing prim becomes "def"
  /// and takes \p typeName when one is given. Throws std::invalid_argument
  /// for a path that is no prim path.
  Prim definePrim(const Path& path, const std::string& typeName = std::string());
  /// Invalid when nothing is defined at \p path.
  Prim getPrimAtPath(const Path& path);

  /// Throws std::invalid_argument for a prim that is not a root prim.
  void setDefaultPrim(const Prim& prim);
  void setMetersPerUnit(double metersPerUnit);
  /// "Y" or "Z"; throws std::invalid_argument otherwise.
  void setUpAxis(const std::string& axis);

  /// Writes the root layer: ".usda" as text, ".usdc" and ".usd" as crate.
  /// Throws std::runtime_error when the file cannot be written.
  void save() const;

  Layer& getRootLayer() { return mLayer; }
  /// The root layer; of an opened stage, the layer it was opened from.
  const Layer& getRootLayer() const;
  /// The canonical absolute path of the root layer's file.
  const std::string& getRealPath() const { return mRealPath; }

  // --- reading ------------------------------------------------------------

  /// Opens the root layer \p identifier through the primary resolver with
  /// \p context bound and composes the stage. Throws usdio::Error with the
  /// reason when the root layer cannot be opened or parsed; every other
  /// problem is a warning (getWarnings).
  static std::unique_ptr<Stage> open(const std::string& identifier, const ResolverContext& context = ResolverContext());

  /// True when the extension the primary resolver answers for
  /// \p identifier (under the context bound on the calling thread) is a
  /// layer or package one: "usd", "usda", "usdc", "usdz", in any case.
  static bool isSupportedFile(const std::string& identifier);

  /// Invalid for a stage that was not opened.
  StagePrim getPseudoRoot() const;
  /// The composed prim at \p path (instance proxies included); invalid
  /// when there is none.
  StagePrim getPrim(const Path& path) const;
  /// Layer metadata of the root layer: "defaultPrim", "metersPerUnit",
  /// "upAxis", "startTimeCode", "endTimeCode", "timeCodesPerSecond",
  /// "framesPerSecond", "documentation", "customLayerData", "subLayers".
  bool hasMetadata(const std::string& key) const;
  /// The value of an authored field: tokens for defaultPrim and upAxis,
  /// doubles for the numbers; empty when unauthored.
  Value getMetadata(const std::string& key) const;
  /// Recoverable problems of opening, one line each.
  const std::vector<std::string>& getWarnings() const;
  const ResolverContext& getResolverContext() const;
  /// The layers read, the root layer first (empty for authoring stages).
  std::vector<const StageLayer*> getUsedLayers() const;

  ~Stage();

private:
  enum class Format { Text, Crate };
  Stage(std::string realPath, Format format) : mRealPath(std::move(realPath)), mFormat(format) {}

  Layer mLayer;
  std::string mRealPath;
  Format mFormat;
  std::unique_ptr<ComposedStage> mComposed;
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_STAGE_H
