//===- codecs/usd/usdio/ShadeQueries.cpp - Reading materials and shaders --===//
#include "codecs/usd/usdio/ShadeQueries.h"

#include "codecs/usd/usdio/Stage.h"

#include <algorithm>

namespace usdio {

namespace {

// Node graphs nested in node graphs, and collections in collections, are
// followed this far.
constexpr int kMaxFollow = 32;

// Both prefixes must stay arrays: BindingsCache::get takes their lengths with sizeof, which counts
// the closing NUL, hence the "- 1" there. On a pointer sizeof would give another number.
const char kBindingPrefix[] = "material:binding";
const char kCollectionBindingPrefix[] = "material:binding:collection:";

bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The single token held by the attribute. A missing value, an array or any other scalar type gives
// the fallback, so callers need no checks of their own. Values are stored as vectors even when
// they are single, hence front().
std::string tokenOf(const Attribute& attribute, const std::string& fallback) {
  Value v;
  if (attribute.get(v) && !v.isArray() && v.type()->scalar == Scalar::Token)
    return std::get<std::vector<std::string>>(v.storage()).front();
  return fallback;
}

// Any other strength, an unauthored one included, counts as weaker than the descendants' bindings.
bool isStronger(const Relationship& binding) {
  return binding.getBindMaterialAs() == "strongerThanDescendants";
}

// A missing prim and one that is no Material both come back invalid, so callers test one thing to
// reject a binding's target.
StagePrim materialAt(const Stage& stage, const Path& path) {
  const StagePrim prim = stage.getPrim(path);
  return prim.isA("Material") ? prim : StagePrim();
}

} // namespace

std::string getShaderId(const StagePrim& shader) {
  return tokenOf(shader.getAttribute("info:id"), "");
}

Attribute getInput(const StagePrim& prim, const std::string& name) {
  return prim.getAttribute("inputs:" + name);
}

Attribute getOutput(const StagePrim& prim, const std::string& name) {
  return prim.getAttribute("outputs:" + name);
}

// Names are filtered by prefix, then fetched as attributes; a relationship named "inputs:…" yields
// no valid attribute and is left out. The order is that of getPropertyNames().
std::vector<Attribute> getInputs(const StagePrim& prim) {
  std::vector<Attribute> inputs;
  for (const std::string& name : prim.getPropertyNames())
    if (startsWith(name, "inputs:"))
      if (Attribute a = prim.getAttribute(name))
        inputs.push_back(a);
  return inputs;
}

std::vector<Attribute> getOutputs(const StagePrim& prim) {
  std::vector<Attribute> outputs;
  for (const std::string& name : prim.getPropertyNames())
    if (startsWith(name, "outputs:"))
      if (Attribute a = prim.getAttribute(name))
        outputs.push_back(a);
  return outputs;
}

bool isInput(const Attribute& attribute) {
  return attribute.isValid() && startsWith(attribute.getName(), "inputs:");
}

bool isOutput(const Attribute& attribute) {
  return attribute.isValid() && startsWith(attribute.getName(), "outputs:");
}

// The result is cleared first, so it never keeps an earlier call's source when this returns false.
// Targets are tried in order, and one that is no property path, has no prim or lies outside both
// namespaces is passed over. That the property itself exists on the source prim is not checked.
bool getConnectedSource(const Attribute& attribute, ConnectedSource& out) {
  out = ConnectedSource();
  if (!attribute.isValid())
    return false;
  const Stage& stage = *attribute.getPrim().getStage();
  for (const Path& target : attribute.getConnections()) {
    if (!target.isPropertyPath())
      continue;
    const StagePrim source = stage.getPrim(target.getPrimPath());
    const std::string name = target.getName();
    if (!source.isValid())
      continue;
    if (startsWith(name, "outputs:")) {
      // Eight characters are cut for "outputs:" and seven for "inputs:" below, so "outputs:rgb"
      // gives "rgb" and "inputs:file" gives "file".
      out = {source, name.substr(8), SourceType::Output};
      return true;
    }
    if (startsWith(name, "inputs:")) {
      out = {source, name.substr(7), SourceType::Input};
      return true;
    }
  }
  return false;
}

bool hasConnectedSource(const Attribute& attribute) {
  ConnectedSource ignored;
  return getConnectedSource(attribute, ignored);
}

Attribute getInterfaceInput(const StagePrim& material, const std::string& name) {
  return getInput(material, name);
}

StagePrim computeSurfaceSource(const StagePrim& material, const std::string& renderContext, std::string* sourceName) {
  if (sourceName != nullptr)
    sourceName->clear();
  Attribute output;
  if (!renderContext.empty())
    output = getOutput(material, renderContext + ":surface");
  // The universal output stands in only when the context's own output is missing or unconnected.
  // Once that one has a source the choice is final: if the walk below finds no shader, the result
  // is invalid and "surface" is not tried.
  if (!output.isValid() || !hasConnectedSource(output))
    output = getOutput(material, "surface");
  // Each turn crosses one connection. Node graphs whose outputs lead back to each other would
  // never end, so the walk gives up after kMaxFollow turns.
  for (int step = 0; step < kMaxFollow && output.isValid(); ++step) {
    ConnectedSource source;
    if (!getConnectedSource(output, source) || source.sourceType != SourceType::Output)
      return StagePrim();
    if (source.source.isA("Shader")) {
      if (sourceName != nullptr)
        *sourceName = source.sourceName;
      return source.source;
    }
    if (!source.source.isA("NodeGraph"))
      return StagePrim();
    // The graph's output of the connected name is followed next: a source </M/Graph.outputs:out>
    // continues from "outputs:out" on /M/Graph. An output missing there ends the loop.
    output = getOutput(source.source, source.sourceName);
  }
  return StagePrim();
}

// --- collections -------------------------------------------------------------

CollectionMembershipQuery::CollectionMembershipQuery(const Stage& stage, const Path& collectionPath, int depth) {
  if (!collectionPath.isPropertyPath())
    return;
  const std::string property = collectionPath.getName();
  if (!startsWith(property, "collection:"))
    return;
  const StagePrim owner = stage.getPrim(collectionPath.getPrimPath());
  if (!owner.isValid())
    return;
  // Valid from here on, even with no includes authored. The early returns above leave the query
  // invalid, and isPathIncluded() then answers false for any path.
  mValid = true;
  const std::string rule = tokenOf(owner.getAttribute(property + ":expansionRule"), "expandPrims");
  // Only this rule switches expansion off; any other token, known or not, takes in descendants.
  mExplicitOnly = rule == "explicitOnly";
  Value root;
  if (owner.getAttribute(property + ":includeRoot").get(root) && root.type()->scalar == Scalar::Bool)
    mIncludeRoot = std::get<std::vector<int64_t>>(root.storage()).front() != 0;
  for (const Path& p : owner.getRelationship(property + ":includes").getTargets()) {
    if (p.isPropertyPath() && startsWith(p.getName(), "collection:")) {
      // A collection naming itself is dropped at once. Longer loops, such as A including B
      // including A, end through the depth: it starts at 0, grows by one per nesting, and a query
      // at depth 32 takes in no further collections.
      if (depth < kMaxFollow && !(p == collectionPath))
        mIncluded.push_back(std::make_shared<CollectionMembershipQuery>(stage, p, depth + 1));
    } else if (p.isPrimPath() || p.isAbsoluteRoot()) {
      mIncludes.push_back(p);
    }
  }
  for (const Path& p : owner.getRelationship(property + ":excludes").getTargets())
    if (p.isPrimPath())
      mExcludes.push_back(p);
}

// Decides by this collection's own lists first and asks the included collections only when those
// do not include the path.
bool CollectionMembershipQuery::isPathIncluded(const Path& path) const {
  if (!mValid)
    return false;
  auto listed = [](const std::vector<Path>& paths, const Path& p) {
    return std::find(paths.begin(), paths.end(), p) != paths.end();
  };
  bool included = false;
  if (mExplicitOnly) {
    included = listed(mIncludes, path) && !listed(mExcludes, path);
  } else {
    // Walks from the path to the root, so the nearest listed path decides, and excludes are looked
    // at first, so a path in both lists is out. With /A included and /A/B excluded, /A/B/C stops
    // at /A/B and is out, while /A/D reaches /A and is in. Including /A/B/C as well would bring it
    // back, being nearer than /A/B.
    for (Path p = path; !p.isEmpty(); p = p.getParentPath()) {
      if (listed(mExcludes, p))
        break;
      if (listed(mIncludes, p) || (p.isAbsoluteRoot() && mIncludeRoot)) {
        included = true;
        break;
      }
    }
  }
  if (included)
    return true;
  // Members of included collections, unless excluded here.
  for (Path p = path; !p.isEmpty(); p = p.getParentPath())
    if (listed(mExcludes, p))
      return false;
  // One included collection holding the path is enough. Each applies its own rule and excludes,
  // whatever the expansion rule here.
  for (const auto& c : mIncluded)
    if (c->isPathIncluded(path))
      return true;
  return false;
}

// Keyed by the path's text alone, without the stage, so one cache must serve one stage. The query
// sits behind a pointer, so the returned reference outlives later insertions. Invalid collections
// are kept too and not built again.
const CollectionMembershipQuery& CollectionQueryCache::get(const Stage& stage, const Path& collectionPath) {
  std::unique_ptr<CollectionMembershipQuery>& slot = mQueries[collectionPath.getText()];
  if (!slot)
    slot = std::make_unique<CollectionMembershipQuery>(stage, collectionPath);
  return *slot;
}

// --- bindings ------------------------------------------------------------------

const BindingsCache::Bindings& BindingsCache::get(const StagePrim& prim) {
  // Keyed by the address of the composed prim data, so the cache must not be used beyond the stage
  // it was filled from.
  const auto known = mBindings.find(prim.data());
  if (known != mBindings.end())
    return known->second;
  Bindings b;
  for (const std::string& name : prim.getPropertyNames()) {
    if (!startsWith(name, kBindingPrefix))
      continue;
    Relationship rel = prim.getRelationship(name);
    if (!rel.isValid())
      continue;
    // Tested before the direct forms because these names begin with kBindingPrefix as well.
    if (startsWith(name, kCollectionBindingPrefix)) {
      // "…:collection:<name>" for all purposes, "…:collection:<purpose>:<name>".
      const std::string rest = name.substr(sizeof kCollectionBindingPrefix - 1);
      const size_t colon = rest.find(':');
      if (colon != std::string::npos && rest.find(':', colon + 1) != std::string::npos)
        continue;
      // The two targets are taken in order: the collection, then the material. Any other number of
      // targets drops the binding.
      const std::vector<Path> targets = rel.getTargets();
      if (targets.size() != 2)
        continue;
      b.collections.push_back(
          {colon == std::string::npos ? std::string() : rest.substr(0, colon), rel, targets[0], targets[1]});
    } else if (name == kBindingPrefix) {
      b.direct.emplace_back(std::string(), rel);
    } else if (name[sizeof kBindingPrefix - 1] == ':' && name.find(':', sizeof kBindingPrefix) == std::string::npos) {
      // The purpose is what follows the colon: "material:binding:preview" has its colon at index
      // 16 and gives "preview". Names with a further colon are not taken as direct bindings.
      b.direct.emplace_back(name.substr(sizeof kBindingPrefix), rel);
    }
  }
  return mBindings.emplace(prim.data(), std::move(b)).first->second;
}

StagePrim computeBoundMaterial(const StagePrim& prim, BindingsCache& bindings, CollectionQueryCache& collections,
                               const std::string& purpose, Relationship* winning) {
  if (winning != nullptr)
    *winning = Relationship();
  if (!prim.isValid())
    return StagePrim();
  const Stage& stage = *prim.getStage();
  std::vector<std::string> purposes;
  if (!purpose.empty())
    purposes.push_back(purpose);
  // The empty purpose, meaning all purposes, comes last and gets a walk of its own. A "preview"
  // binding on a far ancestor therefore beats an all-purpose binding on the prim itself.
  purposes.emplace_back();
  for (const std::string& wanted : purposes) {
    StagePrim bound;
    Relationship decided;
    // The walk does not stop at the first binding found, since an ancestor further up may be
    // "strongerThanDescendants". Each stronger one replaces the last: with stronger bindings on
    // both /A and /A/B, the one on /A decides for /A/B/C.
    for (StagePrim p = prim; p.isValid() && !p.isPseudoRoot(); p = p.getParent()) {
      const BindingsCache::Bindings& at = bindings.get(p);
      for (const BindingsCache::CollectionBinding& c : at.collections) {
        if (c.purpose != wanted)
          continue;
        const StagePrim material = materialAt(stage, c.material);
        // Membership is asked for the prim being resolved, not for the ancestor p that carries the
        // binding.
        if (!material.isValid() || !collections.get(stage, c.collection).isPathIncluded(prim.getPath()))
          continue;
        if (!decided.isValid() || isStronger(c.relationship)) {
          bound = material;
          decided = c.relationship;
        }
        // The first collection binding in property order that holds the prim and has a Material
        // ends the search on this ancestor, even when it was too weak to replace the earlier
        // decision.
        break;
      }
      for (const auto& [bindingPurpose, rel] : at.direct) {
        if (bindingPurpose != wanted)
          continue;
        const std::vector<Path> targets = rel.getTargets();
        // Only the first target counts. A binding without targets, or whose target is no Material,
        // is treated as absent, so the walk goes on to the ancestors.
        const StagePrim material = targets.empty() ? StagePrim() : materialAt(stage, targets[0]);
        if (material.isValid() && (!decided.isValid() || isStronger(rel))) {
          // A direct binding on the same prim as a collection binding that
          // already decided gives way to it.
          if (!(decided.isValid() && decided.getPrim() == p)) {
            bound = material;
            decided = rel;
          }
        }
      }
    }
    if (bound.isValid()) {
      if (winning != nullptr)
        *winning = decided;
      return bound;
    }
  }
  return StagePrim();
}

} // namespace usdio
