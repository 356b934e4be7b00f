//===- core/meshes/MeshUtils.cpp - vrdx::MeshUtils ------------------------===//
#include "vrdx/MeshUtils.h"

#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/Vector.h"
#include "util/math/MathTolerances.h"

#include <cmath>
#include <stdexcept>

namespace vrdx {
namespace MeshUtils {

namespace {

// Both arrays come from plug-ins: a short matrix or a partial triple would
// be read past its end, so they are refused before anything changes.
util::Matrix<double> toMatrix(const std::vector<double>& matrix) {
  if (matrix.size() < 16)
    throw std::invalid_argument("matrix must hold 16 values");
  util::Matrix<double> m;
  for (size_t k = 0; k < 16; ++k)
    m[k] = matrix[k];
  return m;
}

void requireTriples(const std::vector<double>& values) {
  if (values.size() % 3 != 0)
    throw std::invalid_argument("coordinate array length must be a multiple of 3");
}

void transformTriples(std::vector<double>& values, const util::Matrix<double>& m) {
  util::Vector3<double> p;
  for (size_t i = 0; i < values.size(); i += 3) {
    m.transformPoint(p, util::Vector3<double>(values[i], values[i + 1], values[i + 2]));
    values[i] = p.x;
    values[i + 1] = p.y;
    values[i + 2] = p.z;
  }
}

} // namespace

void transformCoords(std::vector<double>& coords, const std::vector<double>& matrix) {
  const util::Matrix<double> m = toMatrix(matrix);
  requireTriples(coords);
  transformTriples(coords, m);
}

void transformNormals(std::vector<double>& normals, const std::vector<double>& matrix) {
  const util::Matrix<double> m = toMatrix(matrix);
  requireTriples(normals);
  util::Matrix<double> normalMatrix;
  util::cofactorMatrix4(m, normalMatrix);
  const double det = normalMatrix[0] * m[0] + normalMatrix[1] * m[1] + normalMatrix[2] * m[2] + normalMatrix[3] * m[3];
  // A singular matrix keeps its cofactor matrix: the directions survive and
  // the normalisation below removes the missing scale.
  if (!(std::fabs(det) < util::kSingularDeterminant))
    for (size_t k = 0; k < 16; ++k)
      normalMatrix[k] /= det;
  util::Vector3<double> n;
  for (size_t i = 0; i < normals.size(); i += 3) {
    normalMatrix.transformPoint(n, util::Vector3<double>(normals[i], normals[i + 1], normals[i + 2]));
    n.normalize();
    normals[i] = n.x;
    normals[i + 1] = n.y;
    normals[i + 2] = n.z;
  }
}

} // namespace MeshUtils
} // namespace vrdx
