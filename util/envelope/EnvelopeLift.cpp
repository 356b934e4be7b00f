//===- util/envelope/EnvelopeLift.cpp - The envelope onto a non-planar footprint ===//
//
// The sweep builds on the footprint flattened into y = 0; the lift raises
// every envelope vertex by the real footprint's height below it. Along the
// footprint normal that is a shift; along another direction the part of the
// lift along the direction is applied at once and the rest slides the
// vertices sideways as far as the faces that face along the direction let
// them without crossing their own far edges.
//
//===----------------------------------------------------------------------===//
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/MeshAttributeTransfer.h"
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"
#include "util/envelope/Envelope.h"
#include "util/envelope/EnvelopeTolerances.h"

#include <cmath>

namespace util {

namespace {

using envelope::kWeld;

/// A remainder shorter than this is no remainder.
constexpr double kNoRemainder = 1e-8;
/// Faces whose normal is within 89 degrees of the direction face along it.
constexpr double kFacingAngle = 1.5533430342749532;
constexpr size_t kMaxLiftPasses = 10;

/// The footprint vertex that stands for corner \p c of a triangle: itself,
/// else the first other corner that is a footprint vertex, else vertex 0.
uint32_t footprintCorner(const uint32_t (&corners)[3], size_t c, size_t footprintVertices) {
  if (corners[c] < footprintVertices)
    return corners[c];
  for (size_t k = 0; k < 3; ++k)
    if (k != c && corners[k] < footprintVertices)
      return corners[k];
  return 0;
}

} // namespace

double interpolateFootprintHeight(const TriangleMesh& triangles, const std::vector<double>& heights,
                                  const Vector3<double>& point, const Vector3<double>& searchDirection,
                                  const Vector3<double>& normal) {
  if (triangles.mIndices->size() < 3 || heights.empty())
    return 0.0;
  uint32_t corners[3] = {0, 0, 0};
  double weights[3] = {0.0, 0.0, 0.0};
  findInterpolationWeights(point, searchDirection, triangles, normal, corners[0], corners[1], corners[2], weights[0],
                           weights[1], weights[2], false);
  double height = 0.0;
  for (size_t c = 0; c < 3; ++c)
    height += weights[c] * heights[footprintCorner(corners, c, heights.size())];
  return height;
}

bool pointsIntoCorner(const std::vector<Vector3<double>>& coords, const MeshFace& face, uint32_t corner,
                      const Vector3<double>& direction) {
  const uint32_t n = face.getCornerCount();
  const Vector3<double>& c = coords[face.mVertexIndices[corner]];
  const Vector3<double>& a = coords[face.mVertexIndices[(corner + n - 1) % n]];
  const Vector3<double>& b = coords[face.mVertexIndices[(corner + 1) % n]];
  const double h1 = (c - a).cross(direction).dot(face.mNormal);
  const double h2 = (b - c).cross(direction).dot(face.mNormal);
  if (isReflexCorner(coords, face, corner))
    return h1 >= 0.0 || h2 >= 0.0;
  return h1 >= 0.0 && h2 >= 0.0;
}

double distanceToFarEdges(const std::vector<Vector3<double>>& coords, const MeshFace& face, uint32_t corner,
                          const Vector3<double>& direction) {
  const uint32_t n = face.getCornerCount();
  double nearest = envelope::kNoHeight;
  if (n < 3)
    return nearest;
  const Vector3<double>& c = coords[face.mVertexIndices[corner]];
  // The n - 2 edges that do not touch the corner: from corner j+1 on.
  for (uint32_t k = 1; k + 1 < n; ++k) {
    const Vector3<double>& p = coords[face.mVertexIndices[(corner + k) % n]];
    const Vector3<double>& q = coords[face.mVertexIndices[(corner + k + 1) % n]];
    Vector3<double> at;
    double t = 0.0;
    // Parallel lines (|u x e|² below 1e-8) are skipped: nothing written.
    if (intersectLines(p, q, c, direction, 2, at, t) && t > 0.0 && t < nearest)
      nearest = t;
  }
  return nearest;
}

std::vector<double> distributeLiftRemainders(std::vector<Vector3<double>> projected,
                                             const std::vector<MeshFace>& facing,
                                             const std::vector<Vector3<double>>& directions,
                                             const std::vector<double>& lengths, size_t* passes) {
  const size_t count = projected.size();
  std::vector<double> applied(count, 0.0);
  std::vector<uint8_t> seen(count, 0), marked(count, 0);
  for (const MeshFace& face : facing)
    for (uint32_t c = 0; c < face.getCornerCount(); ++c) {
      const uint32_t v = face.mVertexIndices[c];
      if (seen[v])
        continue;
      seen[v] = 1;
      marked[v] = lengths[v] < kNoRemainder || pointsIntoCorner(projected, face, c, directions[v]);
    }
  for (size_t v = 0; v < count; ++v)
    if (!marked[v]) {
      applied[v] = lengths[v];
      projected[v] += directions[v] * lengths[v];
    }

  size_t pass = 0;
  for (bool moved = true; moved && pass < kMaxLiftPasses; ++pass) {
    moved = false;
    for (const MeshFace& face : facing) {
      for (uint32_t c = 0; c < face.getCornerCount(); ++c) {
        const uint32_t v = face.mVertexIndices[c];
        if (!(lengths[v] > applied[v]) || !pointsIntoCorner(projected, face, c, directions[v]))
          continue;
        const double room = distanceToFarEdges(projected, face, c, directions[v]);
        const double rest = lengths[v] - applied[v];
        double step = 0.0;
        if (room > rest + kWeld)
          step = rest;
        else if (room > rest - kWeld)
          step = rest - kWeld;
        else if (room <= kWeld)
          break;
        else
          step = room - kWeld;
        applied[v] += step;
        projected[v] += directions[v] * step;
        moved = true;
        break;
      }
    }
  }
  if (passes)
    *passes = pass;
  return applied;
}

std::unique_ptr<Mesh> nonplanarizeEnvelope(const Mesh& footprint, const std::vector<double>& heights,
                                           const Vector3<double>& direction, const Mesh& envelope, size_t* passes) {
  if (passes)
    *passes = 0;
  std::vector<Vector3<double>> coords = envelope.mVertexCoords;
  const Vector3<double> n = footprint.mFaces.empty() ? Vector3<double>(0, 1, 0) : footprint.mFaces[0].mNormal;
  // One tessellator per call: calls run on several threads at once.
  Triangulator triangulator;
  const std::unique_ptr<TriangleMesh> triangles = triangulator.triangulateToTriangleMesh(
      footprint, std::make_unique<TriangleMesh::Points>(footprint.mVertexCoords), 0);
  const Vector3<double> search(direction.x, -direction.y, direction.z);
  std::vector<double> lift(coords.size());
  for (size_t v = 0; v < coords.size(); ++v)
    lift[v] = interpolateFootprintHeight(*triangles, heights, coords[v], search, n);

  if ((direction - n).length() < kWeld) {
    for (size_t v = 0; v < coords.size(); ++v)
      coords[v].y += lift[v];
  } else {
    const size_t count = coords.size();
    std::vector<Vector3<double>> remainder(count), unit(count), projected(count);
    std::vector<double> length(count);
    for (size_t v = 0; v < count; ++v) {
      const Vector3<double> L = n * lift[v];
      const double along = direction.dot(L);
      coords[v] += direction * along;
      remainder[v] = L - direction * along;
    }
    std::vector<MeshFace> facing;
    const double facingLimit = std::cos(kFacingAngle);
    for (size_t f = 1; f < envelope.mFaces.size(); ++f)
      if (envelope.mFaces[f].mNormal.dot(direction) > facingLimit)
        facing.push_back(envelope.mFaces[f]);
    const Vector3<double> origin = envelope.mVertexCoords.empty() ? Vector3<double>() : envelope.mVertexCoords[0];
    for (size_t v = 0; v < count; ++v) {
      const Vector3<double>& P = envelope.mVertexCoords[v];
      projected[v] = P - direction * (P - origin).dot(direction);
      length[v] = remainder[v].length();
      unit[v] = remainder[v];
      if (length[v] < kNoRemainder)
        unit[v].x = 1.0;
      else
        unit[v] *= 1.0 / length[v];
    }
    if (!envelope.mFaces.empty())
      for (const uint32_t v : envelope.mFaces[0].mVertexIndices) {
        if (length[v] == 0.0)
          continue;
        coords[v] += remainder[v];
        length[v] = 0.0;
      }
    const std::vector<double> applied = distributeLiftRemainders(projected, facing, unit, length, passes);
    for (size_t v = 0; v < count; ++v)
      if (remainder[v].length() > kNoRemainder)
        coords[v] += unit[v] * applied[v];
  }

  auto lifted = std::make_unique<Mesh>(envelope.mName, coords, envelope.mFaces, envelope.mMaterial);
  lifted->mHoles = envelope.mHoles;
  lifted->mTagSets = envelope.mTagSets;
  lifted->updateFaceNormals();
  return lifted;
}

} // namespace util
