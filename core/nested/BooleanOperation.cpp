//===- core/nested/BooleanOperation.cpp - Two solids into the current shape ===//
#include "core/nested/BooleanOperation.h"

#include "core/derivation/AutoTags.h"
#include "core/derivation/ShapeTree.h"
#include "core/nested/Collapse.h"
#include "core/nested/NestedDerivation.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeMaterials.h"

#include "util/Mesh.h"
#include "util/Shader.h"
#include "util/StringConversion.h"
#include "util/boolean/MeshBoolean.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <memory>
#include <string>
#include <vector>

namespace nested {

namespace {

/// Values of the rule language's AutoTag enumeration the booleans use.
enum BooleanAutoTag : std::size_t { AUTO_TAG_BOOL = 25, AUTO_TAG_A = 26, AUTO_TAG_B = 27, AUTO_TAG_CUT = 28 };

// The enum value is used directly as the index into the tag table. A reference is returned, so
// combineBooleanOperands can hand the address of the cut tag to the engine.
const util::Tag& autoTag(BooleanAutoTag tag) { return AutoTags::getNames().mTags[tag]; }

/// What the "bool" auto-tag selects: itself and every tag below it, of any
/// kind.
const util::TagQuery& boolFamily() {
  // Built on the first call only; the language runs this initialiser once even when several
  // threads arrive together.
  static const util::TagQuery query = [] {
    util::TagQuery q = autoTag(AUTO_TAG_BOOL);
    // Only element 0, the kind, is widened. The remaining elements still demand the bool tag, so
    // unrelated tags of a mesh survive the deletion in retag.
    q[0] = util::kTagQueryAnyOne;
    return q;
  }();
  return query;
}

/// One operand: the shape (null when there is none), the united copy the
/// operation owns and the nested tree it came from.
struct Operand {
  // A plain view that owns nothing. Moving the operand keeps it valid, because moving owned does
  // not move the shape it points to.
  const Shape* shape = nullptr;
  std::unique_ptr<Shape> owned;
  std::unique_ptr<ShapeTree> tree;
};

// A negative argument unites the current shape itself; any other is derived as a nested rule and
// collapsed by union. An operand without faces is no error here: shape stays null after a warning,
// and combineBooleanOperands decides whether the operation can go on with the other one.
Operand makeBooleanOperand(Processor& processor, const wchar_t* label, const std::wstring& name, int32_t argument) {
  Operand operand;
  const std::wstring noFaces =
      L"Rule '" + ruleName(processor) + L"': " + name + L": operand " + label + L" has no faces.";
  if (argument < 0) {
    Shape* current = processor.mShapeStack.top(true);
    // Asked first because unifyShape has a warning of its own for a shape without faces; here the
    // message below is meant to cover that case.
    if (current->hasFaces())
      operand.owned = unifyShape(*current, processor);
    if (operand.owned == nullptr)
      processor.reportWarning(noFaces);
    operand.shape = operand.owned.get();
    return operand;
  }
  std::unique_ptr<ShapeTree> tree = deriveNested(processor, UNIFY, argument, true);
  // At the nesting limit deriveNested has already reported an error, so a missing tree adds no
  // warning and simply leaves the operand absent.
  if (!tree)
    return operand;
  const std::vector<Shape*> shapes = listShapes(*tree);
  // Done before the collapse, so prints, errors and reports of the nested rules reach the
  // processor even when the operand turns out to have no faces.
  collectNestedOutputs(processor, *tree, shapes);
  CollapseResult result = collapseAppendUnify(shapes, UNIFY, processor);
  // Takes ownership before the early return below, so a temporary without faces is deleted there.
  std::unique_ptr<Shape> owned(result.owned ? result.shape : nullptr);
  if (result.shape == nullptr || !result.shape->hasFaces()) {
    processor.reportWarning(noFaces);
    return operand;
  }
  operand.shape = result.shape;
  operand.owned = std::move(owned);
  // The tree outlives the collapse because booleanOperation later reads the attributes of its
  // leaves.
  operand.tree = std::move(tree);
  return operand;
}

/// Removes the bool family's old tags from the meshes of \p geometry (made
/// private first) and gives every mesh \p tag.
void retag(GeometryAssetProxyRef& geometry, const util::Tag& tag) {
  GeometryAssetProxy::detach(geometry);
  const bool tagged = geometry->hasTags(&boolFamily());
  for (util::Mesh* mesh : geometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    // Deletion comes before the new tag is added, since the query may match that tag as well. An
    // operand that came out of an earlier boolean would otherwise keep its old operand and cut
    // tags beside the new one.
    if (tagged)
      mesh->deleteTags(boolFamily(), 0);
    mesh->addTag(tag, 0);
  }
}

/// The operation's own copy of \p operand's geometry in the tree's frame,
/// with its material carried into the meshes when \p differ is set, tagged
/// \p tag.
GeometryAssetProxyRef placedOperand(const Shape& operand, bool differ, const util::Tag& tag) {
  GeometryAssetProxyRef geometry = operand.mGeometry;
  if (differ)
    applyMaterialToGeometry(geometry, operand.mMaterial);
  // The transform below writes into the meshes; on shared geometry it would move the operand's
  // shape too.
  GeometryAssetProxy::detach(geometry);
  const util::Matrix<double> placement = operand.computeTrackingTransform();
  for (util::Mesh* mesh : geometry->mMeshes)
    if (mesh != nullptr)
      mesh->transform(placement);
  retag(geometry, tag);
  return geometry;
}

// Operands from makeBooleanOperand hold a single united mesh, so the first one present is the
// whole solid.
const util::Mesh* firstMesh(const GeometryAssetProxyRef& geometry) {
  for (const util::Mesh* mesh : geometry->mMeshes)
    if (mesh != nullptr)
      return mesh;
  return nullptr;
}

} // namespace

// Selector 2 with swap 0 gives 4 + 1 = 5, B minus A; selector 1 with swap 1 gives 2, a plain
// intersection. The 0 for an unknown selector is the same number as an unswapped union, so a
// caller cannot tell the two apart.
int32_t booleanCode(int32_t selector, int32_t swap) {
  const int32_t swapBit = swap == 0 ? 1 : 0;
  switch (selector) {
  case 0: return UNION + swapBit;
  case 1: return INTERSECT + swapBit;
  case 2: return SUBTRACT + swapBit;
  default: return 0;
  }
}

// With one operand absent the other may stand in as the result; with both present, copies are
// placed in one frame and given to the engine. Every failing path warns and returns before current
// is written, so a false result leaves current as it was.
bool combineBooleanOperands(Processor& processor, int32_t code, const std::wstring& name, Shape& current,
                            const Shape* a, const Shape* b) {
  const std::wstring prefix = L"Rule '" + ruleName(processor) + L"': " + name;
  const std::wstring emptyResult = prefix + L" failed (empty result).";
  const bool swap = (code & 1) != 0;
  const int32_t operation = code & ~1;
  if (a == nullptr || b == nullptr) {
    const Shape* present = a != nullptr ? a : b;
    // Nothing is left when both operands are missing, when an intersection lacks either, or when a
    // subtraction lacks the solid it cuts from. Code 5 is B minus A: with only B present the
    // result is B, with only A it is refused. A union accepts whichever operand is there.
    const bool refused = present == nullptr || operation == INTERSECT || (code == SUBTRACT && a == nullptr) ||
                         (code == SUBTRACT + 1 && b == nullptr);
    if (refused) {
      processor.reportWarning(emptyResult);
      return false;
    }
    GeometryAssetProxyRef geometry = present->mGeometry;
    retag(geometry, autoTag(present == a ? AUTO_TAG_A : AUTO_TAG_B));
    current.assignFrom(*present);
    // Set after assignFrom, so the retagged geometry is the one that stays.
    current.setGeometryProxy(std::move(geometry));
    current.mTrimPlanes.clear();
    return true;
  }
  // With equal materials the result keeps the one assigned from the first operand. Otherwise each
  // material is carried into its own meshes, and the result's shape material is reset to the
  // default at the end.
  const bool differ = !(a->mMaterial.getValues() == b->mMaterial.getValues());
  const GeometryAssetProxyRef geometryA = placedOperand(*a, differ, autoTag(AUTO_TAG_A));
  const GeometryAssetProxyRef geometryB = placedOperand(*b, differ, autoTag(AUTO_TAG_B));
  const util::Mesh* meshA = firstMesh(geometryA);
  const util::Mesh* meshB = firstMesh(geometryB);
  if (meshA == nullptr || meshB == nullptr) {
    processor.reportWarning(prefix + L" failed (complex input).");
    return false;
  }
  util::MeshBoolean engine(*meshA, *meshB);
  if (!engine.compute(false)) {
    processor.reportWarning(prefix + L" failed (complex input).");
    return false;
  }
  // The operands went in as A and B whatever the swap; bit 0 of the code carries the order to the
  // engine.
  std::unique_ptr<util::Mesh> mesh = engine.createResult(static_cast<uint32_t>(code), &autoTag(AUTO_TAG_CUT));
  if (mesh == nullptr || mesh->isEmpty()) {
    processor.reportWarning(emptyResult);
    return false;
  }
  const Shape& first = swap ? *b : *a;
  current.assignFrom(first);
  // The result is in the tree's frame, while current now has the first operand's pivot and scope.
  // The inverse of their product brings the mesh into that local frame; without it the placement
  // would apply twice.
  util::Matrix<double> frame;
  util::multiplyMatrix4(frame, first.getPivotMatrix(), first.getScopeMatrix());
  mesh->transform(frame.invert());
  current.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("boolOp", mesh.release())));
  // Needs the new geometry in place, as the scope is fitted to it.
  current.fitScopeToGeometry(false);
  current.mTrimPlanes.clear();
  if (differ)
    current.mMaterial = util::Material(util::Shader::getDefaultShader());
  return true;
}

void booleanOperation(Processor& processor, int32_t code, const std::wstring& name, int32_t a, int32_t b) {
  Shape* current = processor.mShapeStack.top(true);
  if (current->mGTNode) {
    processor.reportWarning(L"Rule '" + ruleName(processor) +
                            L"': Boolean operations with geometry tracking not supported yet! Treating result "
                            L"geometry as new geometry asset - stopping all tracking.");
    // Comes before the operands are made, because both a united copy and a nested root start from
    // this shape.
    current->startGeometryTracking(true);
  }
  // A is finished before B, so A's warnings and nested outputs come first. Both operands live to
  // the end of the function, which keeps their shapes and trees valid for the steps below.
  const Operand operandA = makeBooleanOperand(processor, L"A", name, a);
  const Operand operandB = makeBooleanOperand(processor, L"B", name, b);
  // Looked up again because nested derivations may have run since the first lookup; the result
  // must go to the shape that is on top now.
  current = processor.mShapeStack.top(true);
  if (!combineBooleanOperands(processor, code, name, *current, operandA.shape, operandB.shape))
    return;
  const bool swap = (code & 1) != 0;
  // Follows the same choice as the combination: the first operand in swapped order, or the other
  // when that one is absent. An operand made from the current shape has no tree, and then no
  // attributes are merged.
  const Operand& chosen = !swap ? (operandA.shape != nullptr ? operandA : operandB)
                                : (operandB.shape != nullptr ? operandB : operandA);
  if (chosen.tree)
    current->setAttrIndexSet(mergeLeafAttributes(processor, *chosen.tree));
}

} // namespace nested
