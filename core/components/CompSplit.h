//===- core/components/CompSplit.h - The comp operation ------------------===//
#ifndef VRD_CORE_COMPONENTS_COMPSPLIT_H
#define VRD_CORE_COMPONENTS_COMPSPLIT_H

#include "core/values/Array.h"

#include <cstdint>
#include <functional>

class Processor;
class Shape;

namespace GC {
class CSplitNode;
}

/// Runs the successor \p opSeq on \p child; Processor::deriveChildShape for
/// rules, a recorder in the tests.
using CompChildDeriver = std::function<void(Shape& child, int32_t opSeq)>;

/// comp(kind) { entries } on the current shape: extracts the components of
/// CompSelector \p kind, gives each one to the first entry of \p pattern
/// (a root whose children are the entries) that selects it, and derives one
/// child per selected component (SEPARATE) or per group (COMBINE: all of an
/// entry's, CONNECT: the connected sets), each with comp.sel, comp.index
/// and comp.total. The children are deleted once derived; the current
/// shape keeps its geometry and scope, and a copy of it goes under the
/// empty label. Throws what extraction, selectors and compiled functions
/// throw ("Unknown comp set selector.", "Rule '<rule>' : unknown component
/// selector <n>."); everything made is freed on the way out.
void compSplit(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern,
               const CompChildDeriver& derive);
/// compSplit with Processor::deriveChildShape.
void compSplit(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern);

/// The value forms: the selection of compSplit, and per component the
/// value of the selecting entry's compiled function (at its opSeq) on the
/// component's child shape, the group's value for every component of a
/// COMBINE or CONNECT group; false, the empty string or 0 for a component
/// no entry selects. Dimension 1, or 0 when empty. No child is derived,
/// labelled or tracked. Throws "Array size <n> exceeds maximum size <m>"
/// for more components than maxArraySize.
GC::BoolArrayPtr compBoolArray(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern);
GC::StringArrayPtr compStringArray(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern);
GC::FloatArrayPtr compFloatArray(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern);

#endif // VRD_CORE_COMPONENTS_COMPSPLIT_H
