//===- core/derivation/AutoTags.cpp - Names of the automatic tags ---------===//
#include "core/derivation/AutoTags.h"

#include <stdexcept>

const AutoTagNames& AutoTags::getNames() {
  throw std::runtime_error("not implemented: AutoTags::getNames");
}
