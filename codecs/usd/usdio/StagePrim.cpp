//===- codecs/usd/usdio/StagePrim.cpp - Composed prims and their properties ===//
#include "codecs/usd/usdio/StagePrim.h"

#include "codecs/usd/usdio/ListEditing.h"
#include "codecs/usd/usdio/PackagePaths.h"
#include "codecs/usd/usdio/Resolver.h"
#include "codecs/usd/usdio/SchemaTypes.h"
#include "codecs/usd/usdio/Stage.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace usdio {

namespace {

// Answers questions about a composed prim by walking the opinions stored in its ComposedPrimData,
// which run from strongest to weakest. StagePrim looks up a property by name and hands out an
// Attribute or Relationship that holds just the prim handle and the name, so property reads search
// the opinions again through PropertyHandle::specs. Scalar fields come from the first opinion that
// authors them, while list fields are built by applying edits from the weakest opinion up.
// Attribute values go through winning, which picks one spec, and then through sampleAt or the
// default. Nothing is cached here, and asset paths also need the resolver context of the stage.
const std::vector<std::string>& noNames() {
  static const std::vector<std::string> none;
  return none;
}

// The sample that answers \p time: the first at or before it (the first of
// all before the first sample), or, between two samples of real numbers,
// their linear blend.
Value sampleAt(const TimeSamples& samples, double time) {
  // upper_bound gives the first sample strictly later than the time, so an exact hit ends up in
  // lower. The map must not be empty, because the first branch reads begin(); Attribute::get
  // checks that before it calls.
  auto upper = samples.upper_bound(time);
  if (upper == samples.begin())
    return upper->second;
  auto lower = std::prev(upper);
  // An exact hit, a time after the last sample, or an empty value on either side holds the earlier
  // sample. An empty sample is a block and has no number to blend with.
  if (lower->first == time || upper == samples.end() || lower->second.isEmpty() || upper->second.isEmpty())
    return lower->second;
  const Value& a = lower->second;
  const Value& b = upper->second;
  // Quaternions are held at the earlier sample, since a blend component by component would not
  // give a rotation of unit length. The array test keeps a single value from being blended with an
  // array of the same element type.
  if (a.type() != b.type() || a.type()->quaternion || a.isArray() != b.isArray())
    return a;
  // Samples at 10 and 20 read at 15 give u = 0.5, so values 2 and 4 blend to 3. The divisor is
  // above zero because map keys are distinct and ordered.
  const double u = (time - lower->first) / (upper->first - lower->first);
  if (const auto* fa = std::get_if<std::vector<float>>(&a.storage())) {
    const auto& fb = std::get<std::vector<float>>(b.storage());
    // Arrays whose lengths differ have no matching elements, so the earlier one is held.
    if (fa->size() != fb.size())
      return a;
    std::vector<float> out(fa->size());
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<float>((*fa)[i] + ((fb[i]) - (*fa)[i]) * u);
    return Value::make(a.typeName(), std::move(out));
  }
  if (const auto* da = std::get_if<std::vector<double>>(&a.storage())) {
    const auto& db = std::get<std::vector<double>>(b.storage());
    // Time codes are stored as doubles but are held like integers and strings, not blended.
    if (da->size() != db.size() || a.type()->scalar == Scalar::TimeCode)
      return a;
    std::vector<double> out(da->size());
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = (*da)[i] + (db[i] - (*da)[i]) * u;
    return Value::make(a.typeName(), std::move(out));
  }
  // Storage other than float or double, including half, holds the earlier sample.
  return a;
}

} // namespace

// The "[]" is cut off first, so "float3[]" and "float3" both give {3}. A quaternion gives {4} and
// a matrix of 9 components gives {3, 3}. An unknown name gives the same empty list as a scalar, so
// the result cannot tell the two apart.
std::vector<size_t> typeDimensions(const std::string& typeName) {
  std::string base = typeName;
  if (base.size() > 2 && base.compare(base.size() - 2, 2, "[]") == 0)
    base.resize(base.size() - 2);
  const ValueType* t = findValueType(base);
  if (t == nullptr || t->components == 1 || t->quaternion)
    return t != nullptr && t->quaternion ? std::vector<size_t>{4} : std::vector<size_t>{};
  if (t->matrix) {
    const size_t n = t->components == 4 ? 2 : t->components == 9 ? 3 : 4;
    return {n, n};
  }
  return {t->components};
}

// --- StagePrim ---------------------------------------------------------------

Path StagePrim::getPath() const {
  return mData != nullptr ? mData->path : Path();
}

std::string StagePrim::getName() const {
  return mData != nullptr ? mData->name : std::string();
}

std::string StagePrim::getTypeName() const {
  return mData != nullptr ? mData->typeName : std::string();
}

// An invalid handle answers Over, the specifier that defines nothing.
Specifier StagePrim::getSpecifier() const {
  return mData != nullptr ? mData->specifier : Specifier::Over;
}

bool StagePrim::isPseudoRoot() const {
  return mData != nullptr && mData->pseudoRoot;
}

bool StagePrim::isActive() const {
  return mData != nullptr && mData->active;
}

bool StagePrim::isDefined() const {
  return mData != nullptr && mData->defined;
}

bool StagePrim::isAbstract() const {
  return mData != nullptr && mData->abstract;
}

bool StagePrim::isInstance() const {
  return mData != nullptr && mData->instance;
}

bool StagePrim::isInstanceProxy() const {
  return mData != nullptr && mData->instanceProxy;
}

std::string StagePrim::getKind() const {
  if (mData != nullptr)
    for (const Opinion& o : mData->opinions)
      if (!o.spec->kind.empty())
        return o.spec->kind;
  return std::string();
}

// Walks the opinions backwards so that the strongest edits are applied last, on top of the list
// the weaker ones built.
std::vector<std::string> StagePrim::getAppliedSchemas() const {
  std::vector<std::string> schemas;
  if (mData != nullptr)
    for (auto it = mData->opinions.rbegin(); it != mData->opinions.rend(); ++it)
      applyListOp(schemas, it->spec->apiSchemas);
  return schemas;
}

// Composes the whole schema list on each call; a caller with several schemas to test can keep the
// result of getAppliedSchemas instead.
bool StagePrim::hasAPI(const std::string& schema) const {
  const std::vector<std::string> schemas = getAppliedSchemas();
  return std::find(schemas.begin(), schemas.end(), schema) != schemas.end();
}

// Looks at the composed type name alone; applied API schemas are the business of hasAPI.
bool StagePrim::isA(const std::string& schema) const {
  return mData != nullptr && isSchemaA(mData->typeName, schema);
}

// A prim with no parent gives an invalid handle, which ends a walk up the tree.
StagePrim StagePrim::getParent() const {
  return mData != nullptr && mData->parent != nullptr ? StagePrim(mStage, mData->parent) : StagePrim();
}

std::vector<StagePrim> StagePrim::getChildren() const {
  std::vector<StagePrim> children;
  if (mData != nullptr)
    for (const auto& c : mData->children)
      children.emplace_back(mStage, c.get());
  return children;
}

StagePrim StagePrim::getChild(const std::string& name) const {
  if (mData != nullptr)
    for (const auto& c : mData->children)
      if (c->name == name)
        return StagePrim(mStage, c.get());
  return StagePrim();
}

// Returns a reference into the stage's data, or to a static empty list for an invalid handle, so
// the result must not outlive the stage.
const std::vector<std::string>& StagePrim::getPropertyNames() const {
  return mData != nullptr ? mData->propertyNames : noNames();
}

// The strongest spec of that name decides the kind. If it is a relationship the answer is invalid,
// even when a weaker opinion has an attribute of the same name.
Attribute StagePrim::getAttribute(const std::string& name) const {
  if (mData != nullptr)
    for (const Opinion& o : mData->opinions)
      if (const PropertySpec* p = o.spec->findProperty(name))
        return std::holds_alternative<AttributeSpec>(*p) ? Attribute(*this, name) : Attribute();
  return Attribute();
}

Relationship StagePrim::getRelationship(const std::string& name) const {
  if (mData != nullptr)
    for (const Opinion& o : mData->opinions)
      if (const PropertySpec* p = o.spec->findProperty(name))
        return std::holds_alternative<RelationshipSpec>(*p) ? Relationship(*this, name) : Relationship();
  return Relationship();
}

// --- properties ------------------------------------------------------------

std::string PropertyHandle::getBaseName() const {
  // Cuts at the first colon only: "primvars:st:indices" gives "st:indices", and a name without a
  // colon comes back whole.
  const size_t colon = mName.find(':');
  return colon == std::string::npos ? mName : mName.substr(colon + 1);
}

Path PropertyHandle::getPath() const {
  return isValid() ? mPrim.getPath().appendProperty(mName) : Path();
}

// Keeps the opinion beside its spec, because callers need its layer to anchor asset paths and its
// mapping to translate targets. Specs of the other property kind are included, so Attribute and
// Relationship filter by type.
std::vector<PropertyHandle::Found> PropertyHandle::specs() const {
  std::vector<Found> found;
  if (const ComposedPrimData* data = mPrim.data())
    for (const Opinion& o : data->opinions)
      if (const PropertySpec* p = o.spec->findProperty(mName))
        found.push_back({&o, p});
  return found;
}

// One opinion that says custom is enough, whatever its strength; getVariability, in contrast,
// takes the strongest spec's word.
bool PropertyHandle::isCustom() const {
  for (const Found& f : specs())
    if (std::visit([](const auto& p) { return p.custom; }, *f.spec))
      return true;
  return false;
}

Variability PropertyHandle::getVariability() const {
  const std::vector<Found> found = specs();
  return found.empty() ? Variability::Varying
                       : std::visit([](const auto& p) { return p.variability; }, *found.front().spec);
}

std::string Attribute::getTypeName() const {
  for (const Found& f : specs())
    if (const auto* a = std::get_if<AttributeSpec>(f.spec))
      if (!a->typeName.empty())
        return a->typeName;
  return std::string();
}

// A bare declaration without a value counts here; hasAuthoredValue asks for a default, a block or
// samples.
bool Attribute::isAuthored() const {
  return isValid() && !specs().empty();
}

bool Attribute::hasAuthoredValue() const {
  for (const Found& f : specs())
    if (const auto* a = std::get_if<AttributeSpec>(f.spec))
      if (!a->defaultValue.isEmpty() || a->defaultBlocked || !a->timeSamples.empty())
        return true;
  return false;
}

// Returns the strongest attribute spec that has something to say at this time, blocks included, so
// a block hides weaker values. Samples do not count for a default read: a spec with samples alone
// is passed over and a weaker default can win. When from is given it receives the opinion, and it
// is left untouched if nothing answers.
const AttributeSpec* Attribute::winning(TimeCode time, const Opinion** from) const {
  for (const Found& f : specs()) {
    const auto* a = std::get_if<AttributeSpec>(f.spec);
    if (a == nullptr)
      continue;
    const bool answers =
        a->defaultBlocked || !a->defaultValue.isEmpty() || (!time.isDefault() && !a->timeSamples.empty());
    if (answers) {
      if (from != nullptr)
        *from = f.prim;
      return a;
    }
  }
  return nullptr;
}

// Samples are tried before the default of the same spec. A blocked default or an empty sample
// leaves out empty, which gives false, the same answer as for an attribute without opinions.
bool Attribute::get(Value& out, TimeCode time) const {
  out = Value();
  const AttributeSpec* a = winning(time, nullptr);
  if (a == nullptr)
    return false;
  if (!time.isDefault() && !a->timeSamples.empty())
    out = sampleAt(a->timeSamples, time.getValue());
  else if (!a->defaultBlocked)
    out = a->defaultValue;
  return !out.isEmpty();
}

std::vector<double> Attribute::getTimeSamples() const {
  std::vector<double> times;
  // The earliest time stands for any timed read, as the choice of spec does not depend on the time
  // code. If a stronger spec with just a default wins, the list is empty although weaker samples
  // exist.
  const AttributeSpec* a = winning(TimeCode::EarliestTime(), nullptr);
  if (a != nullptr)
    for (const auto& [time, value] : a->timeSamples)
      times.push_back(time);
  return times;
}

// Anchoring needs the layer behind the value, so winning runs here to get it and again inside get.
// The output has one entry per authored path, in the same order; on false it is empty.
bool Attribute::getAssetIdentifiers(std::vector<std::string>& out, TimeCode time) const {
  out.clear();
  const Opinion* from = nullptr;
  const AttributeSpec* a = winning(time, &from);
  Value v;
  if (a == nullptr || !get(v, time) || v.type()->scalar != Scalar::Asset)
    return false;
  // The optional keeps the binder alive until the function returns, so createIdentifier below runs
  // under the stage's context. An empty context binds nothing and leaves the thread's current
  // binding in place.
  std::optional<ResolverContextBinder> binder;
  const ResolverContext& context = mPrim.getStage()->getResolverContext();
  if (!context.isEmpty())
    binder.emplace(context);
  const Resolver& resolver = getResolver();
  for (const std::string& path : std::get<std::vector<std::string>>(v.storage())) {
    // An empty path keeps its slot, so that indices still match the authored array.
    if (path.empty()) {
      out.emplace_back();
      continue;
    }
    // A non-empty answer from anchorInPackage is taken as it stands; otherwise the resolver
    // anchors the path at the resolved path of the authoring layer.
    const std::string packaged = anchorInPackage(from->layer->identifier, path);
    out.push_back(!packaged.empty() ? packaged : resolver.createIdentifier(path, from->layer->resolvedPath));
  }
  return true;
}

bool Attribute::getResolvedAssetPaths(std::vector<std::string>& out, TimeCode time) const {
  if (!getAssetIdentifiers(out, time))
    return false;
  // The binder inside getAssetIdentifiers ended with that call, so the context is bound again for
  // resolve. Identifiers are then replaced in place.
  std::optional<ResolverContextBinder> binder;
  const ResolverContext& context = mPrim.getStage()->getResolverContext();
  if (!context.isEmpty())
    binder.emplace(context);
  for (std::string& id : out)
    if (!id.empty())
      id = getResolver().resolve(id);
  return true;
}

std::string Attribute::getInterpolation() const {
  for (const Found& f : specs())
    if (const auto* a = std::get_if<AttributeSpec>(f.spec))
      if (!a->interpolation.empty())
        return a->interpolation;
  return std::string();
}

// Zero serves as "not authored" and lets the search go on to weaker opinions; UsdaReader refuses
// an authored value below 1.
int32_t Attribute::getElementSize() const {
  for (const Found& f : specs())
    if (const auto* a = std::get_if<AttributeSpec>(f.spec))
      if (a->elementSize != 0)
        return a->elementSize;
  return 0;
}

namespace {

// The list edits of \p field over \p found, weakest first, each path mapped
// onto the stage's namespace before it is edited in.
template <typename Spec>
std::vector<Path> composeTargets(const std::vector<const Opinion*>& opinions, const std::vector<const Spec*>& specs,
                                 ListOp<Path> Spec::*field) {
  // The two vectors run in parallel: opinions[i] is the source of specs[i] and supplies its path
  // mapping. The loop counts down so the strongest edits come last, and tests before it decrements
  // because the index is unsigned.
  std::vector<Path> paths;
  for (size_t i = specs.size(); i-- > 0;) {
    const ListOp<Path> mapped =
        mapListOp<Path>(specs[i]->*field, [&](const Path& p) { return mapToStage(p, *opinions[i]); });
    applyListOp(paths, mapped);
  }
  return paths;
}

} // namespace

// Collects opinion and spec together, so that skipping a relationship of the same name cannot
// shift one vector against the other.
std::vector<Path> Attribute::getConnections() const {
  std::vector<const Opinion*> opinions;
  std::vector<const AttributeSpec*> attributes;
  for (const Found& f : specs())
    if (const auto* a = std::get_if<AttributeSpec>(f.spec)) {
      opinions.push_back(f.prim);
      attributes.push_back(a);
    }
  return composeTargets(opinions, attributes, &AttributeSpec::connections);
}

// Tells whether some spec holds a connection edit, which can be true while getConnections composes
// to an empty list.
bool Attribute::hasAuthoredConnections() const {
  for (const Found& f : specs())
    if (const auto* a = std::get_if<AttributeSpec>(f.spec))
      if (!a->connections.isEmpty())
        return true;
  return false;
}

std::vector<Path> Relationship::getTargets() const {
  std::vector<const Opinion*> opinions;
  std::vector<const RelationshipSpec*> relationships;
  for (const Found& f : specs())
    if (const auto* r = std::get_if<RelationshipSpec>(f.spec)) {
      opinions.push_back(f.prim);
      relationships.push_back(r);
    }
  return composeTargets(opinions, relationships, &RelationshipSpec::targets);
}

std::string Relationship::getBindMaterialAs() const {
  for (const Found& f : specs())
    if (const auto* r = std::get_if<RelationshipSpec>(f.spec))
      if (!r->bindMaterialAs.empty())
        return r->bindMaterialAs;
  return std::string();
}

} // namespace usdio
