//===- core/splits/SplitPatternRows.cpp - Rows that build split patterns --===//
//
// The rule compiler emits patterns as calls: a root, one node per entry, the
// entry's operation sequence and the link to its parent. The rows fill the
// node's fields as the call says and check nothing of their meaning (that is
// the consuming operation's concern); they refuse only what would corrupt
// memory: a null node and a link that closes a cycle.
//
//===----------------------------------------------------------------------===//
#include "core/splits/SplitPatternRows.h"

#include "core/processor/BuiltinDispatch.h"
#include "core/splits/AxisSplit.h"
#include "core/splits/SplitArea.h"
#include "core/splits/SplitNode.h"
#include "core/splits/UVSplit.h"

#include <stdexcept>
#include <string>

namespace splits {

namespace {

using Args = BuiltinArguments;
using Result = BuiltinResult;

/// How a row's first number argument and its optional second value are
/// given.
enum class Number { NONE, CONSTANT, ROUTINE };

/// The node at argument \p k of builtin \p name; a null object ends the run
/// with the dispatch's own text.
std::shared_ptr<GC::SplitNode> nodeArgument(const Args& a, std::size_t k, const char* name) {
  std::shared_ptr<GC::SplitNode> node = a.as<GC::SplitNode>(k);
  if (node == nullptr)
    throw std::runtime_error(std::string("SPU: ") + name + "(): argument " + std::to_string(k + 1) + " is empty.");
  return node;
}

void setSize(GC::SplitNode& node, const Args& a, std::size_t k, Number size) {
  if (size == Number::ROUTINE) {
    node.mValueFunction = a.i(k);
    node.mValueConstant = 0.0;
  } else {
    node.mValueFunction = -1;
    node.mValueConstant = a.f(k);
  }
}

/// Rows 556-561: (Scale, size, [second value,] repeat, group flag). A zero
/// group flag makes a leaf, which never repeats.
template <Number Size, Number Second> void sizedNode(Processor&, Args& a, Result& r) {
  constexpr std::size_t repeatAt = Second == Number::NONE ? 2 : 3;
  const bool group = a.i(repeatAt + 1) != 0;
  std::shared_ptr<GC::SSplitNode> node = group ? std::make_shared<GC::SSplitNode>() : std::make_shared<GC::SNLeaf>();
  node->mConstraint = a.i(0);
  setSize(*node, a, 1, Size);
  if constexpr (Second == Number::CONSTANT)
    node->mValue2 = a.f(2);
  else if constexpr (Second == Number::ROUTINE)
    node->mValue2Function = a.i(2);
  node->mRepeat = group && a.z(repeatAt);
  // The stack stores a void pointer and casts it back to the base: the node
  // must travel as a pointer to the base, not to a derived class.
  r.mObject = std::shared_ptr<GC::SplitNode>(std::move(node));
}

/// Rows 550-555 and 562-565: (selector, size, separate flag or combine
/// operator, group flag); the group flag means nothing here.
template <Number Size, bool GivenOperator> void componentNode(Processor&, Args& a, Result& r) {
  auto node = std::make_shared<GC::CSplitNode>();
  node->mSelector = a.i(0);
  setSize(*node, a, 1, Size);
  if constexpr (GivenOperator)
    node->mCombineOperator = a.i(2);
  else
    node->mCombineOperator = a.z(2) ? GC::COMBINE_SEPARATE : GC::COMBINE_COMBINE;
  r.mObject = std::shared_ptr<GC::SplitNode>(std::move(node));
}

/// Row 566: the argument is not used. 09-1's evaluation relies on the size
/// routine being 0 here, not -1.
void splitRoot(Processor&, Args&, Result& r) {
  auto root = std::make_shared<GC::CSplitNode>();
  root->mValueFunction = 0;
  root->mValueConstant = 0.0;
  root->mSelector = -1;
  root->mCombineOperator = GC::COMBINE_SEPARATE;
  r.mObject = std::shared_ptr<GC::SplitNode>(std::move(root));
}

void addSplitNode(Processor&, Args& a, Result&) {
  const std::shared_ptr<GC::SplitNode> parent = nodeArgument(a, 0, "_$addSplitNode");
  const std::shared_ptr<GC::SplitNode> child = nodeArgument(a, 1, "_$addSplitNode");
  parent->addChild(child);
}

void addOpSeq(Processor&, Args& a, Result&) {
  nodeArgument(a, 0, "_$addOpSeq")->mOpSeq = a.i(1);
}

/// The sized pattern of a split row. A component pattern, or none, is no
/// pattern to lay out: the split then leaves the shape alone.
GC::SSplitNode* sizedPattern(const Args& a, std::size_t k, std::shared_ptr<GC::SplitNode>& keep) {
  keep = a.as<GC::SplitNode>(k);
  return dynamic_cast<GC::SSplitNode*>(keep.get());
}

constexpr int32_t kAdjust = 0;
constexpr int32_t kUnitSpace = 0;

using ScopeAxisSplit = void (*)(Processor&, int, bool, GC::SSplitNode&);

/// Rows 472 and 473 (split) and 479 and 480 (splitArea): (SplitAxis,
/// [AdjustSelector,] SplitNode).
template <ScopeAxisSplit Split, bool GivenAdjust> void axisSplit(Processor& processor, Args& a, Result&) {
  std::shared_ptr<GC::SplitNode> keep;
  GC::SSplitNode* pattern = sizedPattern(a, GivenAdjust ? 2 : 1, keep);
  const int32_t axis = a.i(0);
  if (pattern == nullptr || axis < 0 || axis > 2)
    return;
  Split(processor, axis, GivenAdjust ? a.i(1) == kAdjust : true, *pattern);
}

/// Row 474: (SplitDirection, SurfaceParameterization, uv set, SplitNode).
void uvSplit(Processor& processor, Args& a, Result&) {
  std::shared_ptr<GC::SplitNode> keep;
  GC::SSplitNode* pattern = sizedPattern(a, 3, keep);
  const int32_t direction = a.i(0);
  if (pattern == nullptr || direction < 0 || direction > 1)
    return;
  splitUV(processor, a.f(2), a.i(1) == kUnitSpace, direction, *pattern);
}

struct SplitRow {
  const char* mName;
  const char* mTypes;
  BuiltinHandler mHandler;
};

constexpr Number C = Number::CONSTANT;
constexpr Number F = Number::ROUTINE;
constexpr Number N = Number::NONE;

const SplitRow kSplitRows[] = {
    {"_$createSplitRoot", "int", &splitRoot},
    {"_$createSplitNode", "Scale,float,bool,int", &sizedNode<C, N>},
    {"_$createSplitNode", "Scale,int,bool,int", &sizedNode<F, N>},
    {"_$createSplitNode", "Scale,float,float,bool,int", &sizedNode<C, C>},
    {"_$createSplitNode", "Scale,float,int,bool,int", &sizedNode<C, F>},
    {"_$createSplitNode", "Scale,int,float,bool,int", &sizedNode<F, C>},
    {"_$createSplitNode", "Scale,int,int,bool,int", &sizedNode<F, F>},
    {"_$createSplitNode", "Comp,float,bool,int", &componentNode<C, false>},
    {"_$createSplitNode", "Comp,int,bool,int", &componentNode<F, false>},
    {"_$createSplitNode", "Comp,float,CombineOperator,int", &componentNode<C, true>},
    {"_$createSplitNode", "Comp,int,CombineOperator,int", &componentNode<F, true>},
    {"_$createSplitNode", "InnerRectangle,float,bool,int", &componentNode<C, false>},
    {"_$createSplitNode", "InnerRectangle,int,bool,int", &componentNode<F, false>},
    {"_$createSplitNode", "Setback,float,bool,int", &componentNode<C, false>},
    {"_$createSplitNode", "Setback,int,bool,int", &componentNode<F, false>},
    {"_$createSplitNode", "ShapeLUO,float,bool,int", &componentNode<C, false>},
    {"_$createSplitNode", "ShapeLUO,int,bool,int", &componentNode<F, false>},
    {"_$addSplitNode", "SplitNode,SplitNode", &addSplitNode},
    {"_$addOpSeq", "SplitNode,int", &addOpSeq},
    {"split", "SplitAxis,AdjustSelector,SplitNode", &axisSplit<splitXYZ, true>},
    {"split", "SplitAxis,SplitNode", &axisSplit<splitXYZ, false>},
    {"split", "SplitDirection,SurfaceParameterization,float,SplitNode", &uvSplit},
    {"splitArea", "SplitAxis,AdjustSelector,SplitNode", &axisSplit<splitArea, true>},
    {"splitArea", "SplitAxis,SplitNode", &axisSplit<splitArea, false>},
};

} // namespace

void installSplitRows() {
  for (const SplitRow& row : kSplitRows)
    BuiltinDispatch::install(row.mName, row.mTypes, row.mHandler);
}

} // namespace splits
