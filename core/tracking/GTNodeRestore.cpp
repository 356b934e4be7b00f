//===- core/tracking/GTNodeRestore.cpp - Restoring geometry, not built ----===//
//
// Restoring geometry from the tree needs the shape record and the tracked
// mesh assembler, which live above this component; until they exist every
// node class says so instead of answering a made-up result.
//
//===----------------------------------------------------------------------===//
#include "core/tracking/GTNNewAsset.h"
#include "core/tracking/GTNSubdivision.h"
#include "core/tracking/GTNode.h"

#include <stdexcept>

[[noreturn]] static void restoreIsNotBuilt() {
  throw std::logic_error("not implemented: GTNode::restore");
}

bool GTNode::restore(int /*strategy*/, const std::vector<Result>& /*childResults*/, Result& /*out*/,
                     std::wstring& /*warning*/) {
  restoreIsNotBuilt();
}

bool GTNLeaf::restore(int /*strategy*/, const std::vector<Result>& /*childResults*/, Result& /*out*/,
                      std::wstring& /*warning*/) {
  restoreIsNotBuilt();
}

bool GTNSubdivision::restore(int /*strategy*/, const std::vector<Result>& /*childResults*/, Result& /*out*/,
                             std::wstring& /*warning*/) {
  restoreIsNotBuilt();
}

bool GTNNewAsset::restore(int /*strategy*/, const std::vector<Result>& /*childResults*/, Result& /*out*/,
                          std::wstring& /*warning*/) {
  restoreIsNotBuilt();
}
