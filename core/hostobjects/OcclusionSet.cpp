//===- core/hostobjects/OcclusionSet.cpp - vrd::OcclusionSet --------------===//
#include "vrd/OcclusionSet.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
OcclusionSet::~OcclusionSet() = default;

} // namespace vrd
