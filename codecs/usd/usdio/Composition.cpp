//===- codecs/usd/usdio/Composition.cpp - Composed prims of an opened stage ===//
//
// Each composed prim has an index: a tree of nodes, each a site (a layer
// stack and a path in it) reached through an arc. The root node is the
// stage's own layer stack; its children are the arcs authored there, each
// again with the arcs authored at its site. A child prim starts from its
// parent's tree with every site extended by the child's name (ancestral
// opinions), then adds the arcs authored at those sites.
//
// Strength: a node's own opinions, then its children by arc kind (inherits,
// variants, references, payloads), and among one kind the arcs introduced
// deeper in namespace first, then in authored order. Specializes are
// weaker than everything else of the prim.
//
//===----------------------------------------------------------------------===//
#include "codecs/usd/usdio/Composition.h"

#include "codecs/usd/usdio/Error.h"
#include "codecs/usd/usdio/LayerReader.h"
#include "codecs/usd/usdio/ListEditing.h"
#include "codecs/usd/usdio/PackagePaths.h"
#include "codecs/usd/usdio/Resolver.h"
#include "codecs/usd/usdio/UsdaWriter.h"

#include <algorithm>
#include <list>
#include <map>
#include <optional>
#include <set>

namespace usdio {

namespace {

// Bounds against hostile files: arcs chained through one prim, layers in one
// layer stack, composed namespace depth and nodes of one prim index.
constexpr size_t kMaxArcDepth = 64;
constexpr size_t kMaxSublayerDepth = 64;
constexpr size_t kMaxNamespaceDepth = 256;
constexpr size_t kMaxNodesPerPrim = 4096;
// Arcs can multiply prims (two references to a prim with two references
// …); composed prims are bounded by what the layers hold.
constexpr size_t kPrimsBase = 20000;
// The budget grows with each layer read: a stage whose layers hold 10 specs in all may compose
// 20000 + 256 * 10 = 22560 prims.
constexpr size_t kPrimsPerSpec = 256;

// Counts prims and variants through the whole subtree. A prim with one child and a set of two
// variants holding one child each gives 1 + 1 + 2 * (1 + 1) = 6.
size_t countSpecs(const std::list<PrimSpec>& prims) {
  size_t n = 0;
  for (const PrimSpec& p : prims) {
    n += 1 + countSpecs(p.children);
    for (const VariantSetSpec& set : p.variantSets)
      for (const VariantSpec& v : set.variants)
        n += 1 + countSpecs(v.prim.children);
  }
  return n;
}

// The declaration order is the strength order, because arcRank compares the numeric values. Moving
// an enumerator changes which opinions win.
enum class Arc { Root, Inherit, Variant, Reference, Payload, Specialize };

// One site in a prim's index. Children live in a std::list so that parent pointers and the
// pointers gathered by strengthOrder stay valid while addArc inserts siblings.
struct Node {
  int stack = 0;
  Path site;
  // The site and the composed path at which the arc was introduced. mapNode hands both down
  // unchanged to descendant prims, which lets mapToStage translate paths from the arc's namespace
  // to the stage's.
  std::shared_ptr<const Path> siteRoot;
  std::shared_ptr<const Path> composedRoot;
  Arc arc = Arc::Root;
  // Number of path elements of the composed prim that introduced the arc, so an arc added at
  // /World/Chair has depth 2 and beats a sibling of the same kind inherited from /World with depth
  // 1.
  size_t depth = 0;
  int order = 0;
  bool inert = false; // contributes neither opinions nor arcs
  Node* parent = nullptr;
  std::list<Node> children; // strongest first
  // The specs at the site, strongest layer first.
  std::vector<std::pair<const StageLayer*, const PrimSpec*>> specs;
  // Variant sets already tried at this node. mapNode leaves it empty, so each child prim decides
  // its own sets afresh.
  std::set<std::string> variantSetsDone;
};

struct LayerStack {
  std::vector<const StageLayer*> layers; // strongest first
};

// Compares whole elements, not text: /A is a prefix of /A/B and of itself, but not of /AB.
bool hasPrefix(const Path& path, const Path& prefix) {
  const auto& a = path.elements();
  const auto& b = prefix.elements();
  if (b.size() > a.size())
    return false;
  return std::equal(b.begin(), b.end(), a.begin());
}

// Rebuilds the elements from index \p from onward on top of \p base, each by its kind. An append
// that rejects its element throws std::invalid_argument, which mapToStage catches.
Path appendElements(Path base, const std::vector<Path::Element>& elements, size_t from) {
  for (size_t i = from; i < elements.size(); ++i) {
    const Path::Element& e = elements[i];
    switch (e.kind) {
    case Path::ElementKind::Prim: base = base.appendChild(e.name); break;
    case Path::ElementKind::VariantSelection: base = base.appendVariantSelection(e.name, e.variant); break;
    case Path::ElementKind::Property: base = base.appendProperty(e.name); break;
    case Path::ElementKind::Target: base = base.appendTarget(Path::parse(e.name)); break;
    }
  }
  return base;
}

int arcRank(Arc a) {
  return static_cast<int>(a);
}

std::string describeOffset(const LayerOffset& o) {
  return "(offset " + formatDouble(o.offset) + ", scale " + formatDouble(o.scale) + ")";
}

// Builds one stage in a single depth-first pass. Layers and layer stacks are cached by identifier,
// while the node tree of a prim lives only as long as its children are being composed.
class Composer {
public:
  Composer(ComposedStage& stage) : mStage(stage) {}

  void run(const std::string& identifier) {
    const StageLayer* root = loadLayer(identifier, nullptr);
    // A root layer that cannot be opened ends composition with an Error. Failures of layers named
    // by other layers become warnings, and composition goes on without them.
    if (root == nullptr)
      throw Error(mRootFailure.empty() ? "could not open the layer '" + identifier + "'" : mRootFailure);
    mRootStack = stackFor(identifier);
    auto pseudo = std::make_unique<ComposedPrimData>();
    pseudo->path = Path::absoluteRoot();
    pseudo->pseudoRoot = true;
    pseudo->specifier = Specifier::Def;
    Node index;
    index.stack = mRootStack;
    index.site = Path::absoluteRoot();
    index.siteRoot = std::make_shared<const Path>(Path::absoluteRoot());
    index.composedRoot = index.siteRoot;
    // The map holds plain pointers into objects owned by the prim tree. Moving the unique_ptr
    // later does not move the object, so the entry stays valid.
    mStage.prims[pseudo->path.getText()] = pseudo.get();
    composeChildren(*pseudo, index, strengthOrder(index), 0);
    mStage.pseudoRoot = std::move(pseudo);
  }

private:
  void warn(const std::string& text) { mStage.warnings.push_back(text); }

  // --- layers and layer stacks --------------------------------------------

  // The layer under \p identifier, read once per stage; null (and a warning,
  // unless it is the root) when it cannot be.
  const StageLayer* loadLayer(const std::string& identifier, const std::string* namedBy) {
    // Failures are cached as null too, so a missing layer named from many places is tried and
    // reported once.
    const auto known = mLayerIndex.find(identifier);
    if (known != mLayerIndex.end())
      return known->second;
    const StageLayer* loaded = nullptr;
    std::string failure;
    try {
      loaded = readLayer(identifier, failure);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (loaded == nullptr) {
      if (namedBy == nullptr)
        mRootFailure = failure;
      else
        warn("could not open the layer '" + identifier + "' named by " + *namedBy + (failure.empty() ? "" : ": ") +
             failure);
    }
    mLayerIndex[identifier] = loaded;
    return loaded;
  }

  const StageLayer* readLayer(const std::string& identifier, std::string& failure) {
    const Resolver& resolver = getResolver();
    const std::string resolved = resolver.resolve(identifier);
    if (resolved.empty()) {
      failure = "could not resolve the layer '" + identifier + "'";
      return nullptr;
    }
    const std::shared_ptr<Asset> asset = resolver.openAsset(resolved);
    if (!asset) {
      failure = "could not open the layer '" + identifier + "'";
      return nullptr;
    }
    std::string text(asset->getSize(), '\0');
    if (!text.empty() && asset->read(text.data(), text.size(), 0) != text.size()) {
      failure = "could not read the layer '" + identifier + "'";
      return nullptr;
    }
    auto layer = std::make_unique<StageLayer>();
    layer->identifier = identifier;
    layer->resolvedPath = resolved;
    std::vector<std::string> readWarnings;
    // The leading :: is needed because the member readLayer hides the namespace function of the
    // same name.
    layer->layer = ::usdio::readLayer(std::string_view(text), identifier, &readWarnings);
    for (std::string& w : readWarnings)
      warn(std::move(w));
    // Layers reached through references and payloads are read while prims are being composed, so
    // the budget can still rise during the pass.
    mPrimBudget += kPrimsPerSpec * countSpecs(layer->layer.rootPrims);
    mStage.layers.push_back(std::move(layer));
    // The layer is owned through a pointer, so this address stays good for the stacks, specs and
    // opinions that keep it when more layers are added.
    return mStage.layers.back().get();
  }

  // The identifier of \p assetPath as the layer \p anchor names it.
  std::string identifierFor(const std::string& assetPath, const StageLayer& anchor) {
    // A path inside a package is tried first; an empty answer hands the decision to the resolver,
    // anchored at the naming layer's resolved path.
    const std::string packaged = anchorInPackage(anchor.identifier, assetPath);
    if (!packaged.empty())
      return packaged;
    return getResolver().createIdentifier(assetPath, anchor.resolvedPath);
  }

  // The index of the layer stack rooted at \p identifier; -1 when its root
  // layer cannot be opened.
  int stackFor(const std::string& identifier, const std::string* namedBy = nullptr) {
    const auto known = mStackIndex.find(identifier);
    if (known != mStackIndex.end())
      return known->second;
    const StageLayer* root = loadLayer(identifier, namedBy);
    int index = -1;
    if (root != nullptr) {
      LayerStack stack;
      std::vector<std::string> chain;
      // The stack is completed before it is stored, so every index other than -1 names a stack
      // with at least its root layer, which makes layers.front() valid.
      addToStack(*root, stack, chain);
      mStacks.push_back(std::move(stack));
      index = static_cast<int>(mStacks.size()) - 1;
    }
    mStackIndex[identifier] = index;
    return index;
  }

  // Sublayers follow their layer, strongest first, each with its own.
  void addToStack(const StageLayer& layer, LayerStack& stack, std::vector<std::string>& chain) {
    // The layer is added before the depth test, so one at the limit still gives its own opinions
    // and only its sublayers are dropped.
    stack.layers.push_back(&layer);
    if (chain.size() >= kMaxSublayerDepth) {
      warn("sublayers of '" + layer.identifier + "' are nested too deeply; the deeper ones are left out");
      return;
    }
    chain.push_back(layer.identifier);
    for (const SubLayer& sub : layer.layer.subLayers) {
      if (!sub.layerOffset.isIdentity())
        warn("layer offsets are not supported: sublayer @" + sub.assetPath + "@ of '" + layer.identifier + "' " +
             describeOffset(sub.layerOffset) + " is read without it");
      const std::string id = identifierFor(sub.assetPath, layer);
      // The chain holds just the layers between the stack's root and this one. A layer named from
      // two separate branches is therefore accepted twice, and only one that names an ancestor or
      // itself is left out.
      if (std::find(chain.begin(), chain.end(), id) != chain.end()) {
        warn("a sublayer cycle: '" + layer.identifier + "' names '" + id + "' again; the sublayer is left out");
        continue;
      }
      const std::string namedBy = "'" + layer.identifier + "' as a sublayer";
      const StageLayer* child = loadLayer(id, &namedBy);
      if (child != nullptr)
        addToStack(*child, stack, chain);
    }
    chain.pop_back();
  }

  std::vector<std::pair<const StageLayer*, const PrimSpec*>> specsAt(int stack, const Path& site) const {
    std::vector<std::pair<const StageLayer*, const PrimSpec*>> specs;
    // The absolute root has no PrimSpec; mapNode and childNames go to the layers' root prims
    // instead.
    if (site.isAbsoluteRoot())
      return specs;
    for (const StageLayer* layer : mStacks[static_cast<size_t>(stack)].layers)
      if (const PrimSpec* spec = layer->layer.findPrim(site))
        specs.emplace_back(layer, spec);
    return specs;
  }

  // --- arcs ---------------------------------------------------------------

  struct Target {
    // Index into mStacks, or -1 for an arc that could not be resolved; such targets are dropped
    // once the list edits are applied.
    int stack;
    Path path;
    bool operator==(const Target& o) const { return stack == o.stack && path == o.path; }
  };

  // The references or payloads of \p specs composed into targets, weakest
  // layer first.
  template <typename ArcItem>
  std::vector<Target> composeExternal(const std::vector<std::pair<const StageLayer*, const PrimSpec*>>& specs,
                                      ListOp<ArcItem> PrimSpec::*field, int nodeStack, const Path& primPath,
                                      const char* what) {
    std::vector<Target> targets;
    // Specs are stored strongest first, so walking them backwards lets each stronger layer edit
    // the list left by the weaker ones.
    for (auto it = specs.rbegin(); it != specs.rend(); ++it) {
      const ListOp<ArcItem>& op = it->second->*field;
      if (op.isEmpty())
        continue;
      auto convert = [&](const ArcItem& item) -> Target {
        if (!item.layerOffset.isIdentity())
          warn(std::string("layer offsets are not supported: the ") + what + " @" + item.assetPath + "@ of " +
               primPath.getText() + " " + describeOffset(item.layerOffset) + " is read without it");
        // An arc without an asset path stays in the layer stack of the node that authored it.
        int stack = nodeStack;
        if (!item.assetPath.empty()) {
          // The asset path is anchored at the layer that holds this opinion, which may be a
          // sublayer in another directory than the stack's root layer.
          const std::string id = identifierFor(item.assetPath, *it->first);
          const std::string namedBy = std::string("the ") + what + " of " + primPath.getText();
          stack = stackFor(id, &namedBy);
          if (stack < 0) {
            return {-1, Path()};
          }
        }
        Path target = item.primPath;
        // Without a prim path the target is the default prim of the stack's root layer:
        // defaultPrim "World" gives /World. Sublayers are not asked for one.
        if (target.isEmpty()) {
          const Layer& root = mStacks[static_cast<size_t>(stack)].layers.front()->layer;
          if (root.defaultPrim.empty() || !isValidIdentifier(root.defaultPrim)) {
            warn(std::string("the ") + what + " @" + item.assetPath + "@ of " + primPath.getText() +
                 " names no prim and its layer has no defaultPrim; it is left out");
            return {-1, Path()};
          }
          target = Path::absoluteRoot().appendChild(root.defaultPrim);
        }
        if (!target.isPrimPath() || target.isPrimVariantSelectionPath()) {
          warn(std::string("the ") + what + " <" + target.getText() + "> of " + primPath.getText() +
               " names no prim; it is left out");
          return {-1, Path()};
        }
        return {stack, target};
      };
      const ListOp<Target> converted = mapListOp<Target>(op, convert);
      applyListOp(targets, converted);
    }
    targets.erase(std::remove_if(targets.begin(), targets.end(), [](const Target& t) { return t.stack < 0; }),
                  targets.end());
    return targets;
  }

  std::vector<Path> composePaths(const std::vector<std::pair<const StageLayer*, const PrimSpec*>>& specs,
                                 ListOp<Path> PrimSpec::*field) {
    std::vector<Path> paths;
    // Weakest opinion first, as in composeExternal. The paths need no stack of their own because
    // inherits and specializes stay in the node's layer stack.
    for (auto it = specs.rbegin(); it != specs.rend(); ++it)
      applyListOp(paths, it->second->*field);
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const Path& p) { return !p.isPrimPath(); }), paths.end());
    return paths;
  }

  // Adds the arc \p child under \p parent unless it closes a cycle or goes
  // past a bound, then the arcs at its own site.
  void addArc(Node& parent, Node child, const Path& primPath) {
    // Walks from the new arc's parent up to the root, measuring the chain on the way. Only
    // ancestors are compared, so two sibling arcs may reach the same site.
    size_t chainLength = 0;
    // A variant extends the site that names it (and that site's own
    // variants): those are no cycle.
    bool owner = child.arc == Arc::Variant;
    for (const Node* n = &parent; n != nullptr; n = n->parent, ++chainLength) {
      if (owner) {
        // The skipping goes on through a run of variant nodes up to and including the node that
        // owns them. For /A{v=x}{w=y} that passes over /A{v=x} and /A, and the test starts above
        // /A.
        owner = n->arc == Arc::Variant;
        continue;
      }
      // Both directions count as a cycle: /A reaching /A/B would nest itself without end, and /A/B
      // reaching /A would meet itself again below.
      if (n->stack == child.stack && (hasPrefix(n->site, child.site) || hasPrefix(child.site, n->site))) {
        warn("a composition cycle at " + primPath.getText() + ": " + child.site.getText() + " in '" +
             mStacks[static_cast<size_t>(child.stack)].layers.front()->identifier +
             "' is reached again; the arc is left out");
        return;
      }
    }
    // mNodes counts the arcs added for the current prim and is reset by composeChildren; nodes
    // carried over from the parent prim's tree are not counted.
    if (chainLength >= kMaxArcDepth || mNodes >= kMaxNodesPerPrim) {
      warn("composition arcs of " + primPath.getText() + " go too deep; the deeper ones are left out");
      return;
    }
    ++mNodes;
    child.parent = &parent;
    // Taken before the insertion, so it records the order of arrival. The final place among the
    // siblings comes from stronger().
    child.order = static_cast<int>(parent.children.size());
    child.specs = specsAt(child.stack, child.site);
    // Keeps the siblings sorted strongest first at all times, which allows flatten to walk them
    // without sorting.
    auto at = parent.children.begin();
    while (at != parent.children.end() && !stronger(child, *at))
      ++at;
    // The child must be in the list before its arcs are expanded: the nodes added below it store
    // its address as their parent.
    Node& added = *parent.children.insert(at, std::move(child));
    expandArcs(added, primPath);
  }

  // Starts a new namespace mapping at this arc: \p site in the target corresponds to \p primPath
  // on the stage. Variant, inherit and specialize arcs pass the node's own stack.
  Node arcNode(int stack, const Path& site, Arc arc, const Path& primPath) const {
    Node n;
    n.stack = stack;
    n.site = site;
    n.siteRoot = std::make_shared<const Path>(site);
    n.composedRoot = std::make_shared<const Path>(primPath);
    n.arc = arc;
    n.depth = primPath.elements().size();
    return n;
  }

  // Inherits, references, payloads and specializes authored at \p node's
  // site; variants come later, once the selections can be seen.
  void expandArcs(Node& node, const Path& primPath) {
    if (node.inert)
      return;
    const auto& specs = node.specs;
    if (specs.empty())
      return;
    // Each addArc call expands the new node in turn, so nested arcs are followed depth first
    // before the next arc of this node is added.
    for (const Path& p : composePaths(specs, &PrimSpec::inherits))
      addArc(node, arcNode(node.stack, p, Arc::Inherit, primPath), primPath);
    for (const Target& t : composeExternal(specs, &PrimSpec::references, node.stack, primPath, "reference"))
      addArc(node, arcNode(t.stack, t.path, Arc::Reference, primPath), primPath);
    for (const Target& t : composeExternal(specs, &PrimSpec::payloads, node.stack, primPath, "payload"))
      addArc(node, arcNode(t.stack, t.path, Arc::Payload, primPath), primPath);
    for (const Path& p : composePaths(specs, &PrimSpec::specializes))
      addArc(node, arcNode(node.stack, p, Arc::Specialize, primPath), primPath);
  }

  // Sibling strength: arc kind, then arcs introduced deeper first, then
  // the authored order.
  static bool stronger(const Node& a, const Node& b) {
    if (a.arc != b.arc)
      return arcRank(a.arc) < arcRank(b.arc);
    if (a.depth != b.depth)
      return a.depth > b.depth;
    return a.order < b.order;
  }

  // Preorder walk in which a node comes before its children. Below a specialize arc both output
  // lists are \p weakest, so its whole subtree lands there, whatever arcs it contains.
  static void flatten(Node& n, std::vector<Node*>& out, std::vector<Node*>& weakest) {
    out.push_back(&n);
    for (Node& c : n.children) {
      if (c.arc == Arc::Specialize)
        flatten(c, weakest, weakest);
      else
        flatten(c, out, weakest);
    }
  }

  // The pointers refer to nodes inside \p root, so the result is usable only while that tree
  // lives. Nodes added afterwards are absent, and the order must be computed again.
  static std::vector<Node*> strengthOrder(Node& root) {
    std::vector<Node*> order, weakest;
    flatten(root, order, weakest);
    order.insert(order.end(), weakest.begin(), weakest.end());
    return order;
  }

  // The authored selection of \p set, strongest opinion first; empty: none.
  std::string selectionOf(const std::vector<Node*>& order, const std::string& set) const {
    // The first authored selection ends the search even when it is empty, so a stronger layer can
    // block a weaker layer's choice with an empty one.
    for (const Node* n : order) {
      if (n->inert)
        continue;
      for (const auto& [layer, spec] : n->specs) {
        const auto found = spec->variantSelections.find(set);
        if (found != spec->variantSelections.end())
          return found->second;
      }
    }
    return std::string();
  }

  // A cheap test of the whole tree that spares prims without variant sets the repeated sorting in
  // expandVariants.
  static bool namesVariantSets(const Node& n) {
    if (!n.inert)
      for (const auto& [layer, spec] : n.specs)
        if (!spec->variantSetNames.isEmpty())
          return true;
    for (const Node& c : n.children)
      if (namesVariantSets(c))
        return true;
    return false;
  }

  void expandVariants(Node& root, const Path& primPath) {
    if (!namesVariantSets(root))
      return;
    // One variant is added per round, then the strength order is rebuilt, since a variant can
    // bring in arcs, selections and further variant sets. Each set is tried once per node, which
    // bounds the rounds for a given tree.
    for (bool changed = true; changed;) {
      changed = false;
      const std::vector<Node*> order = strengthOrder(root);
      for (Node* n : order) {
        if (n->inert)
          continue;
        const auto& specs = n->specs;
        std::vector<std::string> sets;
        for (auto it = specs.rbegin(); it != specs.rend(); ++it)
          applyListOp(sets, it->second->variantSetNames);
        for (const std::string& set : sets) {
          if (!n->variantSetsDone.insert(set).second)
            continue;
          // The selection is looked up over the whole prim, not just this node, so a stronger
          // layer can choose a variant of a set defined behind a reference.
          const std::string selection = selectionOf(order, set);
          if (selection.empty() || !isValidIdentifier(set))
            continue;
          Path site;
          try {
            site = n->site.appendVariantSelection(set, selection);
          } catch (const std::invalid_argument&) {
            warn("the variant selection '" + selection + "' of " + primPath.getText() + " is no variant name");
            continue;
          }
          addArc(*n, arcNode(n->stack, site, Arc::Variant, primPath), primPath);
          changed = true;
          // Both loops are left because the order no longer describes the tree after an arc was
          // added.
          break;
        }
        if (changed)
          break;
      }
    }
  }

  // --- prims --------------------------------------------------------------

  // \p from with every site extended by \p name; the root node inert for
  // the descendants of an instance.
  void mapNode(const Node& from, Node& to, Node* parent, const std::string& name, bool inertRoot) const {
    to.stack = from.stack;
    // With the name Leg, a node at /Lib/Chair becomes one at /Lib/Chair/Leg, while siteRoot stays
    // at the path where the arc began.
    to.site = from.site.appendChild(name);
    to.siteRoot = from.siteRoot;
    to.composedRoot = from.composedRoot;
    to.arc = from.arc;
    to.depth = from.depth;
    to.order = from.order;
    // Below an instance the local opinions of the root node are ignored and only those that come
    // through arcs count. The flag then passes on to deeper descendants through from.inert.
    to.inert = from.inert || (inertRoot && parent == nullptr);
    to.parent = parent;
    // A layer has a spec for the child only where it has one for the site.
    if (!to.inert) {
      // The pseudo-root's node carries no specs, so the first level is looked up in every layer of
      // the stack.
      if (from.site.isAbsoluteRoot()) {
        for (const StageLayer* layer : mStacks[static_cast<size_t>(from.stack)].layers)
          if (const PrimSpec* spec = layer->layer.findRootPrim(name))
            to.specs.emplace_back(layer, spec);
      } else {
        for (const auto& [layer, spec] : from.specs)
          if (const PrimSpec* child = spec->findChild(name))
            to.specs.emplace_back(layer, child);
      }
    }
    for (const Node& c : from.children) {
      // The child is created in its final place and filled there, because the grandchildren store
      // its address. Copying in list order keeps the siblings sorted.
      to.children.emplace_back();
      mapNode(c, to.children.back(), &to, name, false);
    }
  }

  // Children go first, so the loop meets only the nodes carried over from the parent prim. Arcs
  // added by expandArcs have been expanded by addArc already and must not be expanded again.
  void mapAndExpand(Node& n, const Path& primPath) {
    for (Node& c : n.children)
      mapAndExpand(c, primPath);
    expandArcs(n, primPath);
  }

  static std::vector<std::string> childNames(const std::vector<Node*>& order, const Composer& self) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    // Goes from weakest to strongest: weak children A, B and strong children B, C give A, B, C. A
    // stronger layer adds its new names at the end and can then reorder all names gathered so far.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const Node* n = *it;
      if (n->inert)
        continue;
      if (n->site.isAbsoluteRoot()) {
        const std::vector<const StageLayer*>& layers = self.mStacks[static_cast<size_t>(n->stack)].layers;
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
          for (const PrimSpec& p : (*layer)->layer.rootPrims)
            if (seen.insert(p.name).second)
              names.push_back(p.name);
        continue;
      }
      for (auto it2 = n->specs.rbegin(); it2 != n->specs.rend(); ++it2) {
        const PrimSpec* spec = it2->second;
        for (const PrimSpec& c : spec->children)
          if (seen.insert(c.name).second)
            names.push_back(c.name);
        applyOrdering(names, spec->nameChildrenOrder);
      }
    }
    return names;
  }

  // \p order points into \p index, so the caller keeps the index alive for the whole recursion
  // below it.
  void composeChildren(ComposedPrimData& prim, Node& index, const std::vector<Node*>& order, size_t namespaceDepth) {
    const std::vector<std::string> names = childNames(order, *this);
    if (!names.empty() && namespaceDepth >= kMaxNamespaceDepth) {
      warn("prims below " + prim.path.getText() + " are nested too deeply; they are left out");
      return;
    }
    for (const std::string& name : names) {
      // Every name tried counts, including those resolvePrim turns down, and the warning is given
      // once for the stage although each open level stops here.
      if (mComposed >= mPrimBudget) {
        if (!mBudgetWarned)
          warn("the layers compose into more than " + std::to_string(mPrimBudget) + " prims; the rest are left out");
        mBudgetWarned = true;
        return;
      }
      ++mComposed;
      auto child = std::make_unique<ComposedPrimData>();
      child->name = name;
      child->path = prim.path.appendChild(name);
      child->parent = &prim;
      child->instanceProxy = prim.instance || prim.instanceProxy;
      Node childIndex;
      mapNode(index, childIndex, nullptr, name, prim.instance);
      // The node bound applies to each prim separately.
      mNodes = 0;
      mapAndExpand(childIndex, child->path);
      // Variants come after the ancestral and newly authored arcs, since a set or its selection
      // may sit behind one of them.
      expandVariants(childIndex, child->path);
      const std::vector<Node*> childOrder = strengthOrder(childIndex);
      // Names can lack opinions: a child authored locally below an instance is listed by
      // childNames, but its root node is inert, so unless an arc supplies it too the prim is
      // dropped here.
      if (!resolvePrim(*child, childIndex, childOrder))
        continue;
      mStage.prims[child->path.getText()] = child.get();
      ComposedPrimData& added = *child;
      prim.children.push_back(std::move(child));
      // An inactive prim stays in its parent's list and in the map, but nothing below it is
      // composed.
      if (added.active)
        composeChildren(added, childIndex, childOrder, namespaceDepth + 1);
    }
  }

  // The prim's fields from its opinions; false when no layer has a spec.
  bool resolvePrim(ComposedPrimData& prim, const Node& index, const std::vector<Node*>& order) {
    // The opinions copy the strength order and carry the arc's two roots with them, so they remain
    // usable after the node tree is gone.
    for (const Node* n : order) {
      if (n->inert)
        continue;
      for (const auto& [layer, spec] : n->specs)
        prim.opinions.push_back({layer, spec, n->siteRoot, n->composedRoot});
    }
    if (prim.opinions.empty())
      return false;
    std::optional<bool> active, instanceable;
    bool defining = false;
    for (const Opinion& o : prim.opinions) {
      const PrimSpec& s = *o.spec;
      // The strongest specifier other than Over wins: an Over in the strong layer on top of a Def
      // in a weak one gives Def. With Overs alone the prim stays Over and is not defined.
      if (!defining && s.specifier != Specifier::Over) {
        prim.specifier = s.specifier;
        defining = true;
      }
      if (prim.typeName.empty())
        prim.typeName = s.typeName;
      // The strongest authored value is kept and weaker ones are ignored; when none is authored,
      // active falls back to true and instanceable to false.
      if (!active)
        active = s.active;
      if (!instanceable)
        instanceable = s.instanceable;
    }
    if (!defining)
      prim.specifier = Specifier::Over;
    const ComposedPrimData& parent = *prim.parent;
    // Active and defined hold only if they hold for the parent, while abstract passes down from
    // any Class above.
    prim.active = parent.active && active.value_or(true);
    prim.defined = parent.defined && defining;
    prim.abstract = parent.abstract || prim.specifier == Specifier::Class;
    // Instancing needs something to share: at least one arc.
    bool hasArcs = false;
    // Arcs carried over from the parent prim and variant nodes count as well, as long as they are
    // not inert.
    for (const Node& c : index.children)
      hasArcs = hasArcs || !c.inert;
    prim.instance = instanceable.value_or(false) && hasArcs;

    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const Opinion& o : prim.opinions)
      for (const PropertySpec& p : o.spec->properties)
        if (seen.insert(propertyName(p)).second)
          names.push_back(propertyName(p));
    // Sorting gives an order that does not depend on the layers. Then only the strongest non-empty
    // propertyOrder is applied; orders of several layers are not merged.
    std::sort(names.begin(), names.end(), dictionaryLess);
    for (const Opinion& o : prim.opinions)
      if (!o.spec->propertyOrder.empty()) {
        applyOrdering(names, o.spec->propertyOrder);
        break;
      }
    prim.propertyNames = std::move(names);
    return true;
  }

public:
  // Case-insensitive order in which digit runs compare as numbers; ties
  // are broken by the plain text.
  static bool dictionaryLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
      if (digit(a[i]) && digit(b[j])) {
        size_t ei = i, ej = j;
        while (ei < a.size() && digit(a[ei]))
          ++ei;
        while (ej < b.size() && digit(b[ej]))
          ++ej;
        // Skips leading zeros but keeps the last digit, so "000" compares as "0".
        size_t si = i, sj = j;
        while (si + 1 < ei && a[si] == '0')
          ++si;
        while (sj + 1 < ej && b[sj] == '0')
          ++sj;
        // Without leading zeros the longer run is the larger number, so a9 sorts before a10 (1
        // digit against 2). Runs of equal length compare correctly as text, and no conversion can
        // overflow.
        if (ei - si != ej - sj)
          return ei - si < ej - sj;
        const int c = a.compare(si, ei - si, b, sj, ej - sj);
        if (c != 0)
          return c < 0;
        // Equal numbers are passed over even when written with different lengths: a01 and a1 tie
        // here and are told apart by the plain text comparison at the end.
        i = ei;
        j = ej;
        continue;
      }
      const char ca = lower(a[i]), cb = lower(b[j]);
      if (ca != cb)
        return ca < cb;
      ++i;
      ++j;
    }
    // The name that ends first is the smaller one, so "size" comes before "sizeX".
    if ((i < a.size()) != (j < b.size()))
      return j < b.size();
    return a < b;
  }

private:
  ComposedStage& mStage;
  std::map<std::string, const StageLayer*> mLayerIndex;
  std::map<std::string, int> mStackIndex;
  // Nodes and targets name a stack by its index, as this vector may move its elements when a
  // referenced layer adds another stack.
  std::vector<LayerStack> mStacks;
  int mRootStack = 0;
  size_t mNodes = 0;
  size_t mPrimBudget = kPrimsBase;
  size_t mComposed = 0;
  bool mBudgetWarned = false;
  std::string mRootFailure;
};

} // namespace

// Translates a path authored behind an arc: with siteRoot /Lib/Chair and composedRoot
// /World/Chair1, /Lib/Chair/Leg becomes /World/Chair1/Leg. A path outside siteRoot is returned
// unchanged, as is one that cannot be rebuilt.
Path mapToStage(const Path& path, const Opinion& opinion) {
  const Path& from = *opinion.siteRoot;
  const Path& to = *opinion.composedRoot;
  if (from == to || !hasPrefix(path, from))
    return path;
  try {
    return appendElements(to, path.elements(), from.elements().size());
  } catch (const std::invalid_argument&) {
    return path;
  }
}

std::unique_ptr<ComposedStage> composeStage(const std::string& identifier, const ResolverContext& context) {
  auto stage = std::make_unique<ComposedStage>();
  stage->context = context;
  // The optional keeps the context bound for the whole run, including layers opened late through
  // arcs, and releases it on return or exception. An empty context leaves the current binding as
  // it is.
  std::optional<ResolverContextBinder> binder;
  if (!context.isEmpty())
    binder.emplace(context);
  Composer(*stage).run(identifier);
  return stage;
}

} // namespace usdio
