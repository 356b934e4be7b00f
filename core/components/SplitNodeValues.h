//===- core/components/SplitNodeValues.h - Values of component entries ---===//
//
// The idx and pred entries of component patterns: their value comes from a
// constant or from a compiled function of the rule; a predicate function
// receives the component it is asked about.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_COMPONENTS_SPLITNODEVALUES_H
#define VRD_CORE_COMPONENTS_SPLITNODEVALUES_H

#include "core/components/ComponentData.h"

#include <cstdint>
#include <memory>

class Processor;

namespace GC {
class SplitNode;
}

/// The node's constant when it has no value function, else the result of
/// its compiled float function, called with the current frame's arguments.
double evaluateValue(const GC::SplitNode& node, Processor& processor);
/// Without a value function: whether the constant differs from 0 (NaN
/// counts as true). Else the result of the compiled bool function, called
/// with the current frame's arguments and a GC::CompBlindData of \p index
/// and \p data, which the rule may keep.
bool evaluatePredicate(const GC::SplitNode& node, Processor& processor, const std::shared_ptr<ComponentData>& data,
                       int32_t index);

#endif // VRD_CORE_COMPONENTS_SPLITNODEVALUES_H
