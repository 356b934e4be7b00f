//===- core/nested/NestedDerivation.h - A shape tree inside one builtin ---===//
//
// inline and the boolean operands derive a whole second tree from a copy of
// the current shape, on the calling thread, with a processor of their own
// that knows it runs nested. Its depth counts on top of the caller's; only
// the nesting limit and the host's cancel bound a recursive nesting.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_NESTED_NESTEDDERIVATION_H
#define VRD_CORE_NESTED_NESTEDDERIVATION_H

#include "core/attributestore/AttributeStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace util {
class ThreadedExecutorPool;
}
class Processor;
class Shape;
class ShapeTree;

namespace nested {

/// The running rule's name as messages of the nested operations quote it.
std::wstring ruleName(const Processor& processor);

/// Nestings 0 to 19 derive; the next one is refused.
constexpr int32_t kMaxNestingLevels = 20;

/// Where nested derivations borrow their executor; null (or a source
/// answering null) makes them use one of their own.
using ExecutorPoolSource = util::ThreadedExecutorPool* (*)();
void setExecutorPoolSource(ExecutorPoolSource source);

/// The tree derived from the rule at constant-pool entry \p ruleIndex of the
/// running method's class, started on a copy of the current shape; null
/// (with the rule error) at the nesting limit. \p asChild seeds the root like
/// a child of the current shape (which advances it); otherwise the root
/// continues the current shape's random sequence.
std::unique_ptr<ShapeTree> deriveNested(Processor& processor, int32_t strategy, int32_t ruleIndex, bool asChild);

/// The root of a nested derivation: a copy of the current shape with the
/// running rule's arguments and rule-set object and the rule of
/// \p ruleIndex, pending. Throws std::runtime_error for an index that names
/// no rule.
std::unique_ptr<Shape> createNestedRoot(Processor& processor, int32_t ruleIndex, bool asChild);

/// Appends the print, error and report output of \p shapes (the tree's,
/// breadth first) and the attributes the tree read to the processor's run.
void collectNestedOutputs(Processor& processor, const ShapeTree& tree, const std::vector<Shape*>& shapes);

/// The tree's shapes breadth first, root first.
std::vector<Shape*> listShapes(const ShapeTree& tree);

/// The attribute set the collapsed tree leaves on the calling shape: a value
/// that the leaves which changed it agree on wins over the root's.
AttributeStore::AttrIndexSetPtr mergeLeafAttributes(Processor& processor, const ShapeTree& tree);

} // namespace nested

#endif // VRD_CORE_NESTED_NESTEDDERIVATION_H
