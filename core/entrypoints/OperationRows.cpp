//===- core/entrypoints/OperationRows.cpp - Start-up list of builtin rows -===//
//
// The processor cannot name the components above it, so each of them binds
// its rows to the builtin dispatch through its own installer, listed here.
// A row left out keeps failing as "not implemented".
//
//===----------------------------------------------------------------------===//
#include "core/entrypoints/OperationRows.h"

#include "core/components/ComponentRows.h"
#include "core/entrypoints/Runtime.h"
#include "core/massing/MassingRows.h"
#include "core/nested/NestedRows.h"
#include "core/shapeops/ShapeOps.h"
#include "core/splits/SplitPatternRows.h"

#include <mutex>

namespace vrd {

void installOperationRows() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    ShapeOps::installRows();
    splits::installSplitRows();
    components::installComponentRows();
    massing::installMassingRows();
    nested::installNestedRows(&getExecutorPool);
  });
}

} // namespace vrd
