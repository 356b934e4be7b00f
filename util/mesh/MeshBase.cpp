//===- util/mesh/MeshBase.cpp - util::MeshBase ----------------------------===//
#include "util/MeshBase.h"

namespace util {

// Key function: the one type_info of the mesh hierarchy lives in the core.
MeshBase::~MeshBase() = default;

} // namespace util
