//===- core/components/ComponentRows.cpp - Builtin rows of components ----===//
//
// The component operations (comp, its value forms and queries) bind their
// rows here as they land; until then their rows keep failing as "not
// implemented".
//
//===----------------------------------------------------------------------===//
#include "core/components/ComponentRows.h"

#include "core/builtins/FaceSelectors.h"
#include "core/components/FaceQueries.h"
#include "core/processor/BuiltinDispatch.h"

namespace components {

namespace {

void selectedArea(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  r.mFloat = getSelectedFaceArea(p, GC::componentOfAreaSelector(a.i(0)));
}

void isOriented(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  r.mInt = hasSelectedFace(p, GC::componentOfOrientationSelector(a.i(0))) ? 1 : 0;
}

} // namespace

void installComponentRows() {
  BuiltinDispatch::install("geometry$area", "AreaSelector", selectedArea);
  BuiltinDispatch::install("geometry$isOriented", "OrientationSelector", isOriented);
}

} // namespace components
