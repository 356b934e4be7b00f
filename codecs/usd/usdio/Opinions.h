//===- codecs/usd/usdio/Opinions.h - The opinions of a layer --------------===//
//
// The opinions one layer holds. Children, properties and variants keep the
// order they were authored in; std::list keeps references to them valid
// while more are added, so the authoring API can hand out references.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_OPINIONS_H
#define VRD_CODECS_USD_USDIO_OPINIONS_H

#include "codecs/usd/usdio/Path.h"
#include "codecs/usd/usdio/Value.h"

#include <list>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace usdio {

enum class Specifier { Def, Over, Class };
enum class Variability { Varying, Uniform };

struct AttributeSpec {
  std::string name;     ///< namespaced identifier
  std::string typeName; ///< "float3[]", "token"
  Variability variability = Variability::Varying;
  bool custom = false;
  Value defaultValue; ///< empty: none authored
  /// "= None": the default is blocked, hiding weaker opinions' defaults
  /// (defaultValue stays empty).
  bool defaultBlocked = false;
  TimeSamples timeSamples;   ///< an empty value is a blocked sample
  ListOp<Path> connections;  ///< property paths of the sources
  std::string interpolation; ///< empty: none
  int32_t elementSize = 0;   ///< 0: none
  Dictionary customData;
  std::string documentation;
  std::optional<bool> hidden;

  bool operator==(const AttributeSpec& o) const;
};

struct RelationshipSpec {
  std::string name;
  Variability variability = Variability::Varying;
  bool custom = false;
  ListOp<Path> targets;
  std::string bindMaterialAs; ///< empty: none; "strongerThanDescendants", …
  Dictionary customData;
  std::string documentation;

  bool operator==(const RelationshipSpec& o) const;
};

using PropertySpec = std::variant<AttributeSpec, RelationshipSpec>;
/// The name of either kind.
const std::string& propertyName(const PropertySpec& property);

struct VariantSetSpec;

struct PrimSpec {
  Specifier specifier = Specifier::Def;
  std::string name;
  std::string typeName; ///< empty: typeless
  std::string kind;     ///< empty: none
  std::optional<bool> instanceable;
  std::optional<bool> active;
  std::optional<bool> hidden;
  ListOp<std::string> apiSchemas;
  ListOp<Reference> references;
  ListOp<Payload> payloads;
  ListOp<Path> inherits;
  ListOp<Path> specializes;
  ListOp<std::string> variantSetNames;
  std::map<std::string, std::string> variantSelections;
  Dictionary customData;
  std::string documentation;

  /// "reorder nameChildren" and "reorder properties"; empty: none.
  std::vector<std::string> nameChildrenOrder;
  std::vector<std::string> propertyOrder;

  std::list<PropertySpec> properties;
  std::list<PrimSpec> children;
  std::list<VariantSetSpec> variantSets;

  PrimSpec* findChild(const std::string& childName);
  const PrimSpec* findChild(const std::string& childName) const;
  PropertySpec* findProperty(const std::string& propertyName);
  const PropertySpec* findProperty(const std::string& propertyName) const;
  /// True when a metadata field is authored (the writers' "(…)" block).
  bool hasMetadata() const;

  bool operator==(const PrimSpec& o) const;
  bool operator!=(const PrimSpec& o) const { return !(*this == o); }
};

/// The opinions of one variant: a prim spec without a name whose
/// specifier is "over".
struct VariantSpec {
  std::string name;
  PrimSpec prim;
  bool operator==(const VariantSpec& o) const { return name == o.name && prim == o.prim; }
};

struct VariantSetSpec {
  std::string name;
  std::list<VariantSpec> variants;
  bool operator==(const VariantSetSpec& o) const { return name == o.name && variants == o.variants; }
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_OPINIONS_H
