//===- core/nested/NestedRows.cpp - Rows of inline and the booleans -------===//
#include "core/nested/NestedRows.h"

#include "core/derivation/ShapeTree.h"
#include "core/nested/BooleanOperation.h"
#include "core/nested/Collapse.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/rules/BuiltinRegistry.h"
#include "core/rules/EnumRegistry.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"

#include "util/StringConversion.h"

#include <memory>
#include <string>
#include <vector>

namespace nested {

namespace {

using Args = BuiltinArguments;
using Result = BuiltinResult;

/// _$inlined(InlineCollapseStrategy, int): derives the rule's sub-tree and
/// folds it back into the current shape.
void inlined(Processor& p, Args& a, Result&) {
  // The strategy arrives as a plain int and picks one of two ways back: tracked strategies fold
  // through collapseTracked, the others through collapseAppendUnify.
  const int32_t strategy = a.i(0);
  const int32_t rule = a.i(1);
  const bool tracked = isTrackedStrategy(strategy);
  Shape* current = p.mShapeStack.top(true);
  // The restart of tracking comes before deriveNested, which copies the current shape, so the
  // nested root starts from the state after it.
  if (!tracked && current->mGTNode) {
    p.reportWarning(L"Rule '" + ruleName(p) +
                    L"': inline(append|unify) with geometry tracking not supported yet! Treating result geometry as "
                    L"new geometry asset - stopping all tracking.");
    current->startGeometryTracking(true);
  }
  std::unique_ptr<ShapeTree> tree = deriveNested(p, strategy, rule, false);
  // At the nesting limit deriveNested has already set the rule error, so nothing is folded back.
  if (!tree)
    return;
  const std::vector<Shape*> shapes = listShapes(*tree);
  collectNestedOutputs(p, *tree, shapes);
  current = p.mShapeStack.top(true);
  CollapseResult result =
      tracked ? collapseTracked(shapes, strategy, p) : collapseAppendUnify(shapes, strategy, p);
  // Takes the collapsed shape over only when the collapse says so; otherwise deleting it here
  // would be wrong. It has to live until assignFrom has read it.
  const std::unique_ptr<Shape> owned(result.owned ? result.shape : nullptr);
  // Without geometry the current shape is left as it is and the rule only warns.
  if (result.shape == nullptr || result.shape->isGeometryEmpty()) {
    const wchar_t* what = strategy == SELECT || strategy == MODIFY ? L"modify" : L"inline";
    p.reportWarning(L"Rule '" + ruleName(p) + L"': " + what + L" failed (no geometry).");
  } else {
    current->assignFrom(*result.shape);
    // Set after assignFrom, so the merged attributes are the ones that remain on the shape.
    current->setAttrIndexSet(mergeLeafAttributes(p, *tree));
    if (tracked && current->mGTNode)
      current->mGTNode->mMeshTracker = result.tracker;
  }
  // The nested root continued this shape's random sequence, so its end state is handed back even
  // when the collapse failed. Otherwise later draws would repeat those of the nested root.
  current->mRandom.mState = tree->getRoot()->mRandom.mState;
}

/// The name of the builtin that is running, as messages call it.
std::wstring runningBuiltin(const Processor& p) { return BuiltinRegistry::getName(static_cast<int>(p.mBuiltinOperation)); }

// A handler is a plain function pointer without room for an operation code, so the code is a
// template argument and each operation gets a function of its own.
template <int32_t Code> void boolean(Processor& p, Args& a, Result&) {
  booleanOperation(p, Code, runningBuiltin(p), a.i(0), a.i(1));
}

/// _$boolOp(BoolOpSelector, SwapSelector, int): the current shape against
/// the operand of a rule.
void boolOp(Processor& p, Args& a, Result&) {
  const int32_t selector = a.i(0);
  std::wstring name;
  // The name only serves messages, so a selector unknown to the registry falls back to the
  // builtin's name instead of ending the rule.
  try {
    name = EnumRegistry::instance().nameOf(L"BoolOpSelector", selector);
  } catch (const std::exception&) {
    name = runningBuiltin(p);
  }
  booleanOperation(p, booleanCode(selector, a.i(1)), name, -1, a.i(2));
}

// One overload of a builtin. The types listed must agree with the positions its handler reads
// through a.i; enum arguments are read as ints too.
struct NestedRow {
  const char* mName;
  const char* mTypes;
  BuiltinHandler mHandler;
};

const NestedRow kNestedRows[] = {
    {"_$inlined", "InlineCollapseStrategy,int", &inlined},
    {"union", "int,int", &boolean<UNION>},
    {"intersect", "int,int", &boolean<INTERSECT>},
    {"subtract", "int,int", &boolean<SUBTRACT>},
    {"_$boolOp", "BoolOpSelector,SwapSelector,int", &boolOp},
};

} // namespace

void installNestedRows(ExecutorPoolSource pools) {
  // A null source leaves whichever source was set before in place.
  if (pools != nullptr)
    setExecutorPoolSource(pools);
  for (const NestedRow& row : kNestedRows)
    BuiltinDispatch::install(row.mName, row.mTypes, row.mHandler);
}

} // namespace nested
