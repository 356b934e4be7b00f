//===- core/vrdx/Geometry.cpp - vrdx::Geometry ----------------------------===//
#include "vrdx/Geometry.h"

namespace vrdx {

// Pairs a shared URI with a list of shared meshes; copying the list shares the Mesh objects
// themselves.
Geometry::Geometry(const std::shared_ptr<URI>& uri) : mURI(uri) {}

Geometry::Geometry(const std::shared_ptr<URI>& uri, const std::vector<std::shared_ptr<Mesh>>& meshes)
    : mURI(uri), mMeshes(meshes) {}

Geometry::~Geometry() = default;

} // namespace vrdx
