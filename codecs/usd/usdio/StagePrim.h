//===- codecs/usd/usdio/StagePrim.h - Composed prims and their properties -===//
//
// Handles into an opened stage: a composed prim, one of its attributes or
// relationships. They are small values, valid while the stage lives; an
// invalid handle answers empty results. Values resolve from the strongest
// opinion: at TimeCode::Default() only default values count, at any other
// time the strongest layer with samples or a default decides, a layer's
// samples before its default; a value block ends the search with no value.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_STAGEPRIM_H
#define VRD_CODECS_USD_USDIO_STAGEPRIM_H

#include "codecs/usd/usdio/Composition.h"

#include <limits>
#include <string>
#include <vector>

namespace usdio {

class Stage;

/// A time at which values are read: the default, or a time code (the
/// lowest double is the earliest time, which takes the first sample).
class TimeCode {
public:
  static TimeCode Default() { return TimeCode(); }
  static TimeCode EarliestTime() { return TimeCode(std::numeric_limits<double>::lowest()); }
  explicit TimeCode(double time) : mDefault(false), mTime(time) {}
  bool isDefault() const { return mDefault; }
  double getValue() const { return mTime; }

private:
  TimeCode() = default;
  bool mDefault = true;
  double mTime = 0;
};

/// The dimensions of a value type's element: none for a scalar, {2} for
/// float2, {3} for point3f, {4, 4} for matrix4d.
std::vector<size_t> typeDimensions(const std::string& typeName);

class Attribute;
class Relationship;

class StagePrim {
public:
  StagePrim() = default;
  StagePrim(const Stage* stage, const ComposedPrimData* data) : mStage(stage), mData(data) {}

  bool isValid() const { return mData != nullptr; }
  explicit operator bool() const { return isValid(); }
  bool operator==(const StagePrim& o) const { return mData == o.mData; }
  bool operator!=(const StagePrim& o) const { return mData != o.mData; }

  Path getPath() const;
  std::string getName() const;
  std::string getTypeName() const;
  Specifier getSpecifier() const;
  bool isPseudoRoot() const;
  bool isActive() const;
  bool isDefined() const;
  bool isAbstract() const;
  bool isLoaded() const { return isValid(); }
  bool isInstance() const;
  bool isInstanceProxy() const;
  /// The strongest authored kind; empty when none is.
  std::string getKind() const;
  /// The composed applied API schemas.
  std::vector<std::string> getAppliedSchemas() const;
  bool hasAPI(const std::string& schema) const;
  /// True when the prim's type is \p schema or derives from it.
  bool isA(const std::string& schema) const;

  StagePrim getParent() const;
  /// Every composed child, in namespace order.
  std::vector<StagePrim> getChildren() const;
  StagePrim getChild(const std::string& name) const;

  /// The composed property names: dictionary order, then propertyOrder.
  const std::vector<std::string>& getPropertyNames() const;
  /// Invalid when the prim has no attribute \p name.
  Attribute getAttribute(const std::string& name) const;
  Relationship getRelationship(const std::string& name) const;

  const Stage* getStage() const { return mStage; }
  const ComposedPrimData* data() const { return mData; }

private:
  const Stage* mStage = nullptr;
  const ComposedPrimData* mData = nullptr;
};

/// What both kinds of property share: the prim and the name.
class PropertyHandle {
public:
  PropertyHandle() = default;
  PropertyHandle(StagePrim prim, std::string name) : mPrim(prim), mName(std::move(name)) {}
  bool isValid() const { return mPrim.isValid(); }
  explicit operator bool() const { return isValid(); }
  const std::string& getName() const { return mName; }
  /// The name without its first namespace segment ("st" of "primvars:st").
  std::string getBaseName() const;
  Path getPath() const;
  const StagePrim& getPrim() const { return mPrim; }
  bool isCustom() const;
  Variability getVariability() const;

protected:
  struct Found {
    const Opinion* prim;
    const PropertySpec* spec;
  };
  /// The specs of this property, strongest first.
  std::vector<Found> specs() const;

  StagePrim mPrim;
  std::string mName;
};

class Attribute : public PropertyHandle {
public:
  using PropertyHandle::PropertyHandle;

  /// The declared type name ("texCoord2f[]"), from the strongest opinion.
  std::string getTypeName() const;
  /// Some opinion has a default, a sample or a block.
  bool isAuthored() const;
  bool hasAuthoredValue() const;
  /// The resolved value at \p time; false when there is none.
  bool get(Value& out, TimeCode time = TimeCode::Default()) const;
  /// The sample times of the opinion that answers a timed read.
  std::vector<double> getTimeSamples() const;
  /// For asset values: each path anchored at the layer that authored the
  /// winning opinion and resolved under the stage's context; empty strings
  /// for paths that do not resolve.
  bool getResolvedAssetPaths(std::vector<std::string>& out, TimeCode time = TimeCode::Default()) const;
  /// As getResolvedAssetPaths, the identifiers before resolution.
  bool getAssetIdentifiers(std::vector<std::string>& out, TimeCode time = TimeCode::Default()) const;

  /// Strongest authored "interpolation"; empty when none.
  std::string getInterpolation() const;
  /// Strongest authored "elementSize"; 0 when none.
  int32_t getElementSize() const;
  /// The composed sources, mapped onto the stage's namespace.
  std::vector<Path> getConnections() const;
  bool hasAuthoredConnections() const;

private:
  const AttributeSpec* winning(TimeCode time, const Opinion** from) const;
};

class Relationship : public PropertyHandle {
public:
  using PropertyHandle::PropertyHandle;
  /// The composed targets, mapped onto the stage's namespace.
  std::vector<Path> getTargets() const;
  /// Strongest authored bindMaterialAs; empty when none.
  std::string getBindMaterialAs() const;
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_STAGEPRIM_H
