//===- core/components/ComponentRows.cpp - Builtin rows of components ----===//
//
// The component operations (comp, its value forms and queries) bind their
// rows here as they land; until then their rows keep failing as "not
// implemented".
//
//===----------------------------------------------------------------------===//
#include "core/components/ComponentRows.h"

namespace components {

void installComponentRows() {}

} // namespace components
