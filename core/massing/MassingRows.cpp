//===- core/massing/MassingRows.cpp - Builtin rows of the massing family --===//
#include "core/massing/MassingRows.h"

namespace massing {

void installMassingRows() {
  // The operations that run on the setback kernel, the roofs and the
  // envelope bind their rows here; until they do, their rows keep failing
  // as "not implemented".
}

} // namespace massing
