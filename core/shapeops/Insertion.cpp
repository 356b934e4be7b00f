//===- core/shapeops/Insertion.cpp - The insert built-ins -----------------===//
//
// i(key, up axis, mode, clean-up) loads the asset with its recentring
// offset, turns a z-up asset upright on a private copy (the cached proxy
// stays as it was) and hands it to the processor's insert.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapeops/ShapeOps.h"

#include "util/mesh/GeometryAssetProxy.h"

#include <iterator>
#include <string>

namespace ShapeOps {
namespace {

/// (x, y, z) -> (x, z, -y): a turn of -90 degrees about x.
util::Matrix<double> zUpMatrix() {
  util::Matrix<double> m;
  m.at(1, 1) = 0.0, m.at(2, 2) = 0.0;
  m.at(1, 2) = 1.0, m.at(2, 1) = -1.0;
  return m;
}

GC::StringPtr insertKey(const BuiltinArguments& a, std::size_t k) {
  return a.as<std::wstring>(k);
}

const ShapeOpRow kInsertionRows[] = {
    VRD_SHAPE_OP_ROW("i", "string", insertAsset(p, *insertKey(a, 0), UP_Y, ALIGN_SIZE_AND_POSITION, NUMERICAL_CLEANUP)),
    VRD_SHAPE_OP_ROW("i", "string,UpAxisSelector",
                     insertAsset(p, *insertKey(a, 0), a.i(1), ALIGN_SIZE_AND_POSITION, NUMERICAL_CLEANUP)),
    VRD_SHAPE_OP_ROW("i", "string,UpAxisSelector,InsertMode",
                     insertAsset(p, *insertKey(a, 0), a.i(1), a.i(2), NUMERICAL_CLEANUP)),
    VRD_SHAPE_OP_ROW("i", "string,UpAxisSelector,InsertMode,CleanupMode",
                     insertAsset(p, *insertKey(a, 0), a.i(1), a.i(2), a.i(3))),
};

} // namespace

void insertAsset(Processor& processor, const std::wstring& key, int32_t upAxis, int32_t mode, int32_t cleanupMode) {
  double recentring[3] = {0.0, 0.0, 0.0};
  GeometryAssetProxyRef proxy = processor.insertGeometryAsset(key, recentring, cleanupMode == NUMERICAL_CLEANUP);
  util::Vector3<double> offset(recentring[0], recentring[1], recentring[2]);
  if (upAxis == UP_Z) {
    GeometryAssetProxy::detach(proxy);
    const util::Matrix<double> turn = zUpMatrix();
    for (util::Mesh* mesh : proxy->mMeshes)
      if (mesh != nullptr)
        mesh->transform(turn);
    offset = util::Vector3<double>(offset.x, offset.z, -offset.y);
  }
  util::Vector3<double> size;
  const bool keepSize = mode != ALIGN_SIZE_AND_POSITION;
  if (keepSize) {
    const util::BoundingBox box = proxy->getBoundingBox();
    size = util::Vector3<double>(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  }
  processor.insert(key, std::move(proxy), keepSize ? &size : nullptr, mode != KEEP_SIZE_AND_POSITION, 1, &offset);
}

void installInsertionRows() {
  installRowTable(kInsertionRows, std::size(kInsertionRows));
}

} // namespace ShapeOps
