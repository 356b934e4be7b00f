//===- codecs/fbx/FBXNodeTransform.h - Instance matrices as FBX node values ===//
#ifndef VRD_CODECS_FBX_FBXNODETRANSFORM_H
#define VRD_CODECS_FBX_FBXNODETRANSFORM_H

#include "codecs/fbx/fbxio/Matrix.h"

#include <vector>

namespace fbx {

/// A node's local translation, Euler XYZ rotation in degrees and scaling.
struct NodeTransform {
  fbxio::Vec3 translation{0, 0, 0};
  fbxio::Vec3 rotation{0, 0, 0};
  fbxio::Vec3 scaling{1, 1, 1};
};

/// Splits 16 column-major values (translation in 12 to 14) of a matrix
/// translation x rotation x scaling into the node values that recompose it
/// in the FBX order; a mirror (negative determinant) becomes a negative
/// scale on x. Fewer than 16 values give the identity.
NodeTransform decomposeTransformation(const std::vector<double>& values);

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXNODETRANSFORM_H
