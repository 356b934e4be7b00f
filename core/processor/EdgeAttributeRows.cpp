//===- core/processor/EdgeAttributeRows.cpp - Builtin rows of edge attributes ===//
//
// edgeAttr$getBool, getFloat and getString: the host's per-edge values at
// the current shape. The read of the shape is recorded before anything is
// looked up, also for a name that does not exist.
//
//===----------------------------------------------------------------------===//
#include "core/processor/KernelRows.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/EdgeAttributes.h"
#include "core/processor/Processor.h"

namespace {

const EdgeAttributes* edgeAttributes(Processor& p) {
  return p.mDerivationContext->mEdgeAttributes.get();
}

const KernelRow kEdgeAttributeRows[] = {
    VRD_ROW("edgeAttr$getBool", "string", const Shape& shape = *p.mShapeStack.top(true);
            const EdgeAttributes* e = edgeAttributes(p);
            r.mInt = e != nullptr && e->getBool(shape, *a.as<std::wstring>(0))),
    VRD_ROW("edgeAttr$getFloat", "string", const Shape& shape = *p.mShapeStack.top(true);
            const EdgeAttributes* e = edgeAttributes(p);
            r.mFloat = e != nullptr ? e->getFloat(shape, *a.as<std::wstring>(0)) : 0.0),
    VRD_ROW("edgeAttr$getString", "string", const Shape& shape = *p.mShapeStack.top(true);
            const EdgeAttributes* e = edgeAttributes(p);
            r.mObject = std::make_shared<std::wstring>(e != nullptr ? e->getString(shape, *a.as<std::wstring>(0))
                                                                    : std::wstring())),
};

} // namespace

void installEdgeAttributeRows(std::array<BuiltinHandler, kBuiltinCount>& rows) {
  installRowTable(rows, kEdgeAttributeRows);
}
