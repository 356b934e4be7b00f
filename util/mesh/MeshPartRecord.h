//===- util/mesh/MeshPartRecord.h - One mesh piece of a cut or split ------===//
//
// The cutters and splits collect each piece they cut from a mesh here, with
// the splits they made on its edges, and turn it into a mesh when the piece
// is complete. The split operation replays the edge splits into geometry
// tracking itself, through the piece's per-vertex tracking layer.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_MESHPARTRECORD_H
#define UTIL_MESH_MESHPARTRECORD_H

#include "util/Material.h"
#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/TagSetTable.h"
#include "util/Vector.h"
#include "util/mesh/EdgeSplitTracker.h"

#include <memory>
#include <string>
#include <vector>

struct MeshPartRecord {
  std::vector<util::Vector3<double>> mCoords;
  /// The piece's faces, or its lines (two corners), or its points (one).
  std::vector<util::MeshFace> mRecords;
  util::IndexList mHoles;
  std::vector<util::Vector3<double>> mNormals;
  std::vector<std::vector<util::Vector2<double>>> mUVSets;
  util::TagSetTable mTagSets;
  std::vector<util::Material> mMaterials;
  util::IndexList mMaterialStarts;
  /// Splits made while cutting, in the piece's vertex numbering.
  EdgeSplitTracker mEdgeSplits;
  /// Per vertex of the piece: the tracking vertex it stands for.
  util::IndexList mVertexLayer;

  /// A new mesh named \p name: faces, lines or points by the corner count of
  /// the first record (normals, uvs and holes only with faces), the default
  /// material replaced by the material runs, the tag sets and per-vertex
  /// layer 0. No records: an empty mesh with the name only. The edge splits
  /// are not read.
  std::unique_ptr<util::Mesh> toMesh(const std::string& name) const;
};

#endif // UTIL_MESH_MESHPARTRECORD_H
