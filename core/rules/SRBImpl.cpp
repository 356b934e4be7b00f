//===- core/rules/SRBImpl.cpp - Content object of a compiled rule file ----===//
#include "core/rules/SRBImpl.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
SRB::~SRB() = default;

std::shared_ptr<SRB> SRB::create() {
  return std::make_shared<SRBImpl>();
}

} // namespace vrdx
