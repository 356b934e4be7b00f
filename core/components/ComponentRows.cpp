//===- core/components/ComponentRows.cpp - Builtin rows of components ----===//
//
// The component operations bind their rows here as they land: comp and the
// face queries so far; the value forms and component queries keep failing
// as "not implemented" until theirs do.
//
//===----------------------------------------------------------------------===//
#include "core/components/ComponentRows.h"

#include "core/builtins/FaceSelectors.h"
#include "core/components/CompSplit.h"
#include "core/components/FaceQueries.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/splits/SplitNode.h"

namespace components {

namespace {

void selectedArea(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  r.mFloat = getSelectedFaceArea(p, GC::componentOfAreaSelector(a.i(0)));
}

void isOriented(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  r.mInt = hasSelectedFace(p, GC::componentOfOrientationSelector(a.i(0))) ? 1 : 0;
}

/// ScopeAlignment zUp; noAlign is 1.
constexpr int32_t kAlignZUp = 0;

/// Rows 44 (CompSelector, SplitNode) and 43 (CompSelector, ScopeAlignment,
/// SplitNode). Anything but a component pattern root does nothing.
template <bool GivenAlignment> void comp(Processor& p, BuiltinArguments& a, BuiltinResult&) {
  const std::shared_ptr<GC::SplitNode> keep = a.as<GC::SplitNode>(GivenAlignment ? 2 : 1);
  const auto* root = dynamic_cast<const GC::CSplitNode*>(keep.get());
  if (root == nullptr || root->mSelector != -1)
    return;
  compSplit(p, a.i(0), GivenAlignment ? a.i(1) == kAlignZUp : true, *root);
}

} // namespace

void installComponentRows() {
  BuiltinDispatch::install("comp", "CompSelector,ScopeAlignment,SplitNode", comp<true>);
  BuiltinDispatch::install("comp", "CompSelector,SplitNode", comp<false>);
  BuiltinDispatch::install("geometry$area", "AreaSelector", selectedArea);
  BuiltinDispatch::install("geometry$isOriented", "OrientationSelector", isOriented);
}

} // namespace components
