//===- core/nested/Collapse.cpp - One shape from a nested shape tree ------===//
#include "core/nested/Collapse.h"

#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeMaterials.h"
#include "core/tracking_restore/RestoredGeometry.h"

#include "util/Mesh.h"
#include "util/Shader.h"
#include "util/boolean/MeshUnify.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace nested {

namespace {

constexpr int kFaces = 1;
const char* const kMergedName = "merged";

// A null name becomes an empty string, since constructing a wide string from a null pointer is
// undefined.
std::wstring toWide(const wchar_t* text) { return text == nullptr ? std::wstring() : std::wstring(text); }

/// The temporaries a collapse made, by address.
class Temporaries {
public:
  // A null shape is passed through and not stored, so callers can adopt a result without testing
  // it first.
  Shape* adopt(std::unique_ptr<Shape> shape) {
    Shape* raw = shape.get();
    if (raw != nullptr)
      mOwned.push_back(std::move(shape));
    return raw;
  }
  // The raw pointer must be one the caller owns; from here on this object deletes it.
  Shape* adopt(Shape* shape) { return adopt(std::unique_ptr<Shape>(shape)); }
  // Compares addresses only and does not look into the shape, so it can be asked about shapes of
  // the tree as well.
  bool owns(const Shape* shape) const {
    return std::any_of(mOwned.begin(), mOwned.end(), [&](const auto& owned) { return owned.get() == shape; });
  }
  /// Deletes \p shape when it is one of ours.
  void drop(const Shape* shape) {
    auto it = std::find_if(mOwned.begin(), mOwned.end(), [&](const auto& owned) { return owned.get() == shape; });
    if (it != mOwned.end())
      mOwned.erase(it);
  }
  /// Hands \p shape over to the caller; null when it is not ours.
  std::unique_ptr<Shape> release(const Shape* shape) {
    auto it = std::find_if(mOwned.begin(), mOwned.end(), [&](const auto& owned) { return owned.get() == shape; });
    if (it == mOwned.end())
      return nullptr;
    std::unique_ptr<Shape> out = std::move(*it);
    mOwned.erase(it);
    return out;
  }

private:
  // Whatever is still here when the collapse ends is deleted, on early returns and exceptions too.
  // The shapes sit behind pointers, so their addresses hold when the vector grows.
  std::vector<std::unique_ptr<Shape>> mOwned;
};

// A vector of Shape pointers does not convert to one of const pointers, so the list is copied.
// Null entries keep their positions.
std::vector<const Shape*> constShapes(const std::vector<Shape*>& shapes) {
  return std::vector<const Shape*>(shapes.begin(), shapes.end());
}

/// A temporary of \p templateShape holding \p mesh (in the tree's frame).
Shape* makeTemporary(Shape& templateShape, std::unique_ptr<util::Mesh> mesh, const util::Material& material) {
  // The returned raw pointer belongs to the caller: unifyShape wraps it at once and
  // collapseAppendUnify has it adopted.
  std::vector<std::unique_ptr<util::Mesh>> meshes;
  meshes.push_back(std::move(mesh));
  return restore::makeRestoredShape(templateShape, meshes, material);
}

// Null and empty meshes both count as no result, since appendShapeGeometries reports nothing found
// by an empty mesh and unifyShapeGeometries can do so by null.
bool hasElements(const util::Mesh* mesh) { return mesh != nullptr && !mesh->isEmpty(); }

/// The collapse's own reference to \p shape's geometry, the shape's material
/// carried into its meshes when \p differ is set; empty for a shape without
/// geometry.
GeometryAssetProxyRef ownGeometry(const Shape* shape, bool differ) {
  if (shape == nullptr || !shape->mGeometry)
    return GeometryAssetProxyRef();
  // This is another reference to the same geometry, not a private copy; a caller that writes into
  // the meshes must detach it first.
  GeometryAssetProxyRef geometry = shape->mGeometry;
  if (differ)
    applyMaterialToGeometry(geometry, shape->mMaterial);
  return geometry;
}

} // namespace

std::unique_ptr<util::Mesh> appendShapeGeometries(const std::vector<Shape*>& shapes, bool differ, int kind,
                                                  Processor& processor) {
  auto result = std::make_unique<util::Mesh>(kMergedName);
  for (Shape* shape : shapes) {
    const GeometryAssetProxyRef geometry = ownGeometry(shape, differ);
    if (!geometry)
      continue;
    // Gathers one shape's meshes in that shape's own frame, so a single transform places them all.
    // Transforming the overall result instead would move the shapes appended before, and
    // transforming the meshes in place would need a detach.
    util::Mesh scratch(kMergedName);
    for (const util::Mesh* mesh : geometry->mMeshes) {
      if (mesh == nullptr)
        continue;
      // A mesh of another kind is skipped with a warning, and the shape's remaining meshes still
      // go in.
      const int type = mesh->getMeshType();
      if (type == kind) {
        scratch.append(*mesh, true, false);
        continue;
      }
      processor.reportWarning(L"append failed (incompatible mesh types: '" + toWide(meshTypeName(type)) + L"' vs. '" +
                              toWide(meshTypeName(kind)) + L"'). Skipping mesh.");
    }
    if (scratch.isEmpty())
      continue;
    scratch.transform(shape->computeTrackingTransform());
    result->append(scratch, true, false);
  }
  return result;
}

std::unique_ptr<util::Mesh> unifyShapeGeometries(const std::vector<Shape*>& shapes, bool differ, Processor& processor) {
  // collected holds bare pointers into these geometries, so they must stay alive until the union
  // has run.
  std::vector<GeometryAssetProxyRef> held;
  std::vector<const util::Mesh*> collected;
  for (Shape* shape : shapes) {
    GeometryAssetProxyRef geometry = ownGeometry(shape, differ);
    if (!geometry)
      continue;
    // Needed because the placement is written into the meshes; the shapes of the tree must keep
    // theirs.
    GeometryAssetProxy::detach(geometry);
    const util::Matrix<double> placement = shape->computeTrackingTransform();
    for (util::Mesh* mesh : geometry->mMeshes) {
      if (mesh == nullptr)
        continue;
      mesh->transform(placement);
      if (mesh->getMeshType() != kFaces) {
        processor.reportWarning(L"unify failed (no faces).");
        continue;
      }
      collected.push_back(mesh);
    }
    held.push_back(std::move(geometry));
  }
  // Null tells the caller there was nothing to unite; the reasons were reported mesh by mesh
  // above.
  if (collected.empty())
    return nullptr;
  // Set by the union when it could not cope with the input. This only adds a warning: the mesh it
  // returned is still used.
  bool complex = false;
  std::unique_ptr<util::Mesh> united = util::unifyMeshes(collected, complex);
  if (complex)
    processor.reportWarning(L"unify failed (complex mesh). Appending mesh instead.");
  return united;
}

std::unique_ptr<Shape> unifyShape(Shape& shape, Processor& processor) {
  if (dominantMeshKind({&shape}) != kFaces) {
    processor.reportWarning(L"unify operation failed (no faces).");
    return nullptr;
  }
  // A single shape has no materials to reconcile, so differ is false and the temporary takes the
  // shape's material as a whole.
  std::unique_ptr<util::Mesh> mesh = unifyShapeGeometries({&shape}, false, processor);
  if (!hasElements(mesh.get()))
    return nullptr;
  return std::unique_ptr<Shape>(makeTemporary(shape, std::move(mesh), shape.mMaterial));
}

// Each shape is mapped to the shape that stands for everything below it, and the root's entry is
// the answer. An empty list, a null root or a tree with no usable leaf gives a null shape.
CollapseResult collapseAppendUnify(const std::vector<Shape*>& shapes, int strategy, Processor& processor) {
  CollapseResult answer;
  if (shapes.empty() || shapes.front() == nullptr)
    return answer;
  Temporaries temporaries;
  std::unordered_map<const Shape*, Shape*> results;
  results.reserve(shapes.size());
  auto resultOf = [&](const Shape* shape) -> Shape* {
    auto it = results.find(shape);
    return it == results.end() ? nullptr : it->second;
  };
  // The list is breadth first, so walking it backwards meets children before their parent. For
  // root R with children A and B, and C and D below B, the order is D, C, B, A, R: B merges C and
  // D before R merges A with B's result.
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
    Shape* c = *it;
    if (c == nullptr)
      continue;
    // Without children a shape counts only in the leaf state; in any other state it contributes
    // nothing.
    if (c->mChildren.empty()) {
      results[c] = c->mState == Shape::STATE_LEAF ? c : nullptr;
      continue;
    }
    // A single child's result is passed up as it is, so a chain of shapes makes no temporaries.
    if (c->mChildren.size() == 1) {
      results[c] = resultOf(c->mChildren.front());
      continue;
    }
    std::vector<Shape*> merged;
    merged.reserve(c->mChildren.size());
    for (const Shape* child : c->mChildren)
      merged.push_back(resultOf(child));
    const std::vector<const Shape*> views = constShapes(merged);
    const int kind = dominantMeshKind(views);
    util::Material material(util::Shader::getDefaultShader());
    // Without a common material, each part's material is carried into its meshes before they are
    // merged.
    const bool differ = !commonMaterial(views, kind, material);
    std::unique_ptr<util::Mesh> mesh;
    if (strategy == APPEND)
      mesh = appendShapeGeometries(merged, differ, kind, processor);
    else if (kind == kFaces)
      mesh = unifyShapeGeometries(merged, differ, processor);
    else
      processor.reportWarning(L"unify operation failed (no faces).");
    // Only after the merge may the parts go. Id 0 marks temporaries; shapes of the tree keep their
    // own owner. The map entries of dropped parts dangle from here on, but in a tree no second
    // parent reads them.
    for (const Shape* part : merged)
      if (part != nullptr && part->mId == 0)
        temporaries.drop(part);
    results[c] = hasElements(mesh.get()) ? temporaries.adopt(makeTemporary(*c, std::move(mesh), material)) : nullptr;
  }
  Shape* root = resultOf(shapes.front());
  if (root == nullptr)
    return answer;
  // The root's result can be a merged temporary or, when no branching lay on the way, a leaf of
  // the tree.
  if (temporaries.owns(root)) {
    answer.shape = temporaries.release(root).release();
    answer.owned = true;
  } else if (strategy == APPEND) {
    // Still owned by the tree, so the caller must keep the tree alive while using it.
    answer.shape = root;
  } else {
    // A lone leaf has not been through a union yet, so its own meshes are united here.
    std::unique_ptr<Shape> united = unifyShape(*root, processor);
    answer.owned = united != nullptr;
    answer.shape = united.release();
  }
  return answer;
}

std::vector<GTNode*> listTrackingNodes(const std::vector<Shape*>& shapes, TrackingEntries& entries) {
  std::vector<GTNode*> nodes;
  // emplace leaves an existing entry alone, which is how the first listed shape wins a shared
  // node.
  for (Shape* shape : shapes)
    if (shape != nullptr && shape->mGTNode)
      entries.emplace(shape->mGTNode.get(), GTNode::Result{shape, shape->mGTNode->mMeshTracker});
  if (shapes.empty() || shapes.front() == nullptr || !shapes.front()->mGTNode)
    return nodes;
  std::set<const GTNode*> listed;
  nodes.push_back(shapes.front()->mGTNode.get());
  listed.insert(nodes.front());
  // Walked by index because the vector grows inside the loop, which could invalidate iterators.
  // The set lets a node in once, so shared nodes are not repeated and a cycle would still end.
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    GTNode* node = nodes[k];
    for (const std::shared_ptr<GTNode>& child : node->mChildren) {
      if (!child || !listed.insert(child.get()).second)
        continue;
      nodes.push_back(child.get());
      // A node that no listed shape owns inherits its parent's shape but keeps its own tracker.
      // The parent's entry is there already: the root's comes from the first loop, the others from
      // being listed.
      if (entries.find(child.get()) == entries.end())
        entries.emplace(child.get(), GTNode::Result{entries[node].mShape, child->mMeshTracker});
    }
  }
  return nodes;
}

// Walks the nodes backwards like collapseAppendUnify, but each node rebuilds itself through
// restore, which updates the node's entry in place. The parent then gathers that entry.
CollapseResult collapseTracked(const std::vector<Shape*>& shapes, int strategy, Processor& processor) {
  CollapseResult answer;
  TrackingEntries entries;
  const std::vector<GTNode*> nodes = listTrackingNodes(shapes, entries);
  if (nodes.empty())
    return answer;
  Temporaries temporaries;
  std::set<const GTNode*> empty;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    GTNode* node = *it;
    std::vector<GTNode::Result> gathered;
    for (const std::shared_ptr<GTNode>& child : node->mChildren)
      if (child && empty.count(child.get()) == 0)
        gathered.push_back(entries[child.get()]);
    GTNode::Result& entry = entries[node];
    std::wstring warning;
    // A leaf node can restore from its own entry alone; an inner node needs at least one child
    // with something left.
    if (!gathered.empty() || dynamic_cast<GTNLeaf*>(node) != nullptr) {
      if (node->restore(strategy, gathered, entry, warning)) {
        temporaries.adopt(entry.mShape);
        for (const GTNode::Result& used : gathered)
          if (used.mShape != nullptr && used.mShape->mId <= 0 && used.mShape != entry.mShape)
            temporaries.drop(used.mShape);
      }
    } else {
      entry = GTNode::Result();
      // Marking the node makes its parent skip it, so emptiness spreads upwards. If it reaches the
      // root, the reset entry gives a null shape and tracker.
      empty.insert(node);
    }
    // Reported whatever restore returned, so a node can succeed and still warn.
    if (!warning.empty())
      processor.reportWarning(warning);
  }
  const GTNode::Result& top = entries[nodes.front()];
  answer.tracker = top.mMeshTracker;
  // Only a temporary is handed over; a shape of the tree is returned unowned and lives as long as
  // the tree.
  if (top.mShape != nullptr && top.mShape->mId <= 0 && temporaries.owns(top.mShape)) {
    answer.shape = temporaries.release(top.mShape).release();
    answer.owned = true;
  } else {
    answer.shape = top.mShape;
  }
  return answer;
}

} // namespace nested
